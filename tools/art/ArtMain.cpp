// velmora-art: renders the editor's panel images into a folder.
//
//   velmora-art --font-dir DIR --out DIR [--preview FILE [--preview-scale 1|2] [--preview-state N]]
//
// --preview also writes one picture of the whole panel with every control
// composited at its place, for looking at the art as a user would see it;
// state 0 shows the controls at their lowest frame, other values spread them.
//
// DIR for the fonts must hold Roboto-Regular.ttf, Roboto-Medium.ttf and
// Roboto-Bold.ttf. Every image is written at 1x and as an "@2x" variant drawn
// at twice the resolution. The output depends only on the fonts: no clock, no
// unseeded randomness, one thread.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "tools/art/ArtGeometry.h"
#include "tools/art/ArtPng.h"
#include "tools/art/ArtRender.h"

namespace art = velmora::art;

namespace {

const char* kUsage =
  "usage: velmora-art --font-dir DIR --out DIR [--preview FILE [--preview-scale 1|2] [--preview-state N]]\n";

int usage(const std::string& message)
{
  std::fprintf(stderr, "velmora-art: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// Composites frame `frame` (0-based) of `strip` onto `panel` at `at`.
void placeFrame(art::Canvas& panel, const art::Canvas& strip, art::StripSize size, art::Spot at, int frame)
{
  int s = panel.scale();
  art::Canvas one(size.w, size.h, s);
  one.paste(strip, 0, -frame * size.h * s);
  panel.composite(one, int(at.left * s), int(at.top * s));
}

} // namespace

int main(int argc, char** argv)
{
  std::string fontDir, outDir, previewFile;
  int previewScale = 1, previewState = 1;
  for (int i = 1; i < argc; ++i)
  {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h")
    {
      std::printf("%s", kUsage);
      return 0;
    }
    if (arg == "--font-dir" || arg == "--out" || arg == "--preview")
    {
      if (i + 1 >= argc)
        return usage("option " + arg + " needs a path");
      (arg == "--out" ? outDir : arg == "--preview" ? previewFile : fontDir) = argv[++i];
      continue;
    }
    if (arg == "--preview-scale" || arg == "--preview-state")
    {
      if (i + 1 >= argc)
        return usage("option " + arg + " needs a number");
      std::string v = argv[++i];
      if (arg == "--preview-scale")
      {
        if (v != "1" && v != "2")
          return usage("--preview-scale must be 1 or 2, not '" + v + "'");
        previewScale = v[0] - '0';
      }
      else
      {
        if (v.empty() || v.size() > 3 || v.find_first_not_of("0123456789") != std::string::npos)
          return usage("--preview-state must be a number from 0 to 999, not '" + v + "'");
        previewState = std::stoi(v);
      }
      continue;
    }
    return usage("unknown argument '" + arg + "'");
  }
  if (fontDir.empty())
    return usage("missing --font-dir");
  if (outDir.empty())
    return usage("missing --out");

  art::Fonts fonts;
  std::string error;
  const std::pair<art::Font*, const char*> faces[] = {
    {&fonts.regular, "Roboto-Regular.ttf"}, {&fonts.medium, "Roboto-Medium.ttf"}, {&fonts.bold, "Roboto-Bold.ttf"}};
  for (auto [font, file] : faces)
  {
    if (!font->load((std::filesystem::path(fontDir) / file).string(), error))
    {
      std::fprintf(stderr, "velmora-art: %s\n", error.c_str());
      return 1;
    }
  }

  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  if (ec || !std::filesystem::is_directory(outDir))
  {
    std::fprintf(stderr, "velmora-art: cannot create output folder '%s'%s%s\n", outDir.c_str(), ec ? ": " : "",
                 ec ? ec.message().c_str() : "");
    return 1;
  }

  struct Image
  {
    const char* stem;
    std::function<art::Canvas(int)> render;
  };
  const Image images[] = {
    {"BG", [&](int s) { return art::renderBackground(fonts, s); }},
    {"BKNOB", [](int s) { return art::renderBigKnobStrip(s); }},
    {"SKNOB", [](int s) { return art::renderModeKnobStrip(s); }},
    {"BUTTON", [](int s) { return art::renderButtonStrip(s); }},
    {"OS", [&](int s) { return art::renderOsSwitchStrip(fonts, s); }},
  };
  for (const Image& image : images)
  {
    for (int scale : {1, 2})
    {
      std::string name = std::string(image.stem) + (scale == 1 ? "" : "@2x") + ".png";
      if (!art::writePng(image.render(scale), (std::filesystem::path(outDir) / name).string(), error))
      {
        std::fprintf(stderr, "velmora-art: %s\n", error.c_str());
        return 1;
      }
    }
  }

  if (!previewFile.empty())
  {
    int s = previewScale, k = previewState;
    art::Canvas panel = art::renderBackground(fonts, s);
    art::Canvas big = art::renderBigKnobStrip(s), sel = art::renderModeKnobStrip(s);
    art::Canvas button = art::renderButtonStrip(s), os = art::renderOsSwitchStrip(fonts, s);
    placeFrame(panel, big, art::kBigKnob, art::kBoostAt, (k * 17) % art::kBigKnob.frames);
    placeFrame(panel, big, art::kBigKnob, art::kOutputAt, (k * 30) % art::kBigKnob.frames);
    placeFrame(panel, sel, art::kModeKnob, art::kModeAt, k % art::kModeKnob.frames);
    const art::Spot buttons[] = {art::kHpfAt, art::kLpfAt, art::kPhaseAt, art::kPadAt, art::kBypassAt};
    for (int b = 0; b < 5; ++b)
      placeFrame(panel, button, art::kButton, buttons[b], ((k >> b) ^ b) & 1);
    placeFrame(panel, os, art::kOsSwitch, art::kOsAt, k & 1);
    if (!art::writePng(panel, previewFile, error))
    {
      std::fprintf(stderr, "velmora-art: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
