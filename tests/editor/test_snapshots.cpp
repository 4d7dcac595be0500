// Golden pictures of the panel at a few settings, at draw scale 1.0 and 2.0.
// llvmpipe draws the same bytes run after run; the comparison still allows a
// little difference (another Mesa build may round an edge differently).
//
// Record again with VELMORA_RECORD_GOLDEN=1 (see CMakeLists.txt).

#include <cmath>
#include <cstdlib>

#include "EditorTestSupport.h"

namespace edtest {
namespace {

struct Setting
{
  const char* name;
  float drawScale;
  std::vector<std::pair<int, double>> normalized; // parameter, normalised value
  bool bubble;                                    // drag BOOST a little and wait until the bubble is fully shown
};

const Setting kSettings[] = {
  {"panel-default-1x", 1.f, {}, false},
  {"panel-default-2x", 2.f, {}, false},
  {"panel-settings-1x",
   1.f,
   {{kBoost, 0.5}, {kOutput, 1.0}, {kMode, 1.0}, {kHPF, 1}, {kPad, 1}, {kBypass, 0}, {kOversampling, 1}},
   false},
  {"panel-settings-2x", 2.f, {{kBoost, 1.0}, {kOutput, 0.0}, {kMode, 2.0 / 3.0}, {kLPF, 1}, {kPhaseInvert, 1}}, false},
  {"panel-bubble-1x", 1.f, {}, true},
  {"panel-bubble-2x", 2.f, {}, true},
};

void PrintTo(const Setting& s, std::ostream* os)
{
  *os << s.name;
}

struct Difference
{
  int maxChannel = 0;
  double fractionOver = 0.0; // of channel values more than 16 apart
};

Difference Compare(const APIBitmap& a, const APIBitmap& b)
{
  Difference d;
  size_t over = 0;
  for (size_t i = 0; i < a.mPixels.size(); ++i)
  {
    const int diff = std::abs(static_cast<int>(a.mPixels[i]) - static_cast<int>(b.mPixels[i]));
    d.maxChannel = std::max(d.maxChannel, diff);
    over += diff > 16;
  }
  d.fractionOver = a.mPixels.empty() ? 0.0 : static_cast<double>(over) / static_cast<double>(a.mPixels.size());
  return d;
}

class EditorSnapshot : public ::testing::TestWithParam<Setting>
{};

TEST_P(EditorSnapshot, MatchesTheGoldenPicture)
{
  const Setting& s = GetParam();
  MusicFolder music;
  music.AddArt();
  EditorHost host;
  host.Open();
  host.G().Resize(1043, 243, s.drawScale);
  for (const auto& [param, value] : s.normalized)
    host.Instance().SetNormalized(param, value);
  host.Advance(25);
  if (s.bubble)
  {
    host.Drag(162.f, 92.f, 0.f, -90.f);
    host.Advance(250);
  }
  TempDir out;
  const std::string shot = (out.Path() / "shot.png").string();
  std::string error;
  ASSERT_TRUE(host.G().WriteSnapshot(shot.c_str(), error)) << error;

  APIBitmap actual;
  ASSERT_TRUE(DecodeImageFile(shot.c_str(), actual));
  EXPECT_EQ(actual.mWidthPx, static_cast<int>(1043 * s.drawScale));
  EXPECT_EQ(actual.mHeightPx, static_cast<int>(243 * s.drawScale));

  const std::string golden = std::string(VELMORA_GOLDEN_DIR) + "/" + s.name + ".png";
  if (const char* record = std::getenv("VELMORA_RECORD_GOLDEN"); record && std::string(record) == "1")
  {
    std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing);
    GTEST_SKIP() << "recorded " << golden;
  }
  APIBitmap expected;
  ASSERT_TRUE(DecodeImageFile(golden.c_str(), expected))
    << "no golden picture " << golden << " (record with VELMORA_RECORD_GOLDEN=1)";
  ASSERT_EQ(actual.mWidthPx, expected.mWidthPx);
  ASSERT_EQ(actual.mHeightPx, expected.mHeightPx);
  const Difference d = Compare(actual, expected);
  EXPECT_LT(d.fractionOver, 0.002) << s.name << ": " << d.fractionOver * 100 << "% of values differ by more than 16";
  EXPECT_LE(d.maxChannel, 160) << s.name;
}

INSTANTIATE_TEST_SUITE_P(Panel, EditorSnapshot, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<Setting>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == '-')
                               c = '_';
                           return name;
                         });

