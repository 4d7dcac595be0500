/*
 * Places, times and draws the bubble that shows a control's value. The action functions at the end
 * format the parameter's value, choose an anchor on the control and go through IGraphics; the
 * member ShowBubble then lays the bubble out and starts the fade. Update has to be called with the
 * current time to move it through fading in, showing, fading out and hidden, and Draw uses the
 * bounds and opacity those two leave behind. Times are in milliseconds on the clock of
 * IGraphics::GetTimeMs.
 */
#include "igraphics/IBubbleControl.h"

#include "igraphics/IGraphics.h"

namespace iplug {
namespace igraphics {

IBubbleControl::IBubbleControl(const IText& text, const IColor& fillColor, const IColor& strokeColor, float roundness)
  : IControl(IRECT()), mText(text), mFillColor(fillColor), mStrokeColor(strokeColor), mRoundness(roundness)
{
  mIgnoreMouse = true;
  // The bubble starts hidden, so there is nothing to draw yet.
  mDirty = false;
}

void IBubbleControl::ShowBubble(IControl* caller, float x, float y, const char* text, EDirection direction,
                                const IRECT& minimumContentBounds)
{
  IGraphics* g = GetUI();
  mCaller = caller;
  mDirection = direction;
  mStr.Set(text ? text : "");

  // The content is the measured text, at least as wide and as high as the
  // minimum bounds; its left and top stay.
  IRECT content = g ? g->MeasureText(mText, mStr.Get()) : IRECT();
  content = IRECT(0.f, 0.f, content.W(), content.H());
  if (content.W() < minimumContentBounds.W())
    content.R = content.L + minimumContentBounds.W();
  if (content.H() < minimumContentBounds.H())
    content.B = content.T + minimumContentBounds.H();

  // The padding is added on both sides: a content of 50 x 30 gives outer bounds of 70 x 50.
  const float w = content.W() + 2.f * kPadding;
  const float h = content.H() + 2.f * kPadding;
  const IRECT area = g ? g->GetBounds() : IRECT();
  const IRECT callerBounds = caller ? caller->GetRECT() : IRECT();
  IRECT outer;
  if (direction == EDirection::Vertical)
  {
    // Centred on x with its bottom at y; below the control if it would
    // leave the top of the editor.
    outer = IRECT(x - 0.5f * w, y - h, x + 0.5f * w, y);
    mPointerSide = kPointerBottom;
    mTipX = x;
    mTipY = y;
    if (outer.T < area.T)
    {
      // With y at the control's top this puts the bubble's top at the control's bottom. For a
      // control at 20 that is 40 high and h = 50, the top moves from -30 by 90 to 60.
      outer = outer.GetTranslated(0.f, callerBounds.H() + h);
      mPointerSide = kPointerTop;
      mTipY = outer.T;
    }
  }
  else
  {
    // Left edge at x, centred on y; left of the control if it would pass the
    // right edge of the editor less the margin.
    outer = IRECT(x, y - 0.5f * h, x + w, y + 0.5f * h);
    mPointerSide = kPointerLeft;
    mTipX = x;
    mTipY = y;
    if (outer.R > area.R - kPadding)
    {
      // Moves the right edge exactly onto the control's left edge.
      outer = outer.GetTranslated(callerBounds.L - outer.R, 0.f);
      mPointerSide = kPointerRight;
      mTipX = outer.R;
    }
  }
  mContentBounds = outer.GetPadded(-kPadding);
  mBodyBounds = outer;
  // The pointer's strip is cut from the side that faces the control, so a bubble 50 high above its
  // control has a body 40 high.
  switch (mPointerSide)
  {
    case kPointerBottom: mBodyBounds.B -= kArrowSize; break;
    case kPointerTop: mBodyBounds.T += kArrowSize; break;
    case kPointerLeft: mBodyBounds.L += kArrowSize; break;
    default: mBodyBounds.R -= kArrowSize; break;
  }
  SetTargetAndDrawRECTs(outer);

  // A hidden bubble starts to fade in; one that shows or fades out keeps
  // its timing.
  if (mState == EState::Hidden)
  {
    mState = EState::FadingIn;
    mFadeStartMs = g ? g->GetTimeMs() : 0.0;
    mOpacity = 0.f;
  }
  SetDirty(false);
}

void IBubbleControl::Update(double nowMs)
{
  const EState before = mState;
  const float opacityBefore = mOpacity;
  const IGraphics* g = GetUI();
  // Repeats until no state changes, so one late call can pass through several states.
  for (;;)
  {
    if (mState == EState::FadingIn)
    {
      const double t = nowMs - mFadeStartMs;
      if (t >= DEFAULT_ANIMATION_DURATION)
      {
        mState = EState::Showing;
        mOpacity = BUBBLE_MAX_OPACITY;
        // Counted from the scheduled end of the fade, not from now, so a late call does not
        // lengthen the display.
        mNextCheckMs = mFadeStartMs + DEFAULT_ANIMATION_DURATION + BUBBLE_MIN_SHOW_MS;
        continue;
      }
      mOpacity = BUBBLE_MAX_OPACITY * static_cast<float>(std::max(0.0, t) / DEFAULT_ANIMATION_DURATION);
    }
    else if (mState == EState::Showing)
    {
      if (nowMs >= mNextCheckMs)
      {
        // While the control is held the check moves on in fixed steps until it lies after nowMs;
        // the loop relies on that step being positive.
        if (g && g->IsHeld(mCaller))
          mNextCheckMs += BUBBLE_HOLD_CHECK_MS;
        else
        {
          mState = EState::FadingOut;
          // The fade starts at the time the check was due, so a late call begins part of the way
          // through it.
          mFadeStartMs = mNextCheckMs;
        }
        continue;
      }
    }
    else if (mState == EState::FadingOut)
    {
      const double t = nowMs - mFadeStartMs;
      if (t >= DEFAULT_ANIMATION_DURATION)
      {
        mState = EState::Hidden;
        mOpacity = 0.f;
        // Dropped once hidden, so the bubble keeps no pointer to a control it no longer serves.
        mCaller = nullptr;
      }
      else
        mOpacity = BUBBLE_MAX_OPACITY * static_cast<float>(1.0 - t / DEFAULT_ANIMATION_DURATION);
    }
    break;
  }
  // Marks the bubble for redraw only when something visible may have changed, so a steady one
  // costs no drawing.
  if (mState != before || mOpacity != opacityBefore)
    SetDirty(false);
}

void IBubbleControl::Draw(IGraphics& g)
{
  if (mState == EState::Hidden || mOpacity <= 0.f)
    return;
  g.DrawBubble(*this, mBodyBounds, mPointerSide, mTipX, mTipY, mOpacity);
  // Drawn after the body so that it lies on top; an empty text leaves just the bubble.
  if (mStr.GetLength() > 0)
    g.DrawText(mText, mStr.Get(), mBodyBounds, mOpacity);
}

} // namespace igraphics
} // namespace iplug

