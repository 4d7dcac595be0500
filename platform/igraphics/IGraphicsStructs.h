#pragma once
// Plain value types of the editor toolkit: rectangles, colours, text styles,
// bitmaps, mouse modifiers and the named constants the toolkit ships with.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace iplug {
namespace igraphics {

class IControl;

// A control's edit callback, run after the edit went to the plug-in.
using IActionFunction = std::function<void(IControl*)>;

enum class EDirection : int
{
  Vertical = 0,
  Horizontal = 1
};

enum class EUIResizerMode : int
{
  Scale = 0,
  Size = 1
};

enum class EAlign : int
{
  Near = 0,
  Center,
  Far
};

enum class EVAlign : int
{
  Top = 0,
  Middle,
  Bottom
};

enum class ECursor : int
{
  ARROW = 0,
  SIZENWSE,
  HAND
};

// left, top, right, bottom in editor points (y grows downward).
struct IRECT
{
  float L = 0.f, T = 0.f, R = 0.f, B = 0.f;

  IRECT() = default;
  IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}
  static IRECT MakeXYWH(float l, float t, float w, float h) { return IRECT(l, t, l + w, t + h); }

  float W() const { return R - L; }
  float H() const { return B - T; }
  float MW() const { return 0.5f * (L + R); }
  float MH() const { return 0.5f * (T + B); }
  bool Empty() const { return L == 0.f && T == 0.f && R == 0.f && B == 0.f; }
  bool Contains(float x, float y) const { return x >= L && x < R && y >= T && y < B; }
  bool Intersects(const IRECT& o) const { return L < o.R && o.L < R && T < o.B && o.T < B; }
  IRECT Union(const IRECT& o) const
  {
    if (Empty())
      return o;
    if (o.Empty())
      return *this;
    return IRECT(std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B));
  }
  IRECT GetPadded(float p) const { return IRECT(L - p, T - p, R + p, B + p); }
  IRECT GetTranslated(float x, float y) const { return IRECT(L + x, T + y, R + x, B + y); }
  bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
  bool operator!=(const IRECT& o) const { return !(*this == o); }
};

// alpha, red, green, blue; 0 to 255 each.
struct IColor
{
  int A = 255, R = 0, G = 0, B = 0;
  constexpr IColor() = default;
  constexpr IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
  bool operator==(const IColor& o) const { return A == o.A && R == o.R && G == o.G && B == o.B; }
  bool operator!=(const IColor& o) const { return !(*this == o); }
};

// A text style: the font by name, its size in points, colours and alignment.
struct IText
{
  IText() = default;
  IText(float size, const IColor& color, const char* font, EAlign align, EVAlign valign, float angle,
        const IColor& textEntryBG, const IColor& textEntryFG)
    : mSize(size), mFGColor(color), mTextEntryBGColor(textEntryBG), mTextEntryFGColor(textEntryFG), mAngle(angle),
      mAlign(align), mVAlign(valign), mFont(font ? font : "")
  {
  }

  float mSize = 14.f;
  IColor mFGColor;
  IColor mTextEntryBGColor;
  IColor mTextEntryFGColor;
  float mAngle = 0.f;
  EAlign mAlign = EAlign::Center;
  EVAlign mVAlign = EVAlign::Middle;
  std::string mFont;
};

// Modifier keys and buttons of a mouse event. C is Command (the platform's
// menu key), Ctrl is Control.
struct IMouseMod
{
  bool L = false, R = false, S = false, C = false, A = false, Ctrl = false;
};

// Decoded pixels of one image file (RGBA, 8 bits each, rows top first) and
// the drawing layer's handle for them.
struct APIBitmap
{
  int mWidthPx = 0;
  int mHeightPx = 0;
  int mScale = 1; // the scale of the file it came from
  std::vector<uint8_t> mPixels;
  std::string mPath;
  int mImageHandle = 0; // the drawing layer's image, 0 until uploaded
};

// An image as controls use it: the decoded pixels, the size in points, the
// number of frames and how they are arranged, and the file name.
class IBitmap
{
public:
  IBitmap() = default;
  IBitmap(std::shared_ptr<APIBitmap> api, int nFrames, bool framesAreHorizontal, const char* name)
    : mAPIBitmap(std::move(api)), mN(nFrames), mFramesAreHorizontal(framesAreHorizontal), mName(name ? name : "")
  {
    if (mAPIBitmap)
    {
      mW = mAPIBitmap->mWidthPx / mAPIBitmap->mScale;
      mH = mAPIBitmap->mHeightPx / mAPIBitmap->mScale;
    }
    else
      mN = 0;
  }

  bool IsValid() const { return mAPIBitmap != nullptr; }
  APIBitmap* GetAPIBitmap() const { return mAPIBitmap.get(); }
  int W() const { return mW; }
  int H() const { return mH; }
  int N() const { return mN; }
  bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }
  const char* GetResourceName() const { return mName.c_str(); }
  int GetScale() const { return mAPIBitmap ? mAPIBitmap->mScale : 0; }
  // Size of one frame in points (integer division).
  int FrameWidth() const { return (mN > 1 && mFramesAreHorizontal) ? mW / mN : mW; }
  int FrameHeight() const { return (mN > 1 && !mFramesAreHorizontal) ? mH / mN : mH; }

private:
  std::shared_ptr<APIBitmap> mAPIBitmap;
  int mW = 0;
  int mH = 0;
  int mN = 0;
  bool mFramesAreHorizontal = false;
  std::string mName;
};

// The toolkit's named colours and default text style.
extern const IColor COLOR_TRANSPARENT;
extern const IColor COLOR_TRANSLUCENT;
extern const IColor COLOR_BLACK;
extern const IColor COLOR_WHITE;
extern const IColor COLOR_GRAY;
extern const IText DEFAULT_TEXT;

// The bubble's own timing and look.
inline constexpr int DEFAULT_ANIMATION_DURATION = 200; // ms, each fade
inline constexpr int BUBBLE_MIN_SHOW_MS = 1000;        // ms shown at least
inline constexpr int BUBBLE_HOLD_CHECK_MS = 200;       // ms between checks while held
inline constexpr float BUBBLE_MAX_OPACITY = 0.95f;

} // namespace igraphics
} // namespace iplug