// Different settings must give different pictures: the frames really follow the values.
TEST(EditorSnapshotSanity, ControlsShowTheirFrames)
{
  MusicFolder music;
  music.AddArt();
  EditorHost host;
  host.Open();
  TempDir out;
  std::string error;
  const std::string a = (out.Path() / "a.png").string(), b = (out.Path() / "b.png").string();
  ASSERT_TRUE(host.G().WriteSnapshot(a.c_str(), error));
  host.Instance().SetNormalized(kHPF, 1.0);
  host.Advance(25);
  ASSERT_TRUE(host.G().WriteSnapshot(b.c_str(), error));
  APIBitmap pa, pb;
  ASSERT_TRUE(DecodeImageFile(a.c_str(), pa));
  ASSERT_TRUE(DecodeImageFile(b.c_str(), pb));
  // Only the HPF button's area changed.
  size_t changedInside = 0, changedOutside = 0;
  for (int y = 0; y < pa.mHeightPx; ++y)
    for (int x = 0; x < pa.mWidthPx; ++x)
    {
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(pa.mWidthPx) + static_cast<size_t>(x)) * 4;
      const bool differs = std::memcmp(&pa.mPixels[i], &pb.mPixels[i], 4) != 0;
      const bool inside = x >= 674 && x < 722 && y >= 61 && y < 93;
      (inside ? changedInside : changedOutside) += differs;
    }
  EXPECT_GT(changedInside, 100u);
  EXPECT_EQ(changedOutside, 0u);
}

// A picture of the panel at a draw scale, as the view shows it.
struct Shot
{
  APIBitmap px;
  int At(int x, int y, int channel) const
  {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(px.mWidthPx) + static_cast<size_t>(x)) * 4u;
    return px.mPixels[i + static_cast<size_t>(channel)];
  }
};

void TakeShot(float scale, Shot& shot)
{
  EditorHost host;
  host.Open();
  host.G().Resize(1043, 243, scale);
  host.Advance(25);
  TempDir out;
  const std::string path = (out.Path() / "shot.png").string();
  std::string error;
  ASSERT_TRUE(host.G().WriteSnapshot(path.c_str(), error)) << error;
  ASSERT_TRUE(DecodeImageFile(path.c_str(), shot.px));
}

// At scale 1.5 or 0.5 the scaled panel ends in the middle of the view's last
// column and row (1564.5 by 364.5 pixels in a view of 1565 by 365). The
// background reaches the view's edge all the same: the right column and the
// bottom row show the panel's own edge, as at scale 1, not a half-black line.
TEST(EditorSnapshotEdges, FractionalScalesShowThePanelEdgeToTheLastPixel)
{
  MusicFolder music;
  music.AddArt();
  Shot design;
  ASSERT_NO_FATAL_FAILURE(TakeShot(1.f, design));
  const int dw = design.px.mWidthPx, dh = design.px.mHeightPx;
  for (float scale : {1.5f, 0.5f})
  {
    SCOPED_TRACE(scale);
    Shot shot;
    ASSERT_NO_FATAL_FAILURE(TakeShot(scale, shot));
    const int w = shot.px.mWidthPx, h = shot.px.mHeightPx;
    ASSERT_EQ(w, std::lround(1043 * scale));
    ASSERT_EQ(h, std::lround(243 * scale));
    // Pixel i of the scaled view against the design pixel under its centre.
    const auto design_x = [&](int x) { return std::min(dw - 1, static_cast<int>((x + 0.5f) / scale)); };
    const auto design_y = [&](int y) { return std::min(dh - 1, static_cast<int>((y + 0.5f) / scale)); };
    int worst = 0;
    for (int y = 0; y < h; ++y)
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(shot.At(w - 1, y, c) - design.At(dw - 1, design_y(y), c)));
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(shot.At(x, h - 1, c) - design.At(design_x(x), dh - 1, c)));
    EXPECT_LE(worst, 16) << "middle of the right column " << shot.At(w - 1, h / 2, 0) << ", at scale 1 "
                         << design.At(dw - 1, dh / 2, 0) << "; middle of the bottom row " << shot.At(w / 2, h - 1, 0)
                         << ", at scale 1 " << design.At(dw / 2, dh - 1, 0);
  }
}

} // namespace
} // namespace edtest
