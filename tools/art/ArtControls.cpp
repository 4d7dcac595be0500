// Film strips of the panel's controls: the big knob, the mode selector, the
// lamp push-button and the oversampling switch.
#include <cmath>

#include "tools/art/ArtGeometry.h"
#include "tools/art/ArtRender.h"
#include "tools/art/ArtShapes.h"

namespace velmora::art {

Color inkColor()
{
  return rgb(0.105, 0.112, 0.122, 0.94);
}

Color lampColor(double lit)
{
  Color dark = rgb(0.25, 0.17, 0.09);
  Color hot = rgb(1.0, 0.70, 0.22);
  return mix(dark, hot, lit);
}

namespace {

template <class DrawFrame>
Canvas stackFrames(StripSize size, int scale, DrawFrame&& drawFrame)
{
  Canvas strip(size.w, size.h * size.frames, scale);
  for (int i = 0; i < size.frames; ++i)
  {
    Canvas frame(size.w, size.h, scale);
    drawFrame(frame, i);
    strip.paste(frame, 0, i * size.h * scale);
  }
  return strip;
}

// Light falls from above and slightly left: 1 on the lit side of a surface
// facing `dir`, 0 on the far side.
double litFrom(Vec2 dir)
{
  Vec2 light{-0.35, -0.94};
  return 0.5 + 0.5 * dot(dir, light) / std::max(1e-9, length(dir));
}

// ---- big knob: black knurled skirt, brushed aluminium cap, cream pointer.

void drawBigKnob(Canvas& c, double angle)
{
  const Vec2 o{30, 30};
  const double rSkirt = 26.0, rCap = 18.5;
  const int ridges = 36;
  const double turn = radians(angle);

  // Contact shadow and a wider soft one.
  c.shadow(
    boxAround(o, rSkirt + 1, rSkirt + 3),
    [&](Vec2 p) {
      return sdCircle(p, o + Vec2{0, 2.2}, rSkirt - 1);
    },
    rgb(0, 0, 0, 0.55), 3.0);

  // Skirt: ridges around the rim turn with the knob; the light stays put.
  auto skirt = [&](Vec2 p) {
    Vec2 d = p - o;
    double phi = std::atan2(d.x, -d.y) - turn;
    return length(d) - (rSkirt - 0.35 + 0.35 * std::cos(ridges * phi));
  };
  c.fill(boxAround(o, rSkirt + 1, rSkirt + 1), skirt, [&](Vec2 p) {
    Vec2 d = p - o;
    double r = length(d);
    double phi = std::atan2(d.x, -d.y) - turn;
    double lit = litFrom(d);
    // The skirt's sloping side, from the cap out to the rim.
    double slope = smoothstep(rCap, rSkirt, r);
    double v = 0.07 + 0.16 * lit * slope + 0.03 * (1 - slope);
    v += 0.025 * std::sin(ridges * phi) * slope * (0.3 + lit);
    return rgb(v, v, v * 1.04);
  });

  // Cap edge: a dark step and a lit chamfer.
  c.fill(
    boxAround(o, rCap + 1.2, rCap + 1.2), [&](Vec2 p) { return sdCircle(p, o, rCap + 0.8); },
    [&](Vec2 p) {
      double lit = litFrom(p - o);
      double v = 0.20 + 0.55 * lit * lit;
      return rgb(v, v, v);
    });

  // Cap: concentric brushing gives the turning highlight of machined metal; it
  // is symmetric, so it does not move when the knob turns.
  c.fill(
    boxAround(o, rCap, rCap), [&](Vec2 p) { return sdCircle(p, o, rCap); },
    [&](Vec2 p) {
      Vec2 d = p - o;
      double r = length(d);
      double phi = std::atan2(d.y, d.x);
      double sheen = 0.5 + 0.5 * std::cos(2 * (phi - radians(-120)));
      double v = 0.50 + 0.30 * sheen * sheen + 0.06 * (1 - r / rCap);
      v += 0.035 * (valueNoise(r * 3.1, 0.5, 11) - 0.5);
      return rgb(v * 0.99, v, v * 1.02);
    });

  // Pointer: an engraved line across the cap and a cream stripe down the skirt.
  Vec2 dir = dialDir(angle);
  Vec2 a = o + dir * 5.5, b = o + dir * (rCap - 2.0);
  c.fill(
    inflate(Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}, 3),
    [&](Vec2 p) {
      return sdSegment(p, a + Vec2{0, 0.5}, b + Vec2{0, 0.5}, 1.05);
    },
    [&](Vec2) { return rgb(1, 1, 1, 0.35); });
  c.fill(
    inflate(Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}, 3),
    [&](Vec2 p) { return sdSegment(p, a, b, 1.05); }, [&](Vec2) { return rgb(0.10, 0.10, 0.11); });
  Vec2 s0 = o + dir * (rCap + 2.3), s1 = o + dir * (rSkirt - 1.6);
  c.fill(
    inflate(Box{std::min(s0.x, s1.x), std::min(s0.y, s1.y), std::max(s0.x, s1.x), std::max(s0.y, s1.y)}, 3),
    [&](Vec2 p) { return sdSegment(p, s0, s1, 1.15); }, [&](Vec2) { return rgb(0.96, 0.93, 0.84); });
}

