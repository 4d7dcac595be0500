#pragma once
// The parent an editor opens in on Linux. A host passes either an X11
// window to become the editor's parent, or, with no window system, an
// off-screen parent through which it sends the editor its mouse input and
// asks for pictures of the panel. Coordinates are view points (screen
// points from the view's top-left corner, y downward); modifiers are
// AAX_EModifiers bits.

#include <cstdint>

namespace iplug {
namespace igraphics {

// The editor's side of an off-screen parent.
class IOffscreenWindow
{
public:
  virtual ~IOffscreenWindow() = default;
  virtual void MouseDown(float x, float y, uint32_t modifiers) = 0;
  // The pointer moved with the button held.
  virtual void MouseDrag(float x, float y, uint32_t modifiers) = 0;
  virtual void MouseUp(float x, float y, uint32_t modifiers) = 0;
  // The second press of a double click (after a press and a release).
  virtual void MouseDblClick(float x, float y, uint32_t modifiers) = 0;
  // The pointer moved with no button held.
  virtual void MouseMove(float x, float y, uint32_t modifiers) = 0;
  virtual void MouseWheel(float x, float y, float delta, uint32_t modifiers) = 0;
  // The draw scale: view points per editor point.
  virtual float GetDrawScale() const = 0;
  // The view's size in screen points.
  virtual int GetViewWidth() const = 0;
  virtual int GetViewHeight() const = 0;
  // Renders the panel as it looks now into a PNG file. On failure returns
  // false with a message in error (NUL-terminated, at most errorSize bytes).
  virtual bool WriteSnapshot(const char* path, char* error, int errorSize) = 0;
};

struct IOffscreenParent
{
  float screenScale = 1.f;            // the screen's pixel density, set by the host
  IOffscreenWindow* window = nullptr; // set by the editor while it is open
};

// What OpenWindow receives on Linux.
struct ILinuxParent
{
  enum EKind
  {
    kOffscreen = 0,
    kX11 = 1
  };
  EKind kind = kOffscreen;
  unsigned long xWindow = 0;             // kX11: the parent window
  IOffscreenParent* offscreen = nullptr; // kOffscreen: the host's record (may be null)
};

} // namespace igraphics
} // namespace iplug
