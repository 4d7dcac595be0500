#pragma once
// IGraphics: the editor's graphics context. It holds the panel's controls,
// the corner resizer and the value bubble, routes mouse input to them,
// finds and caches images and fonts, applies the draw scale and runs the
// redraw at its frame rate. A drawing layer (IGraphicsNanoVG) supplies the
// drawing primitives and a platform class (IGraphicsLinux) the window.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "igraphics/IBubbleControl.h"
#include "igraphics/IControl.h"
#include "igraphics/ICornerResizerControl.h"
#include "igraphics/IGraphicsStructs.h"
#include "iplug/IPlugAAX_View.h"
#include "wdl/wdlstring.h"

namespace iplug {
namespace igraphics {

class IGEditorDelegate;

class IGraphics : public IPlugAAXView_Interface
{
public:
  IGraphics(IGEditorDelegate& dlg, int w, int h, int fps = 60, float scale = 1.f);
  ~IGraphics() override;
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // --- size and scale ---
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int FPS() const { return mFPS; }
  float GetDrawScale() const { return mDrawScale; }
  float GetMinScale() const { return mMinScale; }
  float GetMaxScale() const { return mMaxScale; }
  // The screen's pixel density (backing scale factor), set when the window opens.
  float GetScreenScale() const { return mScreenScale; }
  // Size of the view in screen points, and of its drawing surface in pixels.
  int WindowWidth() const;
  int WindowHeight() const;
  int PixelWidth() const;
  int PixelHeight() const;
  // The view's size as the host's view container counts it: screen points,
  // or the pixels of a window system that counts pixels.
  virtual AAX_Point GetViewSizeForHost() const;
  IRECT GetBounds() const { return IRECT(0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight)); }
  // The whole drawing surface in editor points. At a scale that ends the
  // panel inside a pixel, the surface's last column and row reach a little
  // past GetBounds().
  IRECT GetViewBounds() const;

  // Clamps width and height into the delegate's editor limits and the scale
  // into this context's limits; does nothing when the result is the current
  // size and scale. Controls are told, and the host's window follows when
  // needsPlatformResize is set.
  void Resize(int w, int h, float scale, bool needsPlatformResize = true);
  // A new screen density: film strips are taken again for it.
  void SetScreenScale(float scale);

  // --- resources ---
  void SetSharedResourcesSubPath(const char* path) { mSharedResourcesSubPath.Set(path); }
  const char* GetSharedResourcesSubPath() const { return mSharedResourcesSubPath.Get(); }
  virtual const char* GetBundleID() const { return ""; }

  // Finds "name" (or its scale variants) for the target scale (0: the
  // screen's), decodes it once per name and scale and returns it; an empty
  // bitmap when nothing is found or the type is not an image the toolkit reads.
  IBitmap LoadBitmap(const char* name, int nStates = 1, bool framesAreHorizontal = false, int targetScale = 0);
  // The same image for the current screen scale.
  IBitmap GetScaledBitmap(const IBitmap& src);
  // Registers the font file under the name; false when it is not found.
  bool LoadFont(const char* fontID, const char* fileNameOrResID);
  bool HasFont(const char* fontID) const { return mFonts.count(fontID ? fontID : "") != 0; }
  // The folder-and-file paths LoadBitmap tried last, in order (for diagnostics).
  const std::vector<std::string>& GetLastBitmapSearch() const { return mLastBitmapSearch; }
  int NumBitmapDecodes() const { return mNumBitmapDecodes; }

  // --- building the panel ---
  void AttachCornerResizer(EUIResizerMode sizeMode = EUIResizerMode::Scale, bool layoutOnResize = false,
                           const IColor& color = COLOR_TRANSLUCENT, const IColor& mouseOverColor = COLOR_BLACK,
                           const IColor& dragColor = COLOR_BLACK, float size = 20.f);
  void AttachBackground(const char* fileName);
  // Takes ownership, gives the control this context and its delegate and
  // appends it to the control list; returns it.
  IControl* AttachControl(IControl* control, int tag = -1, const char* group = "");
  void AttachBubbleControl(const IText& text = DEFAULT_TEXT);
  void EnableMouseOver(bool enable) { mEnableMouseOver = enable; }
  bool MouseOverEnabled() const { return mEnableMouseOver; }
  virtual bool PlatformSupportsMultiTouch() const { return false; }
  void EnableMultiTouch(bool enable) { mEnableMultiTouch = enable; }
  bool MultiTouchEnabled() const { return mEnableMultiTouch; }

  int NControls() const { return static_cast<int>(mControls.size()); }
  IControl* GetControl(int idx) const;
  ICornerResizerControl* GetCornerResizer() const { return mCornerResizer.get(); }
  EUIResizerMode GetResizerMode() const { return mResizerMode; }
  int NBubbleControls() const { return static_cast<int>(mBubbleControls.size()); }
  IBubbleControl* GetBubbleControl(int idx = 0) const;

