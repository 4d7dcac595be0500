#pragma once
// IGraphicsLinux: the graphics context on Linux, in place of the macOS one.
// It draws with NanoVG over OpenGL 3.3 core into a framebuffer object, with
// an EGL context on Mesa's surfaceless platform when the host has no window
// system, or in an X11 child window (Xlib + GLX) of the host's window.

#include <memory>
#include <string>

#include "igraphics/IGraphicsNanoVG.h"
#include "igraphics/IGraphicsOffscreen.h"

namespace iplug {
namespace igraphics {

class IGraphicsLinux : public IGraphicsNanoVG, public IOffscreenWindow
{
public:
  IGraphicsLinux(IGEditorDelegate& dlg, int w, int h, int fps, float scale);
  ~IGraphicsLinux() override;

  void SetBundleID(const char* bundleID) { mBundleID.Set(bundleID); }
  const char* GetBundleID() const override { return mBundleID.Get(); }

  // Makes the view and its drawing surface in the parent (an ILinuxParent;
  // null: off screen at screen scale 1), takes the screen scale, lays out the
  // panel and pushes the parameter values into it. Returns the view (this
  // context) or null when no drawing surface could be made.
  void* OpenWindow(void* pParent) override;
  void CloseWindow() override;
  bool WindowIsOpen() const override { return mOpen; }
  // Why the last OpenWindow failed.
  const std::string& GetOpenError() const { return mOpenError; }
  bool IsX11() const { return mX11 != nullptr; }

  // The host's main-loop tick: window events, then the frame timer when due.
  void RunTimers();

  // --- IOffscreenWindow ---
  void MouseDown(float x, float y, uint32_t modifiers) override;
  void MouseDrag(float x, float y, uint32_t modifiers) override;
  void MouseUp(float x, float y, uint32_t modifiers) override;
  void MouseDblClick(float x, float y, uint32_t modifiers) override;
  void MouseMove(float x, float y, uint32_t modifiers) override;
  void MouseWheel(float x, float y, float delta, uint32_t modifiers) override;
  float GetDrawScale() const override { return IGraphics::GetDrawScale(); }
  int GetViewWidth() const override { return WindowWidth(); }
  int GetViewHeight() const override { return WindowHeight(); }
  // An X11 window counts pixels: the parent is told the pixel size.
  AAX_Point GetViewSizeForHost() const override;
  bool WriteSnapshot(const char* path, char* error, int errorSize) override;
  using IGraphicsNanoVG::WriteSnapshot;

protected:
  void PlatformResize(bool parentHasResized) override;
  void PlatformSetCursor(ECursor cursor, bool hidden) override;
  void PlatformRedraw(const IRECT& area) override;
  void MakeCurrent() override;

private:
  struct EGLState;
  struct X11State;
  bool CreateEGL(std::string& error);
  bool CreateX11(unsigned long parent, std::string& error);
  void DestroyPlatform();
  void PumpX11Events();
  void Present();

  WDL_String mBundleID;
  bool mOpen = false;
  std::string mOpenError;
  IOffscreenParent* mOffscreenParent = nullptr;
  std::unique_ptr<EGLState> mEGL;
  std::unique_ptr<X11State> mX11;
  double mLastFrameMs = -1.0;
  float mLastX = 0.f, mLastY = 0.f; // editor points of the last pointer event
};

// The toolkit's factory: a context of the given size, frame rate and scale
// with the plug-in's bundle identifier and shared-resources sub-folder.
IGraphics* MakeGraphics(IGEditorDelegate& dlg, int width, int height, int fps = 60, float scale = 1.f);

} // namespace igraphics
} // namespace iplug
