// The editor panel: what the layout attaches, the knobs, the switches, the
// mouse routing, the corner resizer, opening again and missing resources.

#include <cmath>

#include "EditorTestSupport.h"

namespace edtest {
namespace {

// Modifier masks for the mods argument of the mouse helpers. Leaving that argument out, or passing
// 0, gives a plain left press.
constexpr uint32_t kShift = AAX_eModifiers_Shift;
constexpr uint32_t kControl = AAX_eModifiers_Control;
constexpr uint32_t kCommand = AAX_eModifiers_Command;
constexpr uint32_t kRight = AAX_eModifiers_SecondaryButton;

class EditorPanel : public ::testing::Test
{
protected:
  // The images have to be in the folder before the editor opens, since opening is when the layout
  // loads them. Without them every knob and switch comes up hidden.
  void SetUp() override
  {
    music.AddArt();
    host.Open();
  }
  // Declared before the host, so it is destroyed after it and the folder outlasts the editor that
  // reads from it.
  MusicFolder music;
  EditorHost host;
};

TEST_F(EditorPanel, LayoutAttachesEveryElementAtItsPlace)
{
  IGraphics& g = host.G();
  // Fatal on a mismatch, because the index loops below rely on this count. The bubble and the
  // corner resizer are not part of the ten.
  ASSERT_EQ(g.NControls(), 10) << "background and nine controls";
  EXPECT_EQ(g.NBubbleControls(), 1);
  ASSERT_NE(g.GetCornerResizer(), nullptr);
  EXPECT_TRUE(g.MouseOverEnabled());
  EXPECT_FALSE(g.MultiTouchEnabled());
  EXPECT_TRUE(g.HasFont("Roboto-Regular"));

  // Control 0 of the panel is the background. host.Control(i) starts after it, so host.Control(0)
  // is the BOOST knob and the failure messages print i + 1.
  auto* background = dynamic_cast<IBitmapControl*>(g.GetControl(0));
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->GetRECT(), IRECT(0, 0, 1043, 243));
  EXPECT_EQ(background->GetParamIdx(), -1);

