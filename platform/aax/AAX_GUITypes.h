#pragma once
// Types of the editor side of the SDK: view sizes, modifier keys and the
// kinds of native view a host can hand to an effect's editor.

#include <cstdint>

// A size or position in screen points (vertical first, as the SDK keeps it);
// for an XWindow container, in the X server's pixels.
struct AAX_Point
{
  AAX_Point() = default;
  AAX_Point(float v, float h) : vert(v), horz(h) {}
  float vert = 0.0f;
  float horz = 0.0f;
};

// The modifier keys and mouse buttons that come with a mouse event.
enum AAX_EModifiers : uint32_t
{
  AAX_eModifiers_None = 0,
  AAX_eModifiers_Shift = 1u << 0,
  AAX_eModifiers_Control = 1u << 1,
  AAX_eModifiers_Option = 1u << 2,
  AAX_eModifiers_Command = 1u << 3,
  AAX_eModifiers_SecondaryButton = 1u << 4,
};

// What a view container's GetPtr() points at.
enum AAX_EViewContainer_Type : int32_t
{
  AAX_eViewContainer_Type_NULL = 0,
  AAX_eViewContainer_Type_NSView = 1,
  AAX_eViewContainer_Type_UIView = 2,
  AAX_eViewContainer_Type_HWND = 3,
  // Linux: GetPtr() is an X11 Window id (cast to a pointer) to become the
  // editor's parent window.
  AAX_eViewContainer_Type_XWindow = 4,
  // No window system: GetPtr() is an iplug::igraphics::IOffscreenParent the
  // host owns; the editor draws off screen and takes its input from the host.
  AAX_eViewContainer_Type_Offscreen = 5,
};
