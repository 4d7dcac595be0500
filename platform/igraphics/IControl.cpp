/*
 * Moves a control's value between the mouse, the linked parameter and the screen. The mouse
 * handlers of knobs and switches store a raw value with SetValue and then call SetDirty(true),
 * which limits it and passes it on; a value from the delegate goes through SetDirty(false), which
 * only limits it and marks the control for redrawing. The film-strip classes turn the value into a
 * frame number at drawing time. SetAttachment supplies the context and the delegate, and steps
 * that need either one are skipped while it is null.
 */
#include "igraphics/IControl.h"

#include "igraphics/IGraphics.h"
#include "iplug/IPlugEditorDelegate.h"
#include "iplug/IPlugParameter.h"

namespace iplug {
namespace igraphics {

// --- IControl ---------------------------------------------------------------

IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction actionFunc)
  : mRECT(bounds), mTargetRECT(bounds), mParamIdx(paramIdx), mActionFunc(std::move(actionFunc))
{
}

void IControl::SetAttachment(IGraphics* graphics, IEditorDelegate* delegate, int tag, const char* group)
{
  mGraphics = graphics;
  mDelegate = delegate;
  mTag = tag;
  // A null group becomes an empty string, because a std::string cannot be assigned from a null
  // pointer.
  mGroup = group ? group : "";
}

const IParam* IControl::GetParam(int valIdx) const
{
  const int idx = GetParamIdx(valIdx);
  // GetParamIdx gives -1 for a valIdx other than 0, so those end here with null too.
  if (idx < 0 || !mDelegate || idx >= mDelegate->NParams())
    return nullptr;
  return mDelegate->GetParam(idx);
}

void IControl::OnMouseOver(float, float, const IMouseMod&)
{
  // Only the first call after entering marks a redraw; further moves inside the control cost
  // nothing.
  if (!mMouseIsOver)
  {
    mMouseIsOver = true;
    SetDirty(false);
  }
}

void IControl::OnMouseOut()
{
  if (mMouseIsOver)
  {
    mMouseIsOver = false;
    SetDirty(false);
  }
}

void IControl::SetValueFromDelegate(double value, int)
{
  if (mValue != value)
  {
    mValue = value;
    SetDirty(false);
  }
}

void IControl::SetValueFromUserInput(double value, int)
{
  // An unchanged value stops here, so nothing is sent and no action runs.
  if (mValue != value)
  {
    mValue = value;
    SetDirty(true);
  }
}

void IControl::SetDirty(bool triggerAction, int valIdx)
{
  // The limit applies without an action too, so callers may leave mValue slightly out of range
  // until this point.
  mValue = std::clamp(mValue, 0.0, 1.0);
  mDirty = true;
  if (!triggerAction)
    return;
  // An unlinked control (-1) sends nothing, but its peers and its action function still follow.
  if (mParamIdx >= 0 && mDelegate)
    mDelegate->SendParameterValueFromUI(mParamIdx, mValue);
  if (mGraphics)
    mGraphics->UpdatePeers(this, valIdx);
  if (mActionFunc)
    mActionFunc(this);
}

// --- film strips ------------------------------------------------------------

int IBitmapBase::FrameForValue(int nFrames, double value)
{
  // This also keeps the clamp below valid: with no frames its upper bound would lie under its
  // lower one.
  if (nFrames <= 1)
    return 1;
  // Adding 0.5 before the cast rounds to the nearest frame: 5 frames at 0.6 give int(2.4 + 0.5) =
  // 2, so frame 3.
  const int frame = 1 + static_cast<int>((nFrames - 1) * value + 0.5);
  return std::clamp(frame, 1, nFrames);
}

void IBitmapBase::DrawFrame(IGraphics& g, const IRECT& bounds, double value)
{
  if (!mBitmap.IsValid())
    return;
  const int frame = FrameForValue(mBitmap.N(), value);
  g.DrawBitmapFrame(mBitmap, bounds, frame);
}

void IBitmapBase::RescaleBitmap(IGraphics& g)
{
  if (mBitmap.IsValid())
    mBitmap = g.GetScaledBitmap(mBitmap);
}

// A film strip's control covers one frame at its position; a strip that was
// not found gives empty bounds there, so the control draws nothing and no
// press reaches it.
static IRECT FrameBounds(float x, float y, const IBitmap& bitmap)
{
  return IRECT(x, y, x + static_cast<float>(bitmap.FrameWidth()), y + static_cast<float>(bitmap.FrameHeight()));
}

IBitmapControl::IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx)
  : IControl(FrameBounds(x, y, bitmap), paramIdx), IBitmapBase(bitmap)
{
  if (!bitmap.IsValid())
    mHide = true;
}