  // One expected control. The bubble flag says whether an action function is attached, which the
  // three knobs and the oversampling switch have.
  struct Row
  {
    bool knob;
    IRECT bounds;
    int param;
    int frames;
    bool bubble;
  };
  // Rows stand in attach order, not parameter order. The other tests address controls by these
  // positions, 0 for BOOST up to 8 for oversampling, so a change of order in the layout affects
  // them too.
  const Row rows[] = {
    {true, IRECT(132, 62, 192, 122), kBoost, 61, true},
    {true, IRECT(445, 62, 505, 122), kOutput, 61, true},
    {true, IRECT(308, 81, 352, 125), kMode, 4, true},
    {false, IRECT(674, 61, 722, 93), kHPF, 2, false},
    {false, IRECT(674, 153, 722, 185), kLPF, 2, false},
    {false, IRECT(775, 153, 823, 185), kPhaseInvert, 2, false},
    {false, IRECT(775, 61, 823, 93), kPad, 2, false},
    {false, IRECT(876, 61, 924, 93), kBypass, 2, false},
    {false, IRECT(265, 12, 365, 36), kOversampling, 2, true},
  };
  for (int i = 0; i < 9; ++i)
  {
    IControl* c = host.Control(i);
    const Row& row = rows[i];
    EXPECT_EQ(c->GetRECT(), row.bounds) << "control " << i + 1;
    EXPECT_EQ(c->GetParamIdx(), row.param) << "control " << i + 1;
    EXPECT_EQ(static_cast<bool>(c->GetActionFunction()), row.bubble) << "control " << i + 1;
    EXPECT_EQ(c->GetTag(), -1);
    EXPECT_STREQ(c->GetGroup(), "");
    if (row.knob)
    {
      auto* knob = dynamic_cast<IBKnobControl*>(c);
      ASSERT_NE(knob, nullptr) << "control " << i + 1;
      // The gearing is the number of frame heights a full sweep takes. A 60 point knob needs 60 *
      // 4 = 240 points of drag from 0 to 1, and the drag tests take their numbers from this.
      EXPECT_EQ(knob->GetGearing(), 4.0);
      EXPECT_EQ(knob->GetBitmap().N(), row.frames);
    }
    else
    {
      auto* sw = dynamic_cast<IBSwitchControl*>(c);
      ASSERT_NE(sw, nullptr) << "control " << i + 1;
      EXPECT_EQ(sw->GetBitmap().N(), row.frames);
    }
  }
  // The second BKNOB knob and the five BUTTON switches share decoded images.
  EXPECT_EQ(g.NumBitmapDecodes(), 5);
}

TEST_F(EditorPanel, OpeningShowsTheCurrentValuesWithoutABubble)
{
  // Compares each control with its own parameter rather than with fixed numbers, so changed
  // defaults do not break the loop.
  for (int i = 0; i < 9; ++i)
    EXPECT_DOUBLE_EQ(host.Control(i)->GetValue(), host.Normalized(host.Control(i)->GetParamIdx()));
  EXPECT_DOUBLE_EQ(host.Control(7)->GetValue(), 1.0); // BYPASS defaults to 1
  EXPECT_FALSE(host.Bubble().IsShowing());
}

TEST(EditorFilmStrip, FrameForValue)
{
  struct Case
  {
    int n;
    double value;
    int frame;
  };
  // Frames count from 1, and the expected values fit 1 + round(value * (n - 1)) held within 1 and
  // n. With 61 frames 0.5 gives 1 + 30 = 31, while 1.5 would give 91 and is held at 61. A strip of
  // no frames still answers 1.
  for (const Case& c : {Case{61, 0.0, 1}, Case{61, 0.5, 31}, Case{61, 1.0, 61}, Case{4, 0.0, 1}, Case{4, 1.0 / 3.0, 2},
                        Case{4, 2.0 / 3.0, 3}, Case{4, 1.0, 4}, Case{2, 0.49, 1}, Case{2, 0.5, 2}, Case{1, 0.7, 1},
                        Case{0, 0.7, 1}, Case{61, 1.5, 61}})
    EXPECT_EQ(IBitmapBase::FrameForValue(c.n, c.value), c.frame) << c.n << " frames at " << c.value;
}

// --- knobs ----------------------------------------------------------------------------

TEST_F(EditorPanel, KnobDragByFrameHeights)
{
  struct Case
  {
    double start; // normalised BOOST before
    float dy;     // editor points, positive downward
    uint32_t mods;
    double expect;
  };
  // The change is -dy / 240, so 60 points up add 0.25. Shift or Control makes it a tenth, 0.025.
  // Results stop at the ends: 0.9 plus 600 / 240 = 2.5 becomes 1.0.
  const Case cases[] = {
    {0.0, -60.f, 0, 0.25}, {0.0, -60.f, kShift, 0.025}, {0.0, -60.f, kControl, 0.025}, {0.5, 60.f, 0, 0.25},
    {0.0, 30.f, 0, 0.0},   {1.0, -30.f, 0, 1.0},        {0.0, -240.f, 0, 1.0},         {0.9, -600.f, 0, 1.0},
  };
  auto [x, y] = Centre(host, 0);
  for (const Case& c : cases)
  {
    host.Instance().SetNormalized(kBoost, c.start);
    // The control takes over a parameter set from outside when the idle timer runs. Without this
    // step the drag would start from the value the previous case left.
    host.Advance(25);
    ASSERT_NEAR(host.Control(0)->GetValue(), c.start, 1e-9);
    host.Drag(x, y, 0.f, c.dy, c.mods);
    EXPECT_NEAR(host.Normalized(kBoost), c.expect, 1e-9) << "from " << c.start << " by " << c.dy;
    EXPECT_NEAR(host.Control(0)->GetValue(), c.expect, 1e-9);
  }
}

TEST_F(EditorPanel, KnobPastAnEndReversesAtOnce)
{
  auto [x, y] = Centre(host, 1); // OUTPUT, starts at 0.5
  host.Press(x, y);
  // 200 points are 200 / 240 = 0.833, and from 0.5 that would reach 1.333, so the value is held at
  // 1.
  host.DragTo(x, y - 200.f); // far past the top
  EXPECT_DOUBLE_EQ(host.Normalized(kOutput), 1.0);
  // DragTo takes absolute positions, and only the 15 points since the last one count: 1 - 15 / 240
  // = 0.9375. If the overshoot were kept, the sum would be 0.5 + 185 / 240 = 1.27 and the knob
  // would still sit at the end.
  host.DragTo(x, y - 185.f); // back down by a quarter frame
  EXPECT_NEAR(host.Normalized(kOutput), 1.0 - 15.0 / 60.0 / 4.0, 1e-12);
  host.DragTo(x, y + 400.f);
  EXPECT_DOUBLE_EQ(host.Normalized(kOutput), 0.0);
  // The same at the bottom: six points up from the held 0 give 6 / 240 = 0.025.
  host.DragTo(x, y + 394.f);
  EXPECT_NEAR(host.Normalized(kOutput), 6.0 / 60.0 / 4.0, 1e-12);
  host.Release(x, y);
}

TEST_F(EditorPanel, ModeKnobSnapsThroughItsSteps)
{
  // This knob's frames are 44 points high, so a full sweep is 176 points. The parameter has the
  // steps 0 to 3, so its real value is the drag value times 3 before rounding.
  auto [x, y] = Centre(host, 2);
  host.Press(x, y);
  host.DragTo(x, y - 44.f); // one frame: drag value 0.25, real 0.75, snapped to 1
  EXPECT_EQ(host.Value(kMode), 1.0);
  EXPECT_DOUBLE_EQ(host.Control(2)->GetValue(), 1.0 / 3.0);
  // The drag value is kept apart from the snapped one. The next move adds 22 / 176 = 0.125 to
  // 0.25, not to the shown 1/3, so slow drags still add up to a step.
  auto* knob = dynamic_cast<IKnobControlBase*>(host.Control(2));
  EXPECT_DOUBLE_EQ(knob->GetDragValue(), 0.25) << "the drag value itself moves smoothly";
  host.DragTo(x, y - 44.f - 22.f); // drag 0.375: real 1.125 -> LINE
  EXPECT_EQ(host.Value(kMode), 1.0);
  host.DragTo(x, y - 44.f * 2.f); // drag 0.5: real 1.5 -> DI (halves away from zero)
  EXPECT_EQ(host.Value(kMode), 2.0);
  host.Release(x, y);
}

TEST_F(EditorPanel, WheelSteps)
{
  auto [bx, by] = Centre(host, 0);
  auto [mx, my] = Centre(host, 2);
  // On a stepped parameter only the sign of the wheel amount counts. 0.25 moves a whole step up,
  // -3 a single step down and 0 none.
  host.Wheel(mx, my, 1.f);
  EXPECT_EQ(host.Value(kMode), 1.0) << "MIC -> LINE";
  host.Wheel(mx, my, 0.25f);
  EXPECT_EQ(host.Value(kMode), 2.0) << "one step whatever the amount";
  host.Wheel(mx, my, -3.f);
  EXPECT_EQ(host.Value(kMode), 1.0);
  host.Wheel(mx, my, 0.f);
  EXPECT_EQ(host.Value(kMode), 1.0);
  host.Instance().SetNormalized(kMode, 1.0);
  // Brings the knob to the new top step before the wheel turns, so the check is about staying at
  // the end and not wrapping to 0.
  host.Advance(25);
  host.Wheel(mx, my, 1.f);
  EXPECT_EQ(host.Value(kMode), 3.0) << "TONE SHAPER stays";

  // A continuous parameter moves 0.01 per wheel unit and 0.001 with Shift. The last call would
  // give 0.011 - 0.05, which is held at 0.
  host.Wheel(bx, by, 1.f);
  EXPECT_NEAR(host.Normalized(kBoost), 0.01, 1e-12);
  host.Wheel(bx, by, 1.f, kShift);
  EXPECT_NEAR(host.Normalized(kBoost), 0.011, 1e-12);
  host.Wheel(bx, by, -5.f);
  EXPECT_DOUBLE_EQ(host.Normalized(kBoost), 0.0);
}

TEST_F(EditorPanel, KnobPressHidesThePointerAndChangesNothing)
{
  auto [x, y] = Centre(host, 0);
  // The pointer is hidden from press to release. A press without movement edits nothing, so no
  // bubble appears either, and a double click on a knob behaves the same.
  host.Press(x, y);
  EXPECT_TRUE(host.G().IsCursorHidden());
  host.Release(x, y);
  EXPECT_FALSE(host.G().IsCursorHidden());
  host.DblClick(x, y);
  EXPECT_DOUBLE_EQ(host.Normalized(kBoost), 0.0);
  EXPECT_FALSE(host.Bubble().IsShowing());
}

// --- switches ----------------------------------------------------------------------------

TEST_F(EditorPanel, SwitchClicksStepAndWrap)
{
  // Pairs of control position and parameter. The position counts from 0 after the background.
  const int switches[][2] = {{3, kHPF}, {4, kLPF}, {5, kPhaseInvert}, {6, kPad}, {7, kBypass}, {8, kOversampling}};
  for (const auto& s : switches)
  {
    auto [x, y] = Centre(host, s[0]);
    const double before = host.Value(s[1]);
    host.Click(x, y);
    // Written as 1 - before because the switches do not all start off: BYPASS starts at 1, so its
    // first click gives 0 and frame 1.
    EXPECT_EQ(host.Value(s[1]), 1.0 - before) << "switch " << s[0] + 1;
    EXPECT_EQ(IBitmapBase::FrameForValue(2, host.Control(s[0])->GetValue()), before == 0.0 ? 2 : 1);
    host.Click(x, y);
    EXPECT_EQ(host.Value(s[1]), before);
    host.DblClick(x, y);
    EXPECT_EQ(host.Value(s[1]), before) << "a double click steps twice";
    host.Drag(x, y, 0.f, -100.f);
    EXPECT_EQ(host.Value(s[1]), 1.0 - before) << "the press steps, the drag does nothing";
    // Takes back the step the drag's press made, so the wheel check starts from the original
    // value.
    host.Click(x, y);
    host.Wheel(x, y, 1.f);
    EXPECT_EQ(host.Value(s[1]), before) << "the wheel does nothing";
  }
}

TEST_F(EditorPanel, RightButtonCommandAndHostPressesChangeNothing)
{
  // Drops whatever was logged while the editor opened, so an empty list below proves that these
  // gestures began no edit.
  host.Automation().Clear();
  for (int i = 0; i < 9; ++i)
  {
    auto [x, y] = Centre(host, i);
    const double before = host.Normalized(host.Control(i)->GetParamIdx());
    host.Click(x, y, kRight);
    host.Click(x, y, kCommand);
    host.Drag(x, y, 0.f, -50.f, kRight);
    EXPECT_EQ(host.Normalized(host.Control(i)->GetParamIdx()), before) << "control " << i + 1;
  }
  // Nine controls times three gestures: right click, Command click and right drag. Each of them
  // opens a context menu instead of editing.
  EXPECT_EQ(host.G().NumContextMenus(), 27);
  EXPECT_TRUE(host.Automation().Requests().empty()) << "no edit began";

  // From here on the host view claims each press it is offered, so the controls must not act on
  // it. The list is emptied to hold this loop's presses alone.
  host.View().takePresses = true;
  host.View().offered.clear();
  for (int i = 0; i < 9; ++i)
  {
    auto [x, y] = Centre(host, i);
    const double before = host.Normalized(host.Control(i)->GetParamIdx());
    host.Drag(x, y, 0.f, -50.f);
    EXPECT_EQ(host.Normalized(host.Control(i)->GetParamIdx()), before) << "control " << i + 1;
  }
  // The parameter ids in attach order, one per press. BYPASS is id 4 but is attached eighth, so
  // its id comes next to last.
  EXPECT_EQ(host.View().offered, (std::vector<std::string>{"1", "2", "3", "5", "6", "8", "7", "4", "9"}));
  EXPECT_TRUE(host.Automation().Requests().empty());
  EXPECT_FALSE(host.Bubble().IsShowing());
}

TEST_F(EditorPanel, AnEditIsBracketedForTheHost)
{
  auto [x, y] = Centre(host, 0);
  host.Automation().Clear();
  host.Drag(x, y, 0.f, -30.f);
  const auto requests = host.Automation().Requests();
  // At least three, as a drag may send more than one set between touch and release. It is fatal
  // because the lines below index into the list.
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ(requests.front().kind, "touch");
  EXPECT_EQ(requests.front().id, "1");
  EXPECT_EQ(requests[1].kind, "set");
  // 30 points up on a 60 point knob are 30 / 240 = 0.125.
  EXPECT_NEAR(requests[1].value, 0.125, 1e-12);
  EXPECT_EQ(requests.back().kind, "release");
  EXPECT_EQ(requests.back().id, "1");
  EXPECT_EQ(host.View().offered, (std::vector<std::string>{"1"}));
}

TEST_F(EditorPanel, HostAutomationMovesTheControlWithoutABubble)
{
  // Set on the plug-in instance, past the mouse path, so the controls move without running the
  // actions that show the bubble.
  host.Instance().SetNormalized(kOversampling, 1.0);
  host.Instance().SetNormalized(kBoost, 0.75);
  EXPECT_DOUBLE_EQ(host.Control(8)->GetValue(), 0.0) << "until the idle timer runs";
  host.Advance(25);
  EXPECT_DOUBLE_EQ(host.Control(8)->GetValue(), 1.0);
  EXPECT_DOUBLE_EQ(host.Control(0)->GetValue(), 0.75);
  EXPECT_FALSE(host.Bubble().IsShowing());
}

// --- coordinates at every scale -------------------------------------------------------------

TEST(EditorCoordinates, AGestureDoesTheSameAtEveryScale)
{
  for (float screen : {1.f, 2.f})
    for (float scale : {0.5f, 1.f, 1.5f, 2.f})
    {
      // A new folder and host for each pair of scales, so each gesture starts from the defaults.
      // In a reused host the HPF click would switch it off again on the second round.
      MusicFolder music;
      music.AddArt();
      EditorHost host(screen);
      host.Open();
      // Width and height are in editor points and stay the same. Only the last argument changes
      // the drawn size.
      host.G().Resize(1043, 243, scale);
      ASSERT_EQ(host.S(), scale);
      host.Drag(162.f, 92.f, 0.f, -30.f); // BOOST up by half a frame
      host.Click(698.f, 77.f);            // HPF
      // HPF ends at y = 93 and LPF begins at y = 153, so a press at 120 hits neither.
      host.Click(700.f, 120.f);           // between the switches: nothing
      EXPECT_NEAR(host.Normalized(kBoost), 0.125, 1e-12) << screen << "x screen, scale " << scale;
      EXPECT_EQ(host.Value(kHPF), 1.0) << screen << "x screen, scale " << scale;
      EXPECT_EQ(host.Value(kLPF), 0.0);
      EXPECT_EQ(host.Control(0)->GetRECT(), IRECT(132, 62, 192, 122)) << "bounds stay in editor points";
    }
}

// --- the corner resizer ------------------------------------------------------------------

TEST_F(EditorPanel, CornerResizerScalesByTheSmallerRatio)
{
  ICornerResizerControl* resizer = host.G().GetCornerResizer();
  EXPECT_EQ(resizer->GetRECT(), IRECT(1023, 223, 1043, 243));
  EXPECT_EQ(resizer->CurrentColor(), COLOR_TRANSLUCENT);

  // Hover: the colour and the diagonal cursor; leaving restores the cursor.
  host.Move(1033, 233);
  EXPECT_EQ(resizer->CurrentColor(), COLOR_BLACK);
  EXPECT_EQ(host.G().GetMouseCursor(), ECursor::SIZENWSE);
  host.Move(500, 100);
  EXPECT_EQ(host.G().GetMouseCursor(), ECursor::ARROW);
  EXPECT_EQ(resizer->CurrentColor(), COLOR_TRANSLUCENT);

  // Kept to show after the resizing that the controls' bounds have not moved.
  std::vector<IRECT> bounds;
  for (int i = 0; i < 9; ++i)
    bounds.push_back(host.Control(i)->GetRECT());

  // Screen points from the panel's corner: x grows 1.5 times, y 1.2 times.
  host.Window().MouseDown(1033.f, 233.f, 0);
  EXPECT_TRUE(resizer->IsDragging());
  // Both axes share one scale, and the smaller ratio of 1.5 and 1.2 wins.
  host.Window().MouseDrag(1033.f * 1.5f, 233.f * 1.2f, 0);
  EXPECT_FLOAT_EQ(host.G().GetDrawScale(), 1.2f);
  host.Window().MouseDrag(1033.f * 3.f, 233.f * 3.f, 0);
  EXPECT_EQ(host.G().GetDrawScale(), 2.f) << "limited to twice";
  // About a tenth of the pressed position, held at 0.5. Ratios count from the press and not from
  // the last move, so the next drag to 1.5 times gives 1.5 and not a multiple of 0.5.
  host.Window().MouseDrag(100.f, 100.f, 0);
  EXPECT_EQ(host.G().GetDrawScale(), 0.5f) << "limited to half";
  host.Window().MouseDrag(1033.f * 1.5f, 233.f * 1.5f, 0);
  host.Window().MouseUp(1033.f * 1.5f, 233.f * 1.5f, 0);
  EXPECT_FLOAT_EQ(host.G().GetDrawScale(), 1.5f);
  EXPECT_EQ(host.G().Width(), 1043);
  EXPECT_EQ(host.G().Height(), 243);
  // 1043 * 1.5 = 1564.5, which becomes 1565 whole screen points.
  EXPECT_EQ(host.Window().GetViewWidth(), 1565);
  // Bounds are in editor points, so the handle shrinks in them as the scale grows: 20 / 1.5 =
  // 13.33.
  EXPECT_NEAR(resizer->GetRECT().W(), 20.f / 1.5f, 1e-3) << "20 screen points at every scale";
  EXPECT_EQ(host.G().NControls(), 10);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(host.Control(i)->GetRECT(), bounds[static_cast<size_t>(i)]);
  EXPECT_EQ(host.Normalized(kBoost), 0.0) << "resizing edits no parameter";

  // A double click on the handle: the layout size at 1.0.
  const float hx = static_cast<float>(host.Window().GetViewWidth()) - 5.f;
  // Five screen points in from the corner of the enlarged view, which is inside the 20 point
  // handle.
  const float hy = static_cast<float>(host.Window().GetViewHeight()) - 5.f;
  // The full sequence of a double click: a normal press and release first, then the double click
  // and its own release.
  host.Window().MouseDown(hx, hy, 0);
  host.Window().MouseUp(hx, hy, 0);
  host.Window().MouseDblClick(hx, hy, 0);
  host.Window().MouseUp(hx, hy, 0);
  EXPECT_EQ(host.G().GetDrawScale(), 1.f);
  EXPECT_EQ(host.G().Width(), 1043);
  EXPECT_EQ(host.G().Height(), 243);
  ASSERT_FALSE(host.View().viewSizes.empty());
  // The host view has to be told the new size as well, and its last entry is the layout width at
  // scale 1.
  EXPECT_EQ(host.View().viewSizes.back().horz, 1043.f);
}

TEST_F(EditorPanel, ResizerIsTestedBeforeTheControls)
{
  // A switch under the handle would take the press if the resizer did not.
  IControl* extra =
    host.G().AttachControl(new IBSwitchControl(1000.f, 200.f, host.G().LoadBitmap("BUTTON.png", 2), kPad));
  EXPECT_EQ(host.G().GetMouseControl(1035.f, 235.f), host.G().GetCornerResizer());
  // The handle begins at x = 1023, so at 1010 only the added switch is hit.
  EXPECT_EQ(host.G().GetMouseControl(1010.f, 210.f), extra);
}

TEST_F(EditorPanel, PeersOfAParameterFollowAnEdit)
{
  // A second knob on the BOOST parameter. It follows within the edit itself, as the clock is not
  // advanced before the check.
  IControl* peer =
    host.G().AttachControl(new IBKnobControl(600.f, 150.f, host.G().LoadBitmap("BKNOB.png", 61), kBoost));
  auto [x, y] = Centre(host, 0);
  host.Drag(x, y, 0.f, -60.f);
  EXPECT_DOUBLE_EQ(peer->GetValue(), 0.25);
  EXPECT_EQ(host.Bubble().GetCaller(), host.Control(0)) << "only the edited control runs its action";
}

TEST_F(EditorPanel, ANewScreenScaleTakesTheFilmStripsAgain)
{
  auto* knob = dynamic_cast<IBKnobControl*>(host.Control(0));
  EXPECT_EQ(knob->GetBitmap().GetScale(), 1);
  // Changes the pixels per point, not the layout. The images are taken again at twice the
  // resolution, the bounds stay, and the pixel width becomes 1043 * 2 = 2086.
  host.G().SetScreenScale(2.f);
  EXPECT_EQ(knob->GetBitmap().GetScale(), 2);
  EXPECT_EQ(dynamic_cast<IBitmapControl*>(host.G().GetControl(0))->GetBitmap().GetScale(), 2);
  EXPECT_EQ(knob->GetRECT(), IRECT(132, 62, 192, 122));
  EXPECT_EQ(host.G().PixelWidth(), 2086);
}

// --- opening and closing ---------------------------------------------------------------------

TEST_F(EditorPanel, OpenCloseOpenBuildsOnePanel)
{
  host.Click(698.f, 77.f); // HPF on
  host.Drag(162.f, 92.f, 0.f, -60.f);
  host.Close();
  EXPECT_EQ(host.Plug().GetUI(), nullptr);
  // Set while no panel exists. The instance keeps the parameters, and the reopened controls must
  // show them at once, without waiting for the idle timer.
  host.Instance().SetNormalized(kMode, 1.0);
  host.Open();
  IGraphics& g = host.G();
  EXPECT_EQ(g.NControls(), 10);
  EXPECT_EQ(g.NBubbleControls(), 1);
  EXPECT_NE(g.GetCornerResizer(), nullptr);
  EXPECT_EQ(host.Control(3)->GetValue(), 1.0);
  EXPECT_NEAR(host.Control(0)->GetValue(), 0.25, 1e-9);
  EXPECT_EQ(host.Control(2)->GetValue(), 1.0);
  EXPECT_FALSE(host.Bubble().IsShowing());
  // Knobs and switches are not IBitmapControl, so the cast counts backgrounds only and a layout
  // attached twice would show up as 2.
  int backgrounds = 0;
  for (int i = 0; i < g.NControls(); ++i)
    backgrounds += dynamic_cast<IBitmapControl*>(g.GetControl(i)) != nullptr;
  EXPECT_EQ(backgrounds, 1);
}

// --- missing resources ------------------------------------------------------------------------

TEST(EditorMissingResources, MissingImageLeavesThatControlOut)
{
  MusicFolder music;
  // The names listed are the images to leave out.
  music.AddArt({"OS.png", "BG.png"});
  EditorHost host;
  host.Open();
  // A control without its image is still attached, hidden and with no width. That keeps the count
  // at ten and the positions of the others unchanged.
  ASSERT_EQ(host.G().NControls(), 10);
  IControl* os = host.Control(8);
  EXPECT_TRUE(os->IsHidden());
  EXPECT_EQ(os->GetRECT().W(), 0.f);
  EXPECT_TRUE(host.G().GetControl(0)->IsHidden()) << "no background either";
  // A point inside the place the oversampling switch normally has, from (265, 12) to (365, 36).
  host.Click(300.f, 24.f);
  EXPECT_EQ(host.Value(kOversampling), 0.0);
  host.Click(698.f, 77.f);
  EXPECT_EQ(host.Value(kHPF), 1.0) << "the other controls work";
  TempDir out;
  std::string error;
  // Drawing must also cope with the absent images, and a snapshot runs the whole panel through it.
  EXPECT_TRUE(host.G().WriteSnapshot((out.Path() / "p.png").c_str(), error)) << error;
}

TEST(EditorMissingResources, NothingFoundStillOpensAnEmptyPanel)
{
  // AddArt is not called, so neither images nor the font are found.
  MusicFolder music;
  EditorHost host;
  host.Open();
  EXPECT_EQ(host.G().NControls(), 10);
  EXPECT_FALSE(host.G().HasFont("Roboto-Regular"));
  for (int i = 0; i < 9; ++i)
    EXPECT_TRUE(host.Control(i)->IsHidden());
  // The usual centre of the BOOST knob. With its control hidden, neither click nor wheel may reach
  // the parameter.
  host.Click(162.f, 92.f);
  host.Wheel(162.f, 92.f, 1.f);
  EXPECT_EQ(host.Normalized(kBoost), 0.0);
}

} // namespace
} // namespace edtest
