// The faceplate: brushed aluminium with rack ears, printed legends and scales,
// and a seat for every control at the position the editor places it.
#include <string>

#include "tools/art/ArtGeometry.h"
#include "tools/art/ArtRender.h"
#include "tools/art/ArtShapes.h"

namespace velmora::art {
namespace {

const double W = kPanelW, H = kPanelH;

Vec2 centreOf(Spot s, StripSize z)
{
  return {s.left + z.w / 2.0, s.top + z.h / 2.0};
}
Box boxOf(Spot s, StripSize z)
{
  return {s.left, s.top, s.left + z.w, s.top + z.h};
}

Color aluminium(Vec2 p)
{
  // Long horizontal grain at two scales plus a fine per-line grain, over a
  // gentle top-to-bottom falloff.
  double v = 0.745 - 0.05 * (p.y / H);
  v += 0.030 * (valueNoise(p.x * 0.006, p.y * 1.3, 1) - 0.5);
  v += 0.022 * (valueNoise(p.x * 0.03, p.y * 4.0, 2) - 0.5);
  v += 0.018 * (valueNoise(p.x * 0.12, p.y * 9.0, 3) - 0.5);
  // A broad soft sheen across the plate.
  v += 0.025 * std::exp(-((p.x - 380) * (p.x - 380)) / (2 * 260.0 * 260.0));
  return rgb(v * 0.985, v * 0.995, v * 1.01);
}

struct Printer
{
  Canvas& c;
  const Fonts& f;
  void label(const std::string& text, double x, double baseline, double size, Align a = Align::kCenter,
             double tracking = 0.9) const
  {
    f.medium.draw(c, text, x, baseline, size, inkColor(), a, tracking);
  }
  void small(const std::string& text, double x, double baseline, double size, Align a = Align::kCenter) const
  {
    f.regular.draw(c, text, x, baseline, size, inkColor(), a, 0.2);
  }
  // Text set outside a dial: its box's nearest side to the dial centre `o`
  // lies `r` points out along `dir`.
  void smallOut(const std::string& text, Vec2 o, Vec2 dir, double r, double size) const
  {
    double w = f.regular.measure(text, size, 0.2), h = f.regular.capHeight(size);
    Vec2 p = o + dir * (r + std::fabs(dir.x) * w / 2 + std::fabs(dir.y) * h / 2);
    small(text, p.x, p.y + h / 2, size);
  }
  void line(Vec2 a, Vec2 b, double halfWidth, Color col) const
  {
    Box bb{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    c.fill(
      inflate(bb, halfWidth + 1), [&](Vec2 p) { return sdSegment(p, a, b, halfWidth); }, [&](Vec2) { return col; });
  }
};

// An engraved groove: a dark cut with a lit lower/right lip.
void groove(Canvas& c, Vec2 a, Vec2 b)
{
  Vec2 lip = (a.x == b.x) ? Vec2{0.9, 0} : Vec2{0, 0.9};
  Box bb = inflate(Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}, 2);
  c.fill(
    bb, [&](Vec2 p) { return sdSegment(p, a + lip, b + lip, 0.45); }, [&](Vec2) { return rgb(1, 1, 1, 0.55); });
  c.fill(
    bb, [&](Vec2 p) { return sdSegment(p, a, b, 0.5); }, [&](Vec2) { return rgb(0.18, 0.19, 0.20, 0.75); });
}

void screw(Canvas& c, Vec2 o, double r, double slotAngle)
{
  c.shadow(
    boxAround(o, r + 2, r + 2),
    [&](Vec2 p) {
      return sdCircle(p, o + Vec2{0.3, 0.9}, r);
    },
    rgb(0, 0, 0, 0.45), 1.0);
  c.fill(
    boxAround(o, r, r), [&](Vec2 p) { return sdCircle(p, o, r); },
    [&](Vec2 p) {
      Vec2 d = p - o;
      double t = clamp01(0.5 - (d.y * 0.8 + d.x * 0.3) / (2 * r));
      double dome = 1 - dot(d, d) / (r * r);
      double v = 0.42 + 0.38 * t + 0.10 * dome;
      return rgb(v, v, v * 1.02);
    });
  // Cross recess.
  for (double a : {slotAngle, slotAngle + 90})
  {
    Vec2 dir = dialDir(a);
    Vec2 p0 = o - dir * (r * 0.62), p1 = o + dir * (r * 0.62);
    c.fill(
      boxAround(o, r, r),
      [&](Vec2 p) {
        return sdSegment(p, p0 + Vec2{0, 0.35}, p1 + Vec2{0, 0.35}, r * 0.13);
      },
      [&](Vec2) { return rgb(1, 1, 1, 0.35); });
    c.fill(
      boxAround(o, r, r), [&](Vec2 p) { return sdSegment(p, p0, p1, r * 0.13); },
      [&](Vec2) { return rgb(0.12, 0.12, 0.13); });
  }
}

// A rack-ear slot with its mounting screw.
void rackSlot(Canvas& c, Vec2 o, double slotAngle)
{
  Vec2 a = o - Vec2{4.5, 0}, b = o + Vec2{4.5, 0};
  Box bb = boxAround(o, 12, 8);
  c.fill(
    bb,
    [&](Vec2 p) {
      return sdSegment(p, a + Vec2{0, 0.8}, b + Vec2{0, 0.8}, 6.2);
    },
    [&](Vec2) { return rgb(1, 1, 1, 0.5); });
  c.fill(
    bb, [&](Vec2 p) { return sdSegment(p, a, b, 6.2); },
    [&](Vec2 p) {
      double v = 0.05 + 0.06 * clamp01((p.y - o.y + 6) / 12);
      return rgb(v, v, v);
    });
  screw(c, o + Vec2{1.5, 0.2}, 5.0, slotAngle);
}

// A seat for a round knob: a shallow dished ring cut into the plate.
void knobSeat(Canvas& c, Vec2 o, double r)
{
  c.fill(
    boxAround(o, r + 2, r + 2), [&](Vec2 p) { return sdCircle(p, o, r + 1.2); },
    [&](Vec2 p) {
      Vec2 d = p - o;
      double t = clamp01(0.5 + (d.y * 0.9 - d.x * 0.3) / (2 * (r + 1.2))); // lit lower-right lip
      double v = 0.36 + 0.45 * t * t;
      return rgb(v, v, v * 1.02, 0.9);
    });
  c.fill(
    boxAround(o, r, r), [&](Vec2 p) { return sdCircle(p, o, r); },
    [&](Vec2 p) {
      double v = 0.55 - 0.05 * ((p.y - o.y) / r);
      return rgb(v, v, v * 1.02);
    });
}

// A rectangular cut-out that a switch sits in.
void switchSeat(Canvas& c, Box b, double radius)
{
  Box out = inflate(b, 1.5);
  c.fill(
    inflate(out, 1),
    [&](Vec2 p) {
      return sdRoundRect(p, Box{out.l, out.t + 0.9, out.r, out.b + 0.9}, radius + 1.5);
    },
    [&](Vec2) { return rgb(1, 1, 1, 0.55); });
  c.fill(
    inflate(out, 1), [&](Vec2 p) { return sdRoundRect(p, out, radius + 1.5); },
    [&](Vec2 p) {
      double v = 0.05 + 0.08 * clamp01((p.y - out.t) / (out.b - out.t));
      return rgb(v, v, v);
    });
}

// Scale around a big knob: an arc, ticks at the given normalised positions and
// the readings that go with them.
struct Mark
{
  double pos;       // normalised 0..1
  const char* text; // nullptr: minor tick
};

void knobScale(const Printer& pr, Vec2 o, const Mark* marks, int count)
{
  const double rArc = 34.0;
  // Arc from the first to the last position.
  pr.c.fill(
    boxAround(o, rArc + 2, rArc + 2),
    [&](Vec2 p) {
      Vec2 d = p - o;
      double ang = std::atan2(d.x, -d.y) * 180.0 / kPi;
      if (ang < kSweepMin)
        return length(p - (o + dialDir(kSweepMin) * rArc)) - 0.45;
      if (ang > kSweepMax)
        return length(p - (o + dialDir(kSweepMax) * rArc)) - 0.45;
      return std::fabs(length(d) - rArc) - 0.45;
    },
    [&](Vec2) { return inkColor(); });
  for (int i = 0; i < count; ++i)
  {
    Vec2 dir = dialDir(bigKnobAngle(marks[i].pos));
    bool major = marks[i].text != nullptr;
    pr.line(o + dir * rArc, o + dir * (rArc + (major ? 5.0 : 3.0)), major ? 0.65 : 0.45, inkColor());
    if (major)
      pr.smallOut(marks[i].text, o, dir, rArc + 7.5, 8.0);
  }
}

} // namespace

Canvas renderBackground(const Fonts& fonts, int scale)
{
  Canvas c(kPanelW, kPanelH, scale);
  Printer pr{c, fonts};
  const Box all{0, 0, W, H};

  // Plate.
  c.fill(
    all, [&](Vec2 p) { return sdRoundRect(p, all, 0.0); }, aluminium);
  // Edge chamfer: lit top and left, shaded bottom and right.
  c.fill(
    all,
    [&](Vec2 p) {
      return std::min({p.x, p.y, W - p.x, H - p.y}) - 1.6;
    },
    [&](Vec2 p) {
      double top = std::min(p.y, p.x), bottom = std::min(H - p.y, W - p.x);
      return top < bottom ? rgb(1, 1, 1, 0.45) : rgb(0, 0, 0, 0.30);
    });
  c.fill(
    all,
    [&](Vec2 p) {
      return std::min({p.x, p.y, W - p.x, H - p.y}) - 0.5;
    },
    [&](Vec2) { return rgb(0.2, 0.2, 0.22, 0.8); });

  // Rack ears.
  const double earL = 38, earR = W - 38;
  groove(c, {earL, 6}, {earL, H - 6});
  groove(c, {earR, 6}, {earR, H - 6});
  rackSlot(c, {19, 32}, 20);
  rackSlot(c, {19, H - 32}, 65);
  rackSlot(c, {W - 19, 32}, 35);
  rackSlot(c, {W - 19, H - 32}, 80);

  // Section lines: preamp | filters and switches | bypass, and the name strip.
  const double secA = 598, secB = 850, strip = 194;
  groove(c, {secA, 14}, {secA, strip - 8});
  groove(c, {secB, 14}, {secB, strip - 8});
  // The name strip: a dark anodised inlay let into the plate.
  const Box inlay{earL + 8, strip, earR - 8, H - 9};
  c.fill(
    inflate(inlay, 2),
    [&](Vec2 p) {
      return sdRoundRect(p, Box{inlay.l, inlay.t + 1, inlay.r, inlay.b + 1}, 3.5);
    },
    [&](Vec2) { return rgb(1, 1, 1, 0.6); });
  c.fill(
    inflate(inlay, 1), [&](Vec2 p) { return sdRoundRect(p, inlay, 3.5); },
    [&](Vec2 p) {
      Color metal = aluminium(p);
      double v = 0.10 + 0.55 * (metal.g - 0.62) + 0.05 * clamp01((inlay.b - p.y) / (inlay.b - inlay.t));
      return rgb(v * 0.96, v * 0.98, v * 1.04);
    });
  c.fill(
    inflate(inlay, 1), [&](Vec2 p) { return std::fabs(sdRoundRect(p, inlay, 3.5) + 0.5) - 0.5; },
    [&](Vec2 p) { return rgb(0, 0, 0, p.y < (inlay.t + inlay.b) / 2 ? 0.6 : 0.25); });

  // Seats for the controls.
  const Vec2 boost = centreOf(kBoostAt, kBigKnob), output = centreOf(kOutputAt, kBigKnob);
  const Vec2 mode = centreOf(kModeAt, kModeKnob);
  knobSeat(c, boost, 28.0);
  knobSeat(c, output, 28.0);
  knobSeat(c, mode, 14.0);
  for (Spot s : {kHpfAt, kLpfAt, kPhaseAt, kPadAt, kBypassAt})
    switchSeat(c, boxOf(s, kButton), 4.5);
  switchSeat(c, boxOf(kOsAt, kOsSwitch), 4.0);

  // BOOST: readings at their places on the knob's power curve.
  {
    Mark m[] = {{boostNormalised(20), "20"},    {boostNormalised(25), nullptr}, {boostNormalised(30), "30"},
                {boostNormalised(35), nullptr}, {boostNormalised(40), "40"},    {boostNormalised(45), nullptr},
                {boostNormalised(50), "50"},    {boostNormalised(55), nullptr}, {boostNormalised(60), nullptr},
                {boostNormalised(64), "64"}};
    knobScale(pr, boost, m, int(std::size(m)));
  }
  // OUTPUT in dB.
  {
    Mark m[13];
    int n = 0;
    static const char* texts[] = {"-18", "-12", "-6", "0", "+6", "+12", "+18"};
    for (int db = -18; db <= 18; db += 3)
    {
      bool major = db % 6 == 0;
      m[n++] = {outputNormalised(db), major ? texts[(db + 18) / 6] : nullptr};
    }
    knobScale(pr, output, m, n);
    pr.small("dB", output.x, output.y + 44, 8.0);
  }
  // MODE detents: a dot at each and the mode's name beyond it.
  {
    const double rDot = 22.5;
    for (double a : kModeAngles)
    {
      Vec2 d = dialDir(a);
      pr.line(mode + d * rDot, mode + d * (rDot + 3.0), 0.6, inkColor());
    }
    // Each name's box starts just beyond its detent's tick, the two-line
    // TONE SHAPER as one block.
    const double size = 8.0, track = 0.6, gap = 2.5;
    const double cap = fonts.medium.capHeight(size), lead = cap + 2.5;
    const char* names[4][2] = {{"MIC", nullptr}, {"LINE", nullptr}, {"DI", nullptr}, {"TONE", "SHAPER"}};
    for (int i = 0; i < 4; ++i)
    {
      double w = fonts.medium.measure(names[i][0], size, track);
      if (names[i][1])
        w = std::max(w, fonts.medium.measure(names[i][1], size, track));
      double h = names[i][1] ? cap + lead : cap;
      Vec2 d = dialDir(kModeAngles[i]);
      Vec2 p = mode + d * (rDot + 3.0 + gap + std::fabs(d.x) * w / 2 + std::fabs(d.y) * h / 2);
      double top = p.y - h / 2;
      pr.label(names[i][0], p.x, top + cap, size, Align::kCenter, track);
      if (names[i][1])
        pr.label(names[i][1], p.x, top + cap + lead, size, Align::kCenter, track);
    }
  }

  // Control names.
  const double nameSize = 10.0, nameTrack = 1.6;
  pr.label("BOOST", boost.x, 158, nameSize, Align::kCenter, nameTrack);
  pr.label("MODE", mode.x, 158, nameSize, Align::kCenter, nameTrack);
  pr.label("OUTPUT", output.x, 158, nameSize, Align::kCenter, nameTrack);

  auto above = [&](Spot s, const char* text) {
    pr.label(text, s.left + kButton.w / 2.0, s.top - 8, 9.0, Align::kCenter, 1.4);
  };
  above(kHpfAt, "HPF");
  above(kPadAt, "PAD");
  above(kBypassAt, "BYPASS");
  above(kLpfAt, "LPF");
  above(kPhaseAt, "PHASE");

  // Oversampling switch legend, beside the switch.
  {
    double cap = fonts.medium.capHeight(8.0);
    pr.label("OVERSAMPLING", kOsAt.left + kOsSwitch.w + 9, kOsAt.top + kOsSwitch.h / 2.0 + cap / 2, 8.0, Align::kLeft,
             1.2);
  }

  // Name strip: product and maker.
  {
    const Color light = rgb(0.90, 0.89, 0.86, 0.96);
    const double base = 224;
    fonts.bold.draw(c, "Velmora", earL + 22, base, 22.0, light, Align::kLeft, 0.4);
    double w = fonts.bold.measure("Velmora", 22.0, 0.4);
    fonts.medium.draw(c, "CHANNEL PREAMP", earL + 22 + w + 12, base - 1, 8.0, light, Align::kLeft, 2.2);
    fonts.medium.draw(c, "Dranwick", earR - 22, base - 1, 13.0, light, Align::kRight, 1.2);
  }
  return c;
}

} // namespace velmora::art
