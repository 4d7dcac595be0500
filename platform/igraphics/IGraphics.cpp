/*
 * Keeps the panel's controls in drawing order and turns pointer input, size changes and frame
 * ticks into calls on them. A press goes through GetMouseControl to one control, which stays
 * captured until the release and gets the drags wherever the pointer is. Changes leave dirty
 * marks, and OnFrameTimer joins the marked rectangles, passes the area to PlatformRedraw and
 * clears the marks. Images go through a cache keyed by name and scale, so a change of screen
 * density can reuse what was decoded before.
 */
#include "igraphics/IGraphics.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <strings.h>

#include "igraphics/IGEditorDelegate.h"
#include "igraphics/IGraphicsImageDecode.h"
#include "igraphics/IGraphicsPaths.h"
#include "iplug/IPlugParameter.h"

namespace iplug {
namespace igraphics {

// Alpha is the first argument, so COLOR_TRANSLUCENT is black at 10 of 255, about 4 percent opaque.
const IColor COLOR_TRANSPARENT(0, 0, 0, 0);
const IColor COLOR_TRANSLUCENT(10, 0, 0, 0);
const IColor COLOR_BLACK(255, 0, 0, 0);
const IColor COLOR_WHITE(255, 255, 255, 255);
const IColor COLOR_GRAY(255, 127, 127, 127);
// Has to stay below the colours: objects in one source file are initialised from top to bottom,
// and this one reads COLOR_BLACK and COLOR_WHITE.
const IText DEFAULT_TEXT(14.f, COLOR_BLACK, "Roboto-Regular", EAlign::Center, EVAlign::Middle, 0.f, COLOR_WHITE,
                         COLOR_BLACK);

namespace {

// The left button has no bit of its own; a plain left press gives AAX_eModifiers_None.
uint32_t AAXModifiers(const IMouseMod& mod)
{
  uint32_t bits = AAX_eModifiers_None;
  if (mod.S)
    bits |= AAX_eModifiers_Shift;
  if (mod.Ctrl)
    bits |= AAX_eModifiers_Control;
  if (mod.A)
    bits |= AAX_eModifiers_Option;
  if (mod.C)
    bits |= AAX_eModifiers_Command;
  if (mod.R)
    bits |= AAX_eModifiers_SecondaryButton;
  return bits;
}

} // namespace

// The scale limits follow from the starting scale: 1 allows 0.5 to 2, and 1.5 allows 0.75 to 3.
IGraphics::IGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
  : mDelegate(dlg), mWidth(w), mHeight(h), mFPS(fps), mDrawScale(scale), mMinScale(scale / 2.f), mMaxScale(scale * 2.f)
{
}

IGraphics::~IGraphics() = default;

// Rounds to the nearest whole point, halves away from zero: 101 points at a draw scale of 0.5 are
// 50.5 and become 51.
int IGraphics::WindowWidth() const
{
  return static_cast<int>(std::lround(mWidth * mDrawScale));
}
int IGraphics::WindowHeight() const
{
  return static_cast<int>(std::lround(mHeight * mDrawScale));
}
// Rounds once, from the full product. Multiplying WindowWidth() would round twice: 101 at draw
// scale 0.5 and screen scale 2 is 101 pixels, not 51 * 2 = 102.
int IGraphics::PixelWidth() const
{
  return static_cast<int>(std::lround(mWidth * mDrawScale * mScreenScale));
}
int IGraphics::PixelHeight() const
{
  return static_cast<int>(std::lround(mHeight * mDrawScale * mScreenScale));
}

IRECT IGraphics::GetViewBounds() const
{
  const float pixelsPerPoint = mDrawScale * mScreenScale;
  // Turns the rounded pixel size back into editor points. A width of 101 at 0.75 is 75.75, rounded
  // to 76 pixels, and 76 / 0.75 is about 101.33. Where rounding went down, as from 126.25 to 126
  // at 1.25, the quotient 100.8 would fall short, so the panel's own width is used.
  const float w = std::max(static_cast<float>(mWidth), static_cast<float>(PixelWidth()) / pixelsPerPoint);
  const float h = std::max(static_cast<float>(mHeight), static_cast<float>(PixelHeight()) / pixelsPerPoint);
  return IRECT(0.f, 0.f, w, h);
}

// AAX_Point takes the vertical size first, hence height before width.
AAX_Point IGraphics::GetViewSizeForHost() const
{
  return AAX_Point(static_cast<float>(WindowHeight()), static_cast<float>(WindowWidth()));
}

void IGraphics::Resize(int w, int h, float scale, bool needsPlatformResize)
{
  w = std::clamp(w, mDelegate.GetMinWidth(), mDelegate.GetMaxWidth());
  h = std::clamp(h, mDelegate.GetMinHeight(), mDelegate.GetMaxHeight());
  scale = std::clamp(scale, mMinScale, mMaxScale);
  // Compares the clamped values, so a drag beyond a limit causes no callbacks once the limit is
  // reached.
  if (w == mWidth && h == mHeight && scale == mDrawScale)
    return;
  const bool sizeChanged = (w != mWidth || h != mHeight);
  mWidth = w;
  mHeight = h;
  mDrawScale = scale;
  // The new size and scale are stored before anyone is told, so the delegate, the resizer and the
  // controls read the new values if they ask this context.
  mDelegate.OnUIResized(*this);
  if (mCornerResizer)
    mCornerResizer->UpdateBounds();
  for (auto& control : mControls)
    control->OnResize();
  // The flag is inverted because PlatformResize takes whether the parent already has the new size,
  // which is so when the caller does not ask for a host resize.
  PlatformResize(!needsPlatformResize);
  if (needsPlatformResize)
  {
    if (AAX_IViewContainer* container = GetViewContainer())
    {
      // A virtual call, so a platform whose window system counts pixels can answer in pixels.
      AAX_Point size = GetViewSizeForHost();
      container->SetViewSize(size);
    }
  }
  // A change of scale alone keeps the layout, since controls are placed in editor points and those
  // do not depend on the scale.
  if (sizeChanged && mLayoutOnResize)
    mDelegate.LayoutUI(this);
  SetAllControlsDirty();
}

void IGraphics::SetScreenScale(float scale)
{
  if (scale <= 0.f || scale == mScreenScale)
    return;
  // Stored before the OnRescale calls, so a control that calls GetScaledBitmap from there gets the
  // image for the new density.
  mScreenScale = scale;
  for (auto& control : mControls)
    control->OnRescale();
  if (mCornerResizer)
    mCornerResizer->OnRescale();
  PlatformResize(false);
  SetAllControlsDirty();
}

// --- images and fonts ---------------------------------------------------------

std::shared_ptr<APIBitmap> IGraphics::SearchImage(const std::string& name, const std::string& ext, int targetScale)
{
  // The target first, then 3 (unless that is the target), then downward,
  // leaving out the target: 1 -> 1,3,2; 2 -> 2,3,1; 3 -> 3,2,1.
  std::vector<int> order{targetScale};
  // A target above 3 falls back through all the smaller scales: 4 gives 4,3,2,1.
  const int top = std::max(3, targetScale);
  for (int s = top; s >= 1; --s)
    if (s != targetScale)
      order.push_back(s);

  const std::string stem = name.substr(0, name.size() - ext.size() - 1);
  for (int scale : order)
  {
    std::string fileName = name;
    if (scale != 1)
    {
      WDL_String formatted;
      formatted.SetFormatted(static_cast<int>(name.size()) + 32, "%s@%dx%s", stem.c_str(), scale, ("." + ext).c_str());
      fileName = formatted.Get();
    }
    mLastBitmapSearch.push_back(fileName);
    // LoadBitmap has already looked up the target scale, so a hit matters here just for the
    // fallback scales. The name is still recorded as tried.
    auto cached = mBitmapCache.find({name, scale});
    if (cached != mBitmapCache.end() && scale != targetScale)
      return cached->second;
    WDL_String path;
    if (LocateResource(fileName.c_str(), ext.c_str(), path, GetBundleID(), nullptr, GetSharedResourcesSubPath()) ==
        kNotFound)
      continue;
    auto api = std::make_shared<APIBitmap>();
    // A file that is found but does not decode is treated like a missing one, and the next scale
    // gets its turn.
    if (!DecodeImageFile(path.Get(), *api))
      continue;
    // Filed under the scale found, not the one asked for. If 2 is asked for and just knob.png
    // exists, a later request for 2 looks for the @2x and @3x files again before it gets the
    // cached image of scale 1.
    api->mScale = scale;
    ++mNumBitmapDecodes;
    mBitmapCache[{name, scale}] = api;
    return api;
  }
  return nullptr;
}

IBitmap IGraphics::LoadBitmap(const char* name, int nStates, bool framesAreHorizontal, int targetScale)
{
  // Cleared before any return, so after a cache hit or a rejected name the list is empty.
  mLastBitmapSearch.clear();
  if (!name || !*name)
    return IBitmap();
  // Rounds up: a density of 1.5 asks for the image of scale 2, which has pixels to spare.
  if (targetScale == 0)
    targetScale = std::max(1, static_cast<int>(std::ceil(mScreenScale)));

  const std::string fileName(name);
  const size_t dot = fileName.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
  std::string lower(ext);
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool supported = lower.find("png") != std::string::npos || lower.find("jpg") != std::string::npos ||
                         lower.find("jpeg") != std::string::npos;
  if (!supported)
    return IBitmap();

  auto cached = mBitmapCache.find({fileName, targetScale});
  std::shared_ptr<APIBitmap> api =
    cached != mBitmapCache.end() ? cached->second : SearchImage(fileName, ext, targetScale);
  if (!api)
    return IBitmap();
  // State count and direction go into the returned IBitmap and not into the cache, so one decoded
  // file can be used with different settings.
  return IBitmap(api, nStates, framesAreHorizontal, name);
}

IBitmap IGraphics::GetScaledBitmap(const IBitmap& src)
{
  const int screen = std::max(1, static_cast<int>(std::ceil(mScreenScale)));
  if (src.IsValid() && src.GetScale() == screen)
    return src;
  // If the reload fails, the caller gets its own bitmap back and keeps an image of the old scale
  // instead of none.
  IBitmap scaled = LoadBitmap(src.GetResourceName(), src.N(), src.GetFramesAreHorizontal(), 0);
  return scaled.IsValid() ? scaled : src;
}

bool IGraphics::LoadFont(const char* fontID, const char* fileNameOrResID)
{
  if (!fontID || !*fontID)
    return false;
  WDL_String path;
  if (LocateResource(fileNameOrResID, "ttf", path, GetBundleID(), nullptr, GetSharedResourcesSubPath()) == kNotFound)
    return false;
  std::ifstream in(path.Get(), std::ios::binary);
  if (!in)
    return false;
  auto data = std::make_shared<std::vector<unsigned char>>((std::istreambuf_iterator<char>(in)),
                                                           std::istreambuf_iterator<char>());
  if (data->empty())
    return false;
  // OnFontLoaded receives just the name, so the bytes have to be in mFonts before the call.
  // Loading the same name again replaces its data.
  mFonts[fontID] = data;
  OnFontLoaded(fontID);
  return true;
}

// --- building the panel ---------------------------------------------------------

void IGraphics::AttachCornerResizer(EUIResizerMode sizeMode, bool layoutOnResize, const IColor& color,
                                    const IColor& mouseOverColor, const IColor& dragColor, float size)
{
  mResizerMode = sizeMode;
  mLayoutOnResize = layoutOnResize;
  // Held outside mControls, so it has no index there; GetMouseControl tests it ahead of the list
  // and DrawPanel paints it after the list. A second call replaces the first resizer.
  mCornerResizer = std::make_unique<ICornerResizerControl>(GetBounds(), size, color, mouseOverColor, dragColor);
  mCornerResizer->SetAttachment(this, &mDelegate, -1, "");
  mCornerResizer->OnInit();
}

void IGraphics::AttachBackground(const char* fileName)
{
  IBitmap bitmap = LoadBitmap(fileName, 1, false);
  auto control = std::make_unique<IBackgroundControl>(bitmap);
  control->SetAttachment(this, &mDelegate, -1, "");
  control->OnInit();
  // Goes to the front to be painted first and, in GetMouseControl's backward search, found last.
  // Controls attached earlier move up by one index.
  mControls.insert(mControls.begin(), std::move(control));
}

IControl* IGraphics::AttachControl(IControl* control, int tag, const char* group)
{
  std::unique_ptr<IControl> owned(control);
  owned->SetAttachment(this, &mDelegate, tag, group);
  // OnInit runs before the control is in the list and OnAttached after, so OnAttached can rely on
  // the control being found through GetControl. The raw pointer stays valid because moving the
  // unique_ptr does not move the object.
  owned->OnInit();
  mControls.push_back(std::move(owned));
  control->OnAttached();
  return control;
}

void IGraphics::AttachBubbleControl(const IText& text)
{
  auto bubble = std::make_unique<IBubbleControl>(text, COLOR_WHITE, COLOR_BLACK, IBubbleControl::kRoundness);
  bubble->SetAttachment(this, &mDelegate, -1, "");
  bubble->SetIgnoreMouse(true);
  bubble->OnInit();
  // Bubbles have their own list, which GetMouseControl does not search.
  mBubbleControls.push_back(std::move(bubble));
}

IControl* IGraphics::GetControl(int idx) const
{
  return (idx >= 0 && idx < NControls()) ? mControls[static_cast<size_t>(idx)].get() : nullptr;
}

IBubbleControl* IGraphics::GetBubbleControl(int idx) const
{
  return (idx >= 0 && idx < NBubbleControls()) ? mBubbleControls[static_cast<size_t>(idx)].get() : nullptr;
}

void IGraphics::ShowBubbleControl(IControl* caller, float x, float y, const char* str, EDirection dir,
                                  IRECT minimumContentBounds)
{
  if (mBubbleControls.empty())
    return;
  // With multi-touch off the first bubble serves every control.
  mBubbleControls.front()->ShowBubble(caller, x, y, str ? str : "", dir, minimumContentBounds);
}

void IGraphics::UpdatePeers(IControl* caller, int)
{
  const int paramIdx = caller->GetParamIdx();
  // A negative index means no parameter. Without this return, unlinked controls sharing that index
  // would count as peers and take the caller's value.
  if (paramIdx < 0)
    return;
  for (auto& control : mControls)
    if (control.get() != caller && control->GetParamIdx() == paramIdx)
      control->SetValueFromDelegate(caller->GetValue());
}

void IGraphics::SetControlValueFromDelegate(int paramIdx, double normalizedValue)
{
  for (auto& control : mControls)
    if (control->GetParamIdx() == paramIdx)
      control->SetValueFromDelegate(normalizedValue);
}

// --- mouse ----------------------------------------------------------------------

IControl* IGraphics::GetMouseControl(float x, float y, bool mouseOver) const
{
  if (mCornerResizer && mCornerResizer->GetRECT().Contains(x, y))
    return mCornerResizer.get();
  // Runs from the last control to the first, the reverse of the painting order, so where controls
  // overlap the one on top gets the pointer.
  for (size_t i = mControls.size(); i-- > 0;)
  {
    IControl* control = mControls[i].get();
    if (control->IsHidden() || control->GetIgnoreMouse())
      continue;
    // The background, first in the list, is never told of the pointer.
    if (mouseOver && i == 0)
      continue;
    if (control->GetTargetRECT().Contains(x, y))
      return control;
  }
  return nullptr;
}

void IGraphics::BeginEdit(IControl* control)
{
  mMouseCapture = control;
  // Kept until OnMouseUp, so each begin call to the host is matched by an end call even though the
  // release may happen far from the control.
  mCaptureInformsHost = control != mCornerResizer.get() && control->GetParamIdx() >= 0;
  if (mCaptureInformsHost)
    mDelegate.BeginInformHostOfParamChangeFromUI(control->GetParamIdx());
}

IControl* IGraphics::RouteMouseDown(float x, float y, const IMouseMod& mod, bool dblClick)
{
  if (mMouseCapture)
    return nullptr; // one press at a time
  IControl* control = GetMouseControl(x, y);
  if (!control)
    return nullptr;
  if (control != mCornerResizer.get())
  {
    const int paramIdx = control->GetParamIdx();
    if (paramIdx >= 0)
    {
      if (AAX_IViewContainer* container = GetViewContainer())
      {
        // The identifiers given to the host count from 1: parameter 0 is "1".
        const std::string id = std::to_string(paramIdx + 1);
        // The host is asked before the control. When it takes the press nothing is captured, so
        // the release that follows finds no control and is ignored.
        if (container->HandleParameterMouseDown(id.c_str(), AAXModifiers(mod)) == AAX_SUCCESS)
          return nullptr; // the host took the press
      }
    }
    // Returns before BeginEdit, so asking for a menu captures nothing and opens no edit with the
    // host.
    if (mod.R || mod.C)
    {
      std::vector<std::string> menu;
      control->CreateContextMenu(menu);
      ++mNumContextMenus; // an empty menu shows nothing
      return nullptr;
    }
  }
  // Comes before the control's handler, so that a value the handler changes falls between the
  // host's begin and end calls. A double click is captured in the same way and also needs its
  // release.
  BeginEdit(control);
  if (dblClick)
    control->OnMouseDblClick(x, y, mod);
  else
    control->OnMouseDown(x, y, mod);
  return control;
}

void IGraphics::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  RouteMouseDown(x, y, mod, false);
}

void IGraphics::OnMouseDblClick(float x, float y, const IMouseMod& mod)
{
  RouteMouseDown(x, y, mod, true);
}

void IGraphics::OnMouseUp(float x, float y, const IMouseMod& mod)
{
  IControl* control = mMouseCapture;
  if (!control)
    return;
  // The control hears of the release while it is still captured, so IsHeld is true for it here and
  // a last change of value still belongs to the host's edit.
  control->OnMouseUp(x, y, mod);
  mMouseCapture = nullptr;
  if (mCaptureInformsHost)
    mDelegate.EndInformHostOfParamChangeFromUI(control->GetParamIdx());
  mCaptureInformsHost = false;
}

void IGraphics::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod)
{
  if (mMouseCapture && (dX != 0.f || dY != 0.f))
    mMouseCapture->OnMouseDrag(x, y, dX, dY, mod);
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float d)
{
  IControl* control = GetMouseControl(x, y);
  if (control && control != mCornerResizer.get())
    control->OnMouseWheel(x, y, mod, d);
}

void IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  // The resizer reacts to the pointer even with mouse-over switched off, so the search runs
  // whenever there is one; other controls are then dropped below.
  if (!mEnableMouseOver && !mCornerResizer)
    return;
  IControl* control = GetMouseControl(x, y, true);
  if (!mEnableMouseOver && control != mCornerResizer.get())
    control = nullptr;
  if (control != mMouseOver)
  {
    if (mMouseOver)
      mMouseOver->OnMouseOut();
    mMouseOver = control;
  }
  if (control)
    control->OnMouseOver(x, y, mod);
}

void IGraphics::OnMouseOut()
{
  if (mMouseOver)
    mMouseOver->OnMouseOut();
  mMouseOver = nullptr;
}

// --- cursor -----------------------------------------------------------------------

ECursor IGraphics::SetMouseCursor(ECursor cursor)
{
  // The old shape is returned so that a caller can put it back later.
  const ECursor previous = mCursor;
  mCursor = cursor;
  PlatformSetCursor(mCursor, mCursorHidden);
  return previous;
}

void IGraphics::HideMouseCursor(bool hide)
{
  // mCursor stays as it is, so showing the pointer again restores the shape set last.
  mCursorHidden = hide;
  PlatformSetCursor(mCursor, mCursorHidden);
}

// --- time and drawing -----------------------------------------------------------