void IBitmapControl::OnRescale()
{
  if (mGraphics)
    RescaleBitmap(*mGraphics);
}

void IBackgroundControl::Draw(IGraphics& g)
{
  g.DrawBitmapCovering(mBitmap, mRECT, g.GetViewBounds());
}

// --- knobs ------------------------------------------------------------------

IKnobControlBase::IKnobControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing)
  : IControl(bounds, paramIdx), mDirection(direction), mGearing(gearing)
{
}

double IKnobControlBase::ValueForDrag(double dragValue) const
{
  const IParam* param = GetParam();
  if (param && param->GetStepped())
    return param->ToNormalized(param->FromNormalized(dragValue));
  return dragValue;
}

void IKnobControlBase::OnMouseDown(float, float, const IMouseMod&)
{
  mMouseDown = true;
  // Each drag starts from the current value, which may have changed since the last one.
  mDragValue = GetValue();
  if (mGraphics)
    mGraphics->HideMouseCursor(true);
}

void IKnobControlBase::OnMouseUp(float, float, const IMouseMod&)
{
  mMouseDown = false;
  if (mGraphics)
    mGraphics->HideMouseCursor(false);
  // Only a redraw: the drag steps have already sent their values.
  SetDirty(false);
}

void IKnobControlBase::OnMouseDrag(float, float, float dX, float dY, const IMouseMod& mod)
{
  double gearing = mGearing;
  if (mod.S || mod.Ctrl)
    gearing *= 10.0;
  // Upward movement has a negative dY, hence the sign. With a height of 50 and gearing 4, moving
  // up 10 points adds 10 / 50 / 4 = 0.05, or 0.005 with Shift or Control.
  if (mDirection == EDirection::Vertical)
    mDragValue += static_cast<double>(-dY) / static_cast<double>(mRECT.H()) / gearing;
  else
    mDragValue += static_cast<double>(dX) / static_cast<double>(mRECT.W()) / gearing;
  mDragValue = std::clamp(mDragValue, 0.0, 1.0);
  // mDragValue itself stays unsnapped, so movements too small to reach the next step add up
  // instead of being lost.
  SetValue(ValueForDrag(mDragValue));
  SetDirty(true);
}

void IKnobControlBase::OnMouseWheel(float, float, const IMouseMod& mod, float d)
{
  const IParam* param = GetParam();
  if (param && param->GetStepped())
  {
    // Without this return a zero delta would fall into the downward branch below.
    if (d == 0.f)
      return;
    const double real = param->FromNormalized(GetValue());
    // One step for each event, however large d is, taken in the parameter's real units and then
    // converted back.
    const double next = d > 0.f ? real + param->GetStep() : real - param->GetStep();
    SetValue(param->ToNormalized(next));
  }
  else
  {
    const double gearing = (mod.S || mod.Ctrl) ? 0.001 : 0.01;
    SetValue(std::clamp(GetValue() + gearing * static_cast<double>(d), 0.0, 1.0));
  }
  SetDirty(true);
}

IBKnobControl::IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx, EDirection direction,
                             double gearing)
  : IKnobControlBase(FrameBounds(x, y, bitmap), paramIdx, direction, gearing), IBitmapBase(bitmap)
{
  if (!bitmap.IsValid())
    mHide = true;
}

void IBKnobControl::OnRescale()
{
  if (mGraphics)
    RescaleBitmap(*mGraphics);
}

// --- switches ---------------------------------------------------------------

IBSwitchControl::IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx)
  : IControl(FrameBounds(x, y, bitmap), paramIdx), IBitmapBase(bitmap)
{
  if (!bitmap.IsValid())
    mHide = true;
}

void IBSwitchControl::OnMouseDown(float, float, const IMouseMod&)
{
  const int n = mBitmap.N();
  // Each frame is 1 / (n - 1) apart: 3 frames go 0, 0.5, 1, and then 1.5 wraps to 0. The margin in
  // the test below keeps a sum that rounding left just above 1 from wrapping before the last frame
  // shows.
  double value = GetValue() + (n > 1 ? 1.0 / static_cast<double>(n - 1) : 1.0);
  if (value > 1.001)
    value = 0.0;
  SetValue(value);
  SetDirty(true);
}

void IBSwitchControl::OnRescale()
{
  if (mGraphics)
    RescaleBitmap(*mGraphics);
}

} // namespace igraphics
} // namespace iplug