#include "iplug/IPlugParameter.h"

namespace iplug {
namespace igraphics {

namespace {

// Reads the control's parameter 0 and does nothing without a parameter or a UI. The caller must
// not be null.
void ShowBubble(IControl* caller, bool vertical, const IRECT& minimumContentBounds)
{
  const IParam* param = caller->GetParam(0);
  IGraphics* g = caller->GetUI();
  if (!param || !g)
    return;
  const IRECT bounds = caller->GetRECT();
  WDL_String display;
  param->GetDisplayWithLabel(display, true);
  // The vertical anchor is the middle of the top edge, the horizontal one the middle of the right
  // edge. A control from 100 to 140 across gives x = 120 or x = 140.
  if (vertical)
    g->ShowBubbleControl(caller, (bounds.L + bounds.R) * 0.5f, bounds.T, display.Get(), EDirection::Vertical,
                         minimumContentBounds);
  else
    g->ShowBubbleControl(caller, bounds.R, (bounds.T + bounds.B) * 0.5f, display.Get(), EDirection::Horizontal,
                         minimumContentBounds);
}

} // namespace

void ShowBubbleVerticalActionFunc(IControl* pCaller)
{
  ShowBubble(pCaller, true, IRECT(0.f, 0.f, 50.f, 30.f));
}

void ShowBubbleHorizontalActionFunc(IControl* pCaller)
{
  ShowBubble(pCaller, false, IRECT(0.f, 0.f, 50.f, 30.f));
}

} // namespace igraphics
} // namespace iplug