  // Shows the value bubble for a control (the first bubble while multi-touch is off).
  void ShowBubbleControl(IControl* caller, float x, float y, const char* str, EDirection dir = EDirection::Horizontal,
                         IRECT minimumContentBounds = IRECT());
  // Other controls of the caller's parameter take its value.
  void UpdatePeers(IControl* caller, int valIdx);
  // Every control linked to the parameter shows the normalised value.
  void SetControlValueFromDelegate(int paramIdx, double normalizedValue);

  // --- mouse input, in editor points ---
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  void OnMouseOver(float x, float y, const IMouseMod& mod);
  void OnMouseOut();
  // The control a press at this point goes to (resizer first), or null.
  IControl* GetMouseControl(float x, float y, bool mouseOver = false) const;
  IControl* GetCapturedControl() const { return mMouseCapture; }
  // Whether this control holds the mouse (pressed and not yet released).
  bool IsHeld(const IControl* control) const { return control && control == mMouseCapture; }
  int NumContextMenus() const { return mNumContextMenus; }

  // --- cursor ---
  ECursor SetMouseCursor(ECursor cursor);
  ECursor GetMouseCursor() const { return mCursor; }
  void HideMouseCursor(bool hide);
  bool IsCursorHidden() const { return mCursorHidden; }

  // --- time and drawing ---
  // Milliseconds on the context's clock; tests may give it their own.
  double GetTimeMs() const;
  void SetClock(std::function<double()> clock) { mClock = std::move(clock); }
  // One tick of the frame timer: the bubble's fades advance, and dirty
  // controls are drawn.
  void OnFrameTimer();
  bool IsDirty() const;
  // Draws the whole panel (background, controls, resizer, bubble) into the
  // drawing surface, within the area given in editor points.
  void DrawPanel(const IRECT& area);
  void SetAllControlsDirty();
  void ClearAllDirty();

  // Drawing primitives, in editor points (IGraphicsNanoVG).
  virtual void DrawBitmapFrame(const IBitmap& bitmap, const IRECT& bounds, int frame) = 0;
  // A one-frame bitmap where DrawBitmapFrame puts it in bounds, with its
  // outermost rows and columns continued over the rest of area (a
  // background reaching the edges of the view).
  virtual void DrawBitmapCovering(const IBitmap& bitmap, const IRECT& bounds, const IRECT& area)
  {
    DrawBitmapFrame(bitmap, bounds, 1);
  }
  virtual void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3) = 0;
  // The bubble's body with its pointer on one side (IBubbleControl::EPointerSide)
  // ending at the tip, its shadow, fill and outline, at the opacity.
  virtual void DrawBubble(const IBubbleControl& bubble, const IRECT& body, int pointerSide, float tipX, float tipY,
                          float opacity) = 0;
  // Size of the text in the style; 0 by 0 when its font is not loaded.
  virtual IRECT MeasureText(const IText& text, const char* str) = 0;
  virtual void DrawText(const IText& text, const char* str, const IRECT& bounds, float opacity) = 0;

  // --- the window (platform) ---
  virtual void* OpenWindow(void* pParent) = 0;
  virtual void CloseWindow() = 0;
  virtual bool WindowIsOpen() const = 0;

  IGEditorDelegate* GetDelegate() const { return &mDelegate; }

protected:
  // The view and its surface follow a new size or scale.
  virtual void PlatformResize(bool parentHasResized) {}
  virtual void PlatformSetCursor(ECursor cursor, bool hidden) {}
  // Draw the dirty area now (the platform presents it).
  virtual void PlatformRedraw(const IRECT& area) {}
  // Image and font data arrived; the drawing layer makes its objects.
  virtual void OnFontLoaded(const std::string& fontID) {}
  virtual void ReleaseBitmapResources() {}

  std::map<std::string, std::shared_ptr<std::vector<unsigned char>>> mFonts;
  std::map<std::pair<std::string, int>, std::shared_ptr<APIBitmap>> mBitmapCache;

private:
  void DrawControl(IControl& control, const IRECT& area);
  void BeginEdit(IControl* control);
  IControl* RouteMouseDown(float x, float y, const IMouseMod& mod, bool dblClick);
  std::shared_ptr<APIBitmap> SearchImage(const std::string& name, const std::string& ext, int targetScale);

  IGEditorDelegate& mDelegate;
  int mWidth;
  int mHeight;
  int mFPS;
  float mDrawScale;
  float mMinScale;
  float mMaxScale;
  float mScreenScale = 1.f;
  WDL_String mSharedResourcesSubPath;

  std::vector<std::unique_ptr<IControl>> mControls;
  std::unique_ptr<ICornerResizerControl> mCornerResizer;
  EUIResizerMode mResizerMode = EUIResizerMode::Scale;
  bool mLayoutOnResize = false;
  std::vector<std::unique_ptr<IBubbleControl>> mBubbleControls;

  IControl* mMouseCapture = nullptr;
  bool mCaptureInformsHost = false;
  IControl* mMouseOver = nullptr;
  bool mEnableMouseOver = false;
  bool mEnableMultiTouch = false;
  ECursor mCursor = ECursor::ARROW;
  bool mCursorHidden = false;
  int mNumContextMenus = 0;

  std::vector<std::string> mLastBitmapSearch;
  int mNumBitmapDecodes = 0;
  std::function<double()> mClock;
};

} // namespace igraphics
} // namespace iplug
