// The panel art that the build renders: sizes, frame layout, alpha, pointer
// angles that match the background's scales, byte-for-byte repeatability and
// the tool's handling of bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "tools/art/ArtGeometry.h"

namespace fs = std::filesystem;
namespace art = velmora::art;

namespace {

const fs::path kGenerated = VELMORA_RESOURCES_GEN;

// A decoded picture, 4 bytes per pixel whatever the file held. An empty rgba means the decoding
// failed.
struct Image
{
  int w = 0, h = 0, channelsInFile = 0;
  std::vector<unsigned char> rgba;
  // No bounds check. In an image 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
  const unsigned char* at(int x, int y) const { return &rgba[(size_t(y) * w + x) * 4]; }
};

// A failed decode is recorded but does not end the test, so callers must assert that rgba is not
// empty before using at().
Image load(const fs::path& path)
{
  Image img;
  // The final 4 forces RGBA output, while channelsInFile still receives the file's own count; that
  // is how a test can tell whether the file really has an alpha channel.
  unsigned char* data = stbi_load(path.c_str(), &img.w, &img.h, &img.channelsInFile, 4);
  if (!data)
  {
    ADD_FAILURE() << "cannot decode " << path;
    return img;
  }
  img.rgba.assign(data, data + size_t(img.w) * img.h * 4);
  stbi_image_free(data);
  return img;
}

// An unreadable file gives an empty string, so callers check for that before comparing: two
// missing files would otherwise count as equal.
std::string readAll(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The size is that of one frame at 1x; the background is treated as a strip with a single frame.
struct Strip
{
  const char* stem;
  art::StripSize size;
};
const Strip kStrips[] = {
  {"BG", {art::kPanelW, art::kPanelH, 1}},
  {"BKNOB", art::kBigKnob},
  {"SKNOB", art::kModeKnob},
  {"BUTTON", art::kButton},
  {"OS", art::kOsSwitch},
};

std::string fileName(const char* stem, int scale)
{
  return std::string(stem) + (scale == 1 ? "" : "@2x") + ".png";
}

TEST(PanelArt, EveryImageHasItsFrameLayoutAtBothScales)
{
  for (const Strip& s : kStrips)
  {
    for (int scale : {1, 2})
    {
      SCOPED_TRACE(fileName(s.stem, scale));
      Image img = load(kGenerated / fileName(s.stem, scale));
      ASSERT_FALSE(img.rgba.empty());
      EXPECT_EQ(img.channelsInFile, 4);
      EXPECT_EQ(img.w, s.size.w * scale);
      // Frames are stacked vertically, so only the height grows with their number: 61 frames of 60
      // x 60 make 60 x 3660 at 1x and 120 x 7320 at 2x.
      EXPECT_EQ(img.h, s.size.h * s.size.frames * scale);
      // Each frame is a control seen on its own: see-through in its corners,
      // solid in its middle. The background is solid everywhere.
      const int fh = s.size.h * scale;
      for (int f = 0; f < s.size.frames; ++f)
      {
        int y0 = f * fh;
        EXPECT_EQ(img.at(img.w / 2, y0 + fh / 2)[3], 255) << "frame " << f + 1;
        if (s.size.frames > 1)
        {
          EXPECT_EQ(img.at(0, y0)[3], 0) << "frame " << f + 1;
        }
      }
      if (s.size.frames == 1)
      {
        bool opaque = true;
        // Visits only the alpha bytes, and gathers them into one flag so that a bad image gives
        // one failure instead of one per pixel.
        for (size_t i = 3; i < img.rgba.size(); i += 4)
          opaque = opaque && img.rgba[i] == 255;
        EXPECT_TRUE(opaque);
      }
    }
  }
}

// The @2x variant is the same picture drawn at twice the resolution: averaged
// down 2 x 2 it matches the 1x file closely (same places, same colours), yet it
// is not the 1x file with every pixel doubled.
TEST(PanelArt, DoubleSizeVariantIsTheSameArtAtFinerGrain)
{
  for (const Strip& s : kStrips)
  {
    SCOPED_TRACE(s.stem);
    Image one = load(kGenerated / fileName(s.stem, 1)), two = load(kGenerated / fileName(s.stem, 2));
    ASSERT_FALSE(one.rgba.empty());
    ASSERT_FALSE(two.rgba.empty());
    ASSERT_EQ(two.w, one.w * 2);
    ASSERT_EQ(two.h, one.h * 2);
    double diff = 0;
    size_t uniformBlocks = 0, blocks = 0;
    for (int y = 0; y < one.h; ++y)
    {
      for (int x = 0; x < one.w; ++x)
      {
        // The four @2x pixels that cover the 1x pixel (x, y).
        const unsigned char* q[4] = {two.at(2 * x, 2 * y), two.at(2 * x + 1, 2 * y), two.at(2 * x, 2 * y + 1),
                                     two.at(2 * x + 1, 2 * y + 1)};
        bool uniform = true;
        for (int c = 0; c < 4; ++c)
        {
          // Compare premultiplied values, so see-through pixels count for nothing.
          double avg = 0;
          // A colour of 200 at alpha 51 counts as 200 * 51 / 255 = 40; alpha itself is taken as it
          // is.
          for (auto* p : q)
            avg += p[c] * (c == 3 ? 255.0 : p[3]) / 255.0;
          const unsigned char* o = one.at(x, y);
          diff += std::fabs(avg / 4 - o[c] * (c == 3 ? 255.0 : o[3]) / 255.0);
          for (auto* p : q)
            uniform = uniform && p[c] == q[0][c];
        }
        // Blocks whose first pixel is fully transparent are left out of both counts, since empty
        // corners are uniform at any resolution.
        uniformBlocks += uniform && q[0][3] != 0;
        blocks += q[0][3] != 0;
      }
    }
    // Each 1x pixel added four differences, one per channel, hence the factor 4.
    EXPECT_LT(diff / (double(one.w) * one.h * 4), 3.0); // mean difference, in 8-bit steps
    // A file made by doubling pixels would have only uniform blocks, a ratio of 1; real detail
    // must keep it under one half.
    EXPECT_LT(double(uniformBlocks), 0.5 * double(blocks));
  }
}

TEST(PanelArt, FontIsDebiansRobotoRegular)
{
  std::string copied = readAll(kGenerated / "Roboto-Regular.ttf");
  ASSERT_FALSE(copied.empty());
  EXPECT_EQ(copied, readAll(fs::path(VELMORA_ART_FONT_DIR) / "Roboto-Regular.ttf"));
}

// Direction of the cream pointer stripe in one frame, degrees clockwise from
// 12 o'clock, from the centroid of the stripe's pixels.
double pointerAngle(const Image& img, art::StripSize size, int scale, int frame)
{
  const int fw = size.w * scale, fh = size.h * scale;
  double sx = 0, sy = 0;
  int n = 0;
  for (int y = 0; y < fh; ++y)
  {
    for (int x = 0; x < fw; ++x)
    {
      const unsigned char* p = img.at(x, frame * fh + y);
      // Picks pixels that are nearly solid, bright, and clearly redder than they are blue. A
      // neutral grey or white has a difference of 0 and is passed over, however bright it is.
      if (p[3] > 200 && p[0] > 205 && p[0] - p[2] > 18)
      {
        // The half places the sample at the pixel's centre; offsets are measured from the middle
        // of the frame.
        sx += x + 0.5 - fw / 2.0;
        sy += y + 0.5 - fh / 2.0;
        ++n;
      }
    }
  }
  // Too few pixels to trust a direction. EXPECT_NEAR fails on NAN, so a frame without a pointer is
  // reported and not passed over.
  if (n < 3 * scale)
    return NAN;
  // Image y grows downwards, so it is negated, and x comes first so that 0 is straight up: (0, -5)
  // gives 0 degrees and (5, 0) gives 90. The sums need no division by n, as only their ratio
  // matters.
  return std::atan2(sx, -sy) * 180.0 / 3.14159265358979323846;
}

TEST(PanelArt, KnobPointersTurnFrameByFrameToTheScaleAngles)
{
  for (int scale : {1, 2})
  {
    SCOPED_TRACE(scale);
    Image big = load(kGenerated / fileName("BKNOB", scale));
    ASSERT_FALSE(big.rgba.empty());
    const int last = art::kBigKnob.frames - 1;
    for (int f = 0; f <= last; ++f)
    {
      // Runs from 0 to 1 with both ends included, so the first and last frames fall on the ends of
      // the scale.
      double want = art::bigKnobAngle(double(f) / last);
      EXPECT_NEAR(pointerAngle(big, art::kBigKnob, scale, f), want, 3.0) << "frame " << f + 1;
    }
    // The loop compares the art with bigKnobAngle itself; these two lines pin down the function's
    // own ends.
    EXPECT_LT(art::bigKnobAngle(0), -90.0); // frame 1 points lower left
    EXPECT_GT(art::bigKnobAngle(1), 90.0);  // the last lower right

    Image mode = load(kGenerated / fileName("SKNOB", scale));
    ASSERT_FALSE(mode.rgba.empty());
    for (int f = 0; f < art::kModeKnob.frames; ++f)
      EXPECT_NEAR(pointerAngle(mode, art::kModeKnob, scale, f), art::kModeAngles[f], 3.0) << "frame " << f + 1;
  }
}

// Mean brightness of a frame's middle: tells a lit lamp from a dark one.
double middleBrightness(const Image& img, art::StripSize size, int frame)
{
  // Taken from the image's real height, so it already includes the scale.
  const int fh = img.h / size.frames;
  double sum = 0;
  int n = 0;
  // Covers the middle third of the height and the middle half of the width, which keeps the
  // frame's edges out of the mean.
  for (int y = fh / 3; y < fh * 2 / 3; ++y)
    for (int x = img.w / 4; x < img.w * 3 / 4; ++x, ++n)
    {
      const unsigned char* p = img.at(x, frame * fh + y);
      sum += (p[0] + p[1] + p[2]) / 3.0;
    }
  return sum / n;
}

TEST(PanelArt, SwitchesAreDarkOffAndLitOn)
{
  for (const char* stem : {"BUTTON", "OS"})
  {
    art::StripSize size = std::string(stem) == "OS" ? art::kOsSwitch : art::kButton;
    for (int scale : {1, 2})
    {
      SCOPED_TRACE(fileName(stem, scale));
      Image img = load(kGenerated / fileName(stem, scale));
      ASSERT_FALSE(img.rgba.empty());
      // Frame 0 is the off state and frame 1 the on state; the margin of 20 is in 8-bit steps.
      EXPECT_GT(middleBrightness(img, size, 1), middleBrightness(img, size, 0) + 20);
    }
  }
}

// Runs the tool; returns its exit status and leaves its error output in `err`.
int runTool(std::vector<std::string> args, std::string& err)
{
  // The program's path goes first; args is a copy, so the caller's list is unchanged.
  args.insert(args.begin(), VELMORA_ART_EXE);
  const velmora::test::ProgramResult r = velmora::test::RunProgram(args);
  err = r.err;
  return r.status;
}

using velmora::test::TempDir;

TEST(PanelArt, ASecondRunWritesTheSameBytes)
{
  TempDir out("velmora-art-again");
  std::string err;
  ASSERT_EQ(runTool({"--font-dir", VELMORA_ART_FONT_DIR, "--out", out.Path().string()}, err), 0) << err;
  // Ends at 10, five strips at two scales, and is then compared with the number of entries in the
  // folder.
  int files = 0;
  for (const Strip& s : kStrips)
  {
    for (int scale : {1, 2})
    {
      std::string name = fileName(s.stem, scale);
      std::string fresh = readAll(out.Path() / name);
      EXPECT_FALSE(fresh.empty()) << name;
      // Compared inside EXPECT_TRUE because EXPECT_EQ would print the files' binary contents on a
      // mismatch.
      EXPECT_TRUE(fresh == readAll(kGenerated / name)) << name << " differs between two runs";
      ++files;
    }
  }
  // Nothing else (no temporaries) is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(out.Path()), fs::directory_iterator()), files);
}

TEST(PanelArt, BadInputGivesOneClearErrorAndNoImages)
{
  TempDir work("velmora-art-bad");
  fs::path notFont = work.Path() / "fonts";
  fs::create_directories(notFont);
  // All three files exist, so this case fails on their contents and not on a missing file.
  for (const char* face : {"Roboto-Regular.ttf", "Roboto-Medium.ttf", "Roboto-Bold.ttf"})
    std::ofstream(notFont / face) << "not a font";
  // A plain file used as a parent folder, so "a-file/sub" cannot be created.
  fs::path blocker = work.Path() / "a-file";
  std::ofstream(blocker) << "x";
  const std::vector<std::string> fonts = {"--font-dir", VELMORA_ART_FONT_DIR};
  const std::string out = (work.Path() / "out").string();
  // Takes the first list by value, which leaves fonts unchanged for the next case.
  auto with = [&](std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };

  struct Case
  {
    std::vector<std::string> args;
    // In these cases 1 stands for fonts or folders that cannot be used, and 2 for a wrong command
    // line.
    int status;
    std::string message;
  } cases[] = {
    {{"--font-dir", (work.Path() / "nowhere").string(), "--out", out}, 1, "Roboto-Regular.ttf"},
    {{"--font-dir", notFont.string(), "--out", out}, 1, "is not a TrueType font"},
    {with(fonts, {"--out", (blocker / "sub").string()}), 1, "cannot create output folder"},
    {with(fonts, {"--out", out, "--colour", "red"}), 2, "unknown argument '--colour'"},
    {fonts, 2, "missing --out"},
    {with(fonts, {"--out", out, "--preview-scale", "3"}), 2, "--preview-scale must be 1 or 2"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.args.back());
    std::string err;
    EXPECT_EQ(runTool(c.args, err), c.status);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // The cases share this folder, so an image left by one of them would also fail those after it.
    EXPECT_FALSE(fs::exists(work.Path() / "out" / "BG.png"));
  }
}

} // namespace