// ---- mode selector: a glossy black pointer knob.

void drawModeKnob(Canvas& c, double angle)
{
  const Vec2 o{22, 22};
  const double rBody = 12.5, rTip = 3.2, len = 17.0;
  auto body = [&](Vec2 p) {
    Vec2 q = intoDialFrame(p - o, angle);
    return std::min(sdTaper(q, 9.5, rTip, len), length(q) - rBody);
  };
  c.shadow(
    boxAround(o, 22, 22),
    [&](Vec2 p) {
      return body(p - Vec2{0, 1.8});
    },
    rgb(0, 0, 0, 0.55), 2.4);
  c.fill(boxAround(o, 22, 22), body, [&](Vec2 p) {
    Vec2 d = p - o;
    double v = 0.06 + 0.10 * clamp01(0.5 - d.y / 28); // top catches more light
    // A soft glint above and left of the centre.
    double glint = std::exp(-dot(d - Vec2{-3.5, -5.0}, d - Vec2{-3.5, -5.0}) / 22.0);
    v += 0.42 * glint;
    return rgb(v, v, v * 1.05);
  });
  // Rim light along the body's upper edge.
  c.fill(
    boxAround(o, 22, 22), [&](Vec2 p) { return std::fabs(body(p) + 0.6) - 0.45; },
    [&](Vec2 p) {
      double lit = litFrom(p - o);
      return rgb(1, 1, 1, 0.28 * lit * lit * lit);
    });
  // Pointer line along the knob's nose.
  Vec2 dir = dialDir(angle);
  Vec2 a = o + dir * 4.0, b = o + dir * (len + 0.5);
  c.fill(
    boxAround(o, 22, 22), [&](Vec2 p) { return sdSegment(p, a, b, 0.85); },
    [&](Vec2) { return rgb(0.96, 0.93, 0.84); });
  // Centre boss.
  c.fill(
    boxAround(o, 5, 5), [&](Vec2 p) { return sdCircle(p, o, 3.6); },
    [&](Vec2 p) {
      double v = 0.10 + 0.18 * litFrom(p - o);
      return rgb(v, v, v);
    });
}

// ---- lamp push-button: dark bezel, amber lens that lights when on.

void drawButton(Canvas& c, bool on)
{
  const Box bezel{1, 1, 47, 31};
  const Box lens{6, 6, 42, 26};
  c.shadow(
    bezel,
    [&](Vec2 p) {
      return sdRoundRect(p, Box{1.5, 2.5, 46.5, 31}, 4);
    },
    rgb(0, 0, 0, 0.45), 1.2);
  c.fill(
    bezel, [&](Vec2 p) { return sdRoundRect(p, bezel, 4.5); },
    [&](Vec2 p) {
      double t = (p.y - bezel.t) / (bezel.b - bezel.t);
      double v = 0.30 - 0.18 * t;
      return rgb(v, v, v * 1.03);
    });
  // Bezel chamfer: lit top edge, dark lower edge.
  c.fill(
    bezel, [&](Vec2 p) { return std::fabs(sdRoundRect(p, bezel, 4.5) + 0.7) - 0.5; },
    [&](Vec2 p) {
      double t = (p.y - bezel.t) / (bezel.b - bezel.t);
      return t < 0.5 ? rgb(1, 1, 1, 0.30 * (1 - 2 * t)) : rgb(0, 0, 0, 0.4 * (2 * t - 1));
    });
  // The lens sits in a dark well.
  c.fill(
    inflate(lens, 1.5), [&](Vec2 p) { return sdRoundRect(p, inflate(lens, 1.2), 3.2); },
    [&](Vec2) { return rgb(0.04, 0.04, 0.045); });
  Vec2 mid{(lens.l + lens.r) / 2, (lens.t + lens.b) / 2};
  c.fill(
    lens, [&](Vec2 p) { return sdRoundRect(p, lens, 2.5); },
    [&](Vec2 p) {
      Vec2 d = p - mid;
      double rr = std::sqrt(d.x * d.x / 324.0 + d.y * d.y / 100.0); // elliptical, 0 at the middle
      if (on)
      {
        Color c0 = lampColor(1.0);
        Color core = rgb(1.0, 0.93, 0.70);
        return mix(core, shade(c0, -0.25), smoothstep(0.0, 1.3, rr));
      }
      Color c0 = lampColor(0.0);
      return shade(c0, -0.35 * smoothstep(0.2, 1.4, rr) - 0.15 * clamp01((p.y - lens.t) / 20));
    });
  // Gloss on the upper half of the lens.
  c.fill(
    lens,
    [&](Vec2 p) {
      return sdRoundRect(p, Box{lens.l + 1.5, lens.t + 1.0, lens.r - 1.5, mid.y - 1}, 2);
    },
    [&](Vec2 p) { return rgb(1, 1, 1, (on ? 0.22 : 0.10) * (1 - clamp01((p.y - lens.t) / 9))); });
  if (on)
  { // the lit lens spills a little light onto the bezel
    c.fill(
      bezel, [&](Vec2 p) { return sdRoundRect(p, bezel, 4.5); },
      [&](Vec2 p) {
        double d = sdRoundRect(p, lens, 2.5);
        return withAlpha(lampColor(1.0), d > 0 ? 0.30 * std::exp(-d / 2.2) : 0.0);
      });
  }
}

