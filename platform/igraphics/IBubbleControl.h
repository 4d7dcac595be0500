#pragma once
// IBubbleControl: the value bubble that shows a control's value next to it
// while the user edits it. It is kept outside the control list, takes no
// mouse input, fades in and out and stays while its control is held.

#include "igraphics/IControl.h"

namespace iplug {
namespace igraphics {

class IBubbleControl : public IControl
{
public:
  enum class EState
  {
    Hidden,
    FadingIn,
    Showing,
    FadingOut
  };

  enum EPointerSide
  {
    kPointerBottom = 0, // the bubble is above its anchor
    kPointerTop,        // below its control
    kPointerLeft,       // right of its anchor
    kPointerRight       // left of its control
  };

  static constexpr float kArrowSize = 10.f; // length of the pointer
  static constexpr float kPadding = 10.f;   // content inset from the outer bounds
  static constexpr float kRoundness = 5.f;
  static constexpr float kOutlineWidth = 2.f;
  static constexpr float kShadowOffset = 2.f;
  static constexpr float kShadowBlur = 10.f;

  explicit IBubbleControl(const IText& text = DEFAULT_TEXT, const IColor& fillColor = COLOR_WHITE,
                          const IColor& strokeColor = COLOR_BLACK, float roundness = kRoundness);

  // Places the bubble at the anchor and shows the text (see the .cpp).
  void ShowBubble(IControl* caller, float x, float y, const char* text, EDirection direction,
                  const IRECT& minimumContentBounds);

  // Advances the fades and the hold checks to the time now (ms).
  void Update(double nowMs);
  void Draw(IGraphics& g) override;

  EState GetState() const { return mState; }
  bool IsShowing() const { return mState != EState::Hidden; }
  float GetOpacity() const { return mOpacity; }
  const char* GetText() const { return mStr.Get(); }
  IControl* GetCaller() const { return mCaller; }
  EDirection GetDirection() const { return mDirection; }
  // The area the content (the text) is laid out in.
  const IRECT& GetContentBounds() const { return mContentBounds; }
  // The body (outer bounds less the pointer's strip) and the pointer.
  const IRECT& GetBodyBounds() const { return mBodyBounds; }
  int GetPointerSide() const { return mPointerSide; }
  float GetTipX() const { return mTipX; }
  float GetTipY() const { return mTipY; }
  const IText& GetTextStyle() const { return mText; }
  const IColor& GetFillColor() const { return mFillColor; }
  const IColor& GetStrokeColor() const { return mStrokeColor; }
  float GetRoundness() const { return mRoundness; }

private:
  IText mText;
  IColor mFillColor;
  IColor mStrokeColor;
  float mRoundness;

  WDL_String mStr;
  IControl* mCaller = nullptr;
  EDirection mDirection = EDirection::Vertical;
  IRECT mContentBounds;
  IRECT mBodyBounds;
  int mPointerSide = kPointerBottom;
  float mTipX = 0.f, mTipY = 0.f;

  EState mState = EState::Hidden;
  float mOpacity = 0.f;
  double mFadeStartMs = 0.0;
  double mNextCheckMs = 0.0;
};

} // namespace igraphics
} // namespace iplug

namespace iplug {
namespace igraphics {

// The toolkit's bubble action functions: the value of the control's
// parameter above the control (vertical) or right of it (horizontal), with a
// content area of at least 50 x 30 points.
void ShowBubbleVerticalActionFunc(IControl* pCaller);
void ShowBubbleHorizontalActionFunc(IControl* pCaller);

} // namespace igraphics
} // namespace iplug
