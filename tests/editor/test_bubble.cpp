// The value bubble: its texts, its place, its timing, and when it does not show.

#include "EditorTestSupport.h"

namespace edtest {
namespace {

class EditorBubble : public ::testing::Test
{
protected:
  void SetUp() override
  {
    music.AddArt();
    host.Open();
  }
  MusicFolder music;
  EditorHost host;
};

TEST_F(EditorBubble, ShowsTheParameterTextAndLabel)
{
  struct Case
  {
    const char* what;
    int control;
    float dy; // a drag by dy, or a click when 0
    const char* text;
  };
  const Case cases[] = {
    {"MODE to its third value", 2, -88.f, "DI"},
    {"Oversampling on", 8, 0.f, "Oversampling On"},
    {"BOOST at its default", 0, 10.f, "20.0 dB"},
    {"BOOST raised", 0, -60.f, "25.5 dB"},
    {"OUTPUT", 1, 0.5f, "-0.1 dB"},
  };
  for (const Case& c : cases)
  {
    auto [x, y] = Centre(host, c.control);
    if (c.dy == 0.f)
      host.Click(x, y);
    else
      host.Drag(x, y, 0.f, c.dy);
    EXPECT_TRUE(host.Bubble().IsShowing()) << c.what;
    EXPECT_STREQ(host.Bubble().GetText(), c.text) << c.what;
    EXPECT_EQ(host.Bubble().GetCaller(), host.Control(c.control)) << c.what;
  }
}

TEST_F(EditorBubble, NoBubbleForAPressAloneOrTheOtherSwitches)
{
  auto [x, y] = Centre(host, 0);
  host.Click(x, y);
  EXPECT_FALSE(host.Bubble().IsShowing());
  for (int i = 3; i <= 7; ++i)
  {
    auto [sx, sy] = Centre(host, i);
    host.Click(sx, sy);
    EXPECT_FALSE(host.Bubble().IsShowing()) << "switch " << i + 1;
  }
  // Values from the plug-in's side: automation, a restore, the push at opening.
  host.Instance().SetNormalized(kMode, 1.0);
  host.Advance(25);
  auto chunk = velmora::test::HostChunk::WithData(std::vector<uint8_t>(12, 0));
  host.Instance()->SetChunk(AAX_FourCC("Vel1"), chunk.Get());
  host.Plug().OnUIOpen();
  EXPECT_FALSE(host.Bubble().IsShowing());
}

// A control of given bounds linked to BOOST, for the anchor rules.
class Probe : public IControl
{
public:
  explicit Probe(const IRECT& r) : IControl(r, kBoost) {}
  void Draw(IGraphics&) override {}
};

TEST_F(EditorBubble, AnchorsAndMinimumContent)
{
  IControl* probe = host.G().AttachControl(new Probe(IRECT(100, 140, 160, 200)));
  struct Case
  {
    IActionFunction func;
    float tipX, tipY;
    float minW, minH;
    int side;
  };
  const Case cases[] = {
    {ShowBubbleVerticalActionFuncSTD, 130.f, 140.f, 50.f, 20.f, IBubbleControl::kPointerBottom},
    {ShowBubbleHorizontalActionFuncSTD, 160.f, 170.f, 50.f, 20.f, IBubbleControl::kPointerLeft},
    {ShowBubbleVerticalActionFunc, 130.f, 140.f, 50.f, 30.f, IBubbleControl::kPointerBottom},
    {ShowBubbleHorizontalActionFunc, 160.f, 170.f, 50.f, 30.f, IBubbleControl::kPointerLeft},
  };
  for (const Case& c : cases)
  {
    c.func(probe);
    const IBubbleControl& b = host.Bubble();
    EXPECT_EQ(b.GetTipX(), c.tipX);
    EXPECT_EQ(b.GetTipY(), c.tipY);
    EXPECT_EQ(b.GetPointerSide(), c.side);
    // "20.0 dB" at 14 points is narrower and lower than the minimum.
    EXPECT_EQ(b.GetContentBounds().W(), c.minW);
    EXPECT_EQ(b.GetContentBounds().H(), c.minH);
    const IRECT outer = b.GetRECT();
    if (c.side == IBubbleControl::kPointerBottom)
    {
      EXPECT_EQ(outer.B, c.tipY);
      EXPECT_FLOAT_EQ(outer.MW(), c.tipX);
    }
    else
    {
      EXPECT_EQ(outer.L, c.tipX);
      EXPECT_FLOAT_EQ(outer.MH(), c.tipY);
    }
  }
  // Bounds 100, 40, 160, 100: anchors at 130, 40 and 160, 70.
  probe->SetTargetAndDrawRECTs(IRECT(100, 40, 160, 100));
  ShowBubbleVerticalActionFuncSTD(probe);
  EXPECT_EQ(host.Bubble().GetTipX(), 130.f);
  ShowBubbleHorizontalActionFuncSTD(probe);
  EXPECT_EQ(host.Bubble().GetTipX(), 160.f);
  EXPECT_EQ(host.Bubble().GetTipY(), 70.f);
}

TEST_F(EditorBubble, ShortTextGetsTheMinimumContent)
{
  auto [x, y] = Centre(host, 2);
  host.Drag(x, y, 0.f, -88.f); // "DI"
  EXPECT_EQ(host.Bubble().GetContentBounds().W(), 50.f);
  EXPECT_EQ(host.Bubble().GetContentBounds().H(), 20.f);
  EXPECT_EQ(host.Bubble().GetRECT().W(), 70.f) << "content plus 10 points all round";
  EXPECT_EQ(host.Bubble().GetRECT().H(), 40.f);
}

TEST_F(EditorBubble, NearTheTopItGoesBelowTheControl)
{
  auto [x, y] = Centre(host, 8); // Oversampling, top 12
  host.Click(x, y);
  const IBubbleControl& b = host.Bubble();
  EXPECT_EQ(b.GetPointerSide(), IBubbleControl::kPointerTop);
  EXPECT_EQ(b.GetRECT().T, host.Control(8)->GetRECT().B);
  EXPECT_GE(b.GetRECT().T, 0.f);
  // A knob lower down keeps its bubble above.
  auto [kx, ky] = Centre(host, 2);
  host.Drag(kx, ky, 0.f, -44.f);
  EXPECT_EQ(host.Bubble().GetPointerSide(), IBubbleControl::kPointerBottom);
  EXPECT_EQ(host.Bubble().GetRECT().B, host.Control(2)->GetRECT().T);
}

TEST_F(EditorBubble, HorizontalBubbleNearTheRightEdgeGoesLeft)
{
  IControl* probe = host.G().AttachControl(new Probe(IRECT(1000, 100, 1040, 140)));
  ShowBubbleHorizontalActionFuncSTD(probe);
  EXPECT_EQ(host.Bubble().GetPointerSide(), IBubbleControl::kPointerRight);
  EXPECT_EQ(host.Bubble().GetRECT().R, 1000.f);
}

TEST_F(EditorBubble, FadesInStaysWhileHeldAndFadesOut)
{
  IBubbleControl& b = host.Bubble();
  auto [x, y] = Centre(host, 0);
  host.Press(x, y);
  host.DragTo(x, y - 12.f);
  const double t0 = host.Now();
  EXPECT_EQ(b.GetState(), IBubbleControl::EState::FadingIn);
  host.Advance(100);
  EXPECT_NEAR(b.GetOpacity(), 0.475f, 1e-5);
  host.Advance(100);
  EXPECT_EQ(b.GetState(), IBubbleControl::EState::Showing);
  EXPECT_FLOAT_EQ(b.GetOpacity(), 0.95f);
  // Held well past the first second: it stays.
  for (int i = 0; i < 20; ++i)
    host.Advance(100);
  EXPECT_EQ(b.GetState(), IBubbleControl::EState::Showing);
  // Released: the next check (every 200 ms) starts the fade out.
  host.Release(x, y - 12.f);
  host.Advance(200);
  EXPECT_EQ(b.GetState(), IBubbleControl::EState::FadingOut);
  host.Advance(250);
  EXPECT_EQ(b.GetState(), IBubbleControl::EState::Hidden);
  EXPECT_EQ(b.GetOpacity(), 0.f);
  EXPECT_GT(host.Now() - t0, 2200.0);
}

TEST_F(EditorBubble, ShowsAtLeastOneSecondAfterAClick)
{
  IBubbleControl& b = host.Bubble();
  auto [x, y] = Centre(host, 8);
  host.Click(x, y);
  host.Advance(200); // faded in
  host.Advance(999);
  EXPECT_EQ(b.GetState(), IBubbleControl::EState::Showing);
  host.Advance(17); // the next frame after the second
  EXPECT_EQ(b.GetState(), IBubbleControl::EState::FadingOut);
  // A new value while it fades out: new text and place, the fade goes on.
  auto [kx, ky] = Centre(host, 2);
  host.Drag(kx, ky, 0.f, -44.f);
  EXPECT_STREQ(b.GetText(), "LINE");
  EXPECT_EQ(b.GetState(), IBubbleControl::EState::FadingOut);
  host.Advance(200);
  EXPECT_EQ(b.GetState(), IBubbleControl::EState::Hidden);
  // The next value shows it again.
  host.Drag(kx, ky, 0.f, -44.f);
  EXPECT_EQ(b.GetState(), IBubbleControl::EState::FadingIn);
  EXPECT_STREQ(b.GetText(), "DI");
}

TEST_F(EditorBubble, NewValueWhileShowingKeepsTheTiming)
{
  IBubbleControl& b = host.Bubble();
  auto [x, y] = Centre(host, 2);
  host.Drag(x, y, 0.f, -44.f);
  host.Advance(150);
  host.Drag(x, y, 0.f, -44.f);
  host.Advance(50);
  EXPECT_EQ(b.GetState(), IBubbleControl::EState::Showing) << "the fade-in was not restarted";
  EXPECT_STREQ(b.GetText(), "DI");
}

// The pixels darker than mid-grey inside a rectangle (editor points) of a
// picture of the panel at scale 1: the bubble's text is black on a light body.
int DarkPixelsInside(const fs::path& shot, const IRECT& r)
{
  APIBitmap png;
  EXPECT_TRUE(DecodeImageFile(shot.c_str(), png)) << shot;
  int dark = 0;
  for (int y = static_cast<int>(r.T); y < static_cast<int>(r.B) && y < png.mHeightPx; ++y)
    for (int x = static_cast<int>(r.L); x < static_cast<int>(r.R) && x < png.mWidthPx; ++x)
    {
      const uint8_t* p = &png.mPixels[(static_cast<size_t>(y) * static_cast<size_t>(png.mWidthPx) + x) * 4u];
      dark += p[0] + p[1] + p[2] < 3 * 128 ? 1 : 0;
    }
  return dark;
}

// BOOST dragged up so that the bubble shows, then a picture of the panel once
// the bubble has faded in; returns the bubble's content area.
IRECT ShowBoostBubble(EditorHost& host, const fs::path& shot)
{
  host.Open();
  auto [x, y] = Centre(host, 0);
  host.Drag(x, y, 0.f, -60.f);
  EXPECT_TRUE(host.Bubble().IsShowing());
  host.Advance(300);
  std::string error;
  EXPECT_TRUE(host.G().WriteSnapshot(shot.c_str(), error)) << error;
  return host.Bubble().GetContentBounds();
}

TEST(EditorBubbleFont, WithoutTheFontTheBubbleHasNoText)
{
  TempDir out;
  {
    MusicFolder music;
    music.AddArt({"Roboto-Regular.ttf"});
    EditorHost host;
    const IRECT content = ShowBoostBubble(host, out.Path() / "nofont.png");
    EXPECT_FALSE(host.G().HasFont("Roboto-Regular"));
    EXPECT_STREQ(host.Bubble().GetText(), "25.5 dB") << "the text is there, it is just not drawn";
    EXPECT_EQ(content.W(), 50.f) << "nothing measured";
    EXPECT_EQ(content.H(), 20.f);
    EXPECT_EQ(DarkPixelsInside(out.Path() / "nofont.png", content.GetPadded(-3.f)), 0) << "text was drawn";
  }
  // The same bubble with the font has its text drawn in that area.
  MusicFolder music;
  music.AddArt();
  EditorHost host;
  const IRECT content = ShowBoostBubble(host, out.Path() / "font.png");
  ASSERT_TRUE(host.G().HasFont("Roboto-Regular"));
  EXPECT_GT(DarkPixelsInside(out.Path() / "font.png", content.GetPadded(-3.f)), 0);
}

} // namespace
} // namespace edtest