double IGraphics::GetTimeMs() const
{
  if (mClock)
    return mClock();
  using namespace std::chrono;
  // Counts from an arbitrary start and does not jump when the system time is set, so just
  // differences between two readings mean something.
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool IGraphics::IsDirty() const
{
  for (const auto& control : mControls)
    if (control->IsDirty())
      return true;
  if (mCornerResizer && mCornerResizer->IsDirty())
    return true;
  for (const auto& bubble : mBubbleControls)
    if (bubble->IsDirty())
      return true;
  return false;
}

void IGraphics::SetAllControlsDirty()
{
  for (auto& control : mControls)
    control->SetDirty(false);
  if (mCornerResizer)
    mCornerResizer->SetDirty(false);
  for (auto& bubble : mBubbleControls)
    bubble->SetDirty(false);
}

void IGraphics::ClearAllDirty()
{
  for (auto& control : mControls)
    control->ClearDirty();
  if (mCornerResizer)
    mCornerResizer->ClearDirty();
  for (auto& bubble : mBubbleControls)
    bubble->ClearDirty();
}

void IGraphics::OnFrameTimer()
{
  const double now = GetTimeMs();
  // Runs before the dirty test, so a bubble that changes now is drawn on this same tick.
  for (auto& bubble : mBubbleControls)
    bubble->Update(now);
  if (!IsDirty())
    return;
  // Everything drawn in the union of the changed areas.
  IRECT area;
  for (const auto& control : mControls)
    if (control->IsDirty())
      area = area.Union(control->GetRECT());
  if (mCornerResizer && mCornerResizer->IsDirty())
    area = area.Union(mCornerResizer->GetRECT());
  // The bubble moves and fades over the controls: the whole panel follows it.
  for (const auto& bubble : mBubbleControls)
    if (bubble->IsDirty())
      area = GetBounds();
  // Something is dirty here, yet its rectangle may be empty; the whole panel is then redrawn.
  if (area.Empty())
    area = GetBounds();
  PlatformRedraw(area);
  ClearAllDirty();
}

void IGraphics::DrawControl(IControl& control, const IRECT& area)
{
  // Draw is not given the area, so a control that merely touches it is drawn whole.
  if (!control.IsHidden() && control.GetRECT().Intersects(area))
    control.Draw(*this);
}

void IGraphics::DrawPanel(const IRECT& area)
{
  for (auto& control : mControls)
    DrawControl(*control, area);
  if (mCornerResizer)
    DrawControl(*mCornerResizer, area);
  for (auto& bubble : mBubbleControls)
    if (bubble->IsShowing())
      DrawControl(*bubble, area);
}

} // namespace igraphics
} // namespace iplug