// ---- oversampling switch: a slim lit push-switch with an LED and its legend.

void drawOsSwitch(Canvas& c, const Fonts& fonts, bool on)
{
  const Box body{1, 1, 99, 23};
  c.shadow(
    body,
    [&](Vec2 p) {
      return sdRoundRect(p, Box{1.5, 2.2, 98.5, 23}, 4);
    },
    rgb(0, 0, 0, 0.45), 1.1);
  c.fill(
    body, [&](Vec2 p) { return sdRoundRect(p, body, 4); },
    [&](Vec2 p) {
      double t = (p.y - body.t) / (body.b - body.t);
      double v = 0.24 - 0.13 * t;
      return rgb(v, v, v * 1.04);
    });
  c.fill(
    body, [&](Vec2 p) { return std::fabs(sdRoundRect(p, body, 4) + 0.7) - 0.5; },
    [&](Vec2 p) {
      double t = (p.y - body.t) / (body.b - body.t);
      return t < 0.5 ? rgb(1, 1, 1, 0.28 * (1 - 2 * t)) : rgb(0, 0, 0, 0.4 * (2 * t - 1));
    });
  // Window with the LED and the legend.
  const Box window{6, 5, 94, 19};
  c.fill(
    window, [&](Vec2 p) { return sdRoundRect(p, window, 2.5); }, [&](Vec2) { return rgb(0.045, 0.045, 0.05); });
  const Vec2 led{14.5, 12};
  if (on)
  {
    c.fill(
      window, [&](Vec2 p) { return sdRoundRect(p, window, 2.5); },
      [&](Vec2 p) {
        double d = length(p - led);
        return withAlpha(lampColor(1.0), 0.45 * std::exp(-d / 5.0));
      });
  }
  c.fill(
    boxAround(led, 4, 4), [&](Vec2 p) { return sdCircle(p, led, 3.1); },
    [&](Vec2 p) {
      double r = length(p - led) / 3.1;
      if (on)
        return mix(rgb(1.0, 0.95, 0.78), lampColor(1.0), smoothstep(0.0, 1.0, r));
      return shade(lampColor(0.0), -0.3 * r);
    });
  c.fill(
    boxAround(led, 4, 4),
    [&](Vec2 p) {
      return sdCircle(p, led + Vec2{-0.9, -1.0}, 1.0);
    },
    [&](Vec2) { return rgb(1, 1, 1, on ? 0.6 : 0.25); });
  Color text = on ? rgb(1.0, 0.86, 0.58) : rgb(0.50, 0.50, 0.52);
  const double size = 10.5;
  double baseline = 12 + fonts.medium.capHeight(size) / 2;
  if (on)
  { // soft glow of lit lettering, drawn as wider copies under the text
    for (int k = 0; k < 4; ++k)
    {
      double dx = (k & 1 ? 0.45 : -0.45), dy = (k & 2 ? 0.45 : -0.45);
      fonts.medium.draw(c, "2x OS", 56 + dx, baseline + dy, size, withAlpha(lampColor(1.0), 0.35), Align::kCenter, 0.6);
    }
  }
  fonts.medium.draw(c, "2x OS", 56, baseline, size, text, Align::kCenter, 0.6);
}

} // namespace

Canvas renderBigKnobStrip(int scale)
{
  return stackFrames(kBigKnob, scale,
                     [](Canvas& c, int i) { drawBigKnob(c, bigKnobAngle(double(i) / (kBigKnob.frames - 1))); });
}

Canvas renderModeKnobStrip(int scale)
{
  return stackFrames(kModeKnob, scale, [](Canvas& c, int i) { drawModeKnob(c, kModeAngles[i]); });
}

Canvas renderButtonStrip(int scale)
{
  return stackFrames(kButton, scale, [](Canvas& c, int i) { drawButton(c, i == 1); });
}

Canvas renderOsSwitchStrip(const Fonts& fonts, int scale)
{
  return stackFrames(kOsSwitch, scale, [&](Canvas& c, int i) { drawOsSwitch(c, fonts, i == 1); });
}

} // namespace velmora::art
