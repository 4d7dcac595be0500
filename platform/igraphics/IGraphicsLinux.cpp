/*
 * Gives the editor a window on Linux: either a child of the host's X11 window with a GLX context,
 * or an EGL context with no window at all. OpenWindow builds one of the two, sets the screen
 * scale, creates the drawing context and lets the delegate lay out the panel; CloseWindow undoes
 * this in reverse. Afterwards RunTimers has to be called regularly, because it both fetches the
 * window's events and paces the frames. Drawing goes to a framebuffer object, which Present copies
 * to the X11 window. Without a window, input comes in through MouseDown and its siblings, and
 * WriteSnapshot delivers the picture.
 */
#include "igraphics/IGraphicsLinux.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

// Has to come before the GL headers, which declare newer functions such as glBlitFramebuffer just
// when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "igraphics/IGEditorDelegate.h"

namespace iplug {
namespace igraphics {

// Stored in mEGL after everything in CreateEGL has succeeded, so a non-null mEGL always holds a
// display and a context.
struct IGraphicsLinux::EGLState
{
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
};

// Stored in mX11 once the window exists and its context is current. The display belongs to the
// process and is not closed with this state.
struct IGraphicsLinux::X11State
{
  Display* display = nullptr;
  Window parent = 0;
  Window window = 0;
  Colormap colormap = 0;
  GLXContext context = nullptr;
  Cursor resizeCursor = 0;
  Cursor blankCursor = 0;
  bool buttonDown = false;
  Time lastPressTime = 0;
  int lastPressX = -1000, lastPressY = -1000;
  // No X11 button has the number 0, so the first press cannot pass for the second half of a double
  // click.
  unsigned int lastPressButton = 0;
  // Set when the server reports the window destroyed, so that DestroyPlatform does not destroy it
  // a second time.
  bool closed = false;
};

namespace {

IMouseMod ModFromAAX(uint32_t bits)
{
  IMouseMod mod;
  mod.R = (bits & AAX_eModifiers_SecondaryButton) != 0;
  // L is simply the opposite of R, so it is also set for pointer moves with no button down.
  mod.L = !mod.R;
  mod.S = (bits & AAX_eModifiers_Shift) != 0;
  mod.Ctrl = (bits & AAX_eModifiers_Control) != 0;
  mod.A = (bits & AAX_eModifiers_Option) != 0;
  mod.C = (bits & AAX_eModifiers_Command) != 0;
  return mod;
}

uint32_t AAXFromX11State(unsigned int state, unsigned int button)
{
  uint32_t bits = 0;
  if (state & ShiftMask)
    bits |= AAX_eModifiers_Shift;
  if (state & ControlMask)
    bits |= AAX_eModifiers_Control;
  // Mod1 is Alt and Mod4 the Super key in the usual X keymaps.
  if (state & Mod1Mask)
    bits |= AAX_eModifiers_Option;
  if (state & Mod4Mask)
    bits |= AAX_eModifiers_Command;
  // The state in an X11 button event is that from before the event, so a press of Button3 is not
  // in it yet and the button has to be passed separately. Motion events pass 0 and go by the held
  // buttons, where the left one wins if both are down.
  if (button == Button3 || ((state & Button3Mask) && !(state & Button1Mask)))
    bits |= AAX_eModifiers_SecondaryButton;
  return bits;
}

// The screen's pixel density from the X resources' "Xft.dpi" line (96 dpi
// is 1). The resource string is read directly: the resource manager's quark
// tables would stay allocated for the life of the process.
float X11ScreenScale(Display* display)
{
  const char* resources = XResourceManagerString(display);
  if (!resources)
    return 1.f;
  const char* line = resources;
  while (line && *line)
  {
    if (std::strncmp(line, "Xft.dpi:", 8) == 0)
    {
      const double dpi = std::atof(line + 8);
      // Gives whole numbers from 1 up: 120 dpi is 1.25 and becomes 1, 144 dpi is 1.5 and becomes
      // 2, and 72 dpi is raised to 1. Text that is not a number reads as 0 and also gives 1.
      return dpi > 0.0 ? static_cast<float>(std::max(1.0, std::round(dpi / 96.0))) : 1.f;
    }
    line = std::strchr(line, '\n');
    if (line)
      ++line;
  }
  return 1.f;
}

// One connection to the X server for every editor of the process, opened
// on first use and kept: closing it would unload the GL driver under any
// other editor, and each editor takes only its own window's events. From
// then on the module stays loaded, so the connection and the driver's state
// stay reachable after the host lets the bundle go.
Display* SharedDisplay()
{
  static Display* display = nullptr;
  if (!display)
  {
    // If this fails the pointer stays null, and the next editor to open tries again.
    display = XOpenDisplay(nullptr);
    Dl_info info;
    // Finds the file this very function was loaded from. RTLD_NOLOAD loads nothing new; together
    // with RTLD_NODELETE it just marks the module already in memory as one that stays.
    if (display && ::dladdr(reinterpret_cast<void*>(&SharedDisplay), &info) && info.dli_fname)
      ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
  return display;
}

// Serves both as the window's event mask and as the filter in PumpX11Events. A new kind of event
// needs its bit here, or it is neither sent by the server nor taken from the queue.
constexpr long kWindowEvents =
  ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask | StructureNotifyMask;

} // namespace

IGraphicsLinux::IGraphicsLinux(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
  : IGraphicsNanoVG(dlg, w, h, fps, scale)
{
}

IGraphicsLinux::~IGraphicsLinux()
{
  CloseWindow();
}

bool IGraphicsLinux::CreateEGL(std::string& error)
{
  auto state = std::make_unique<EGLState>();
  auto getPlatformDisplay =
    reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  // The surfaceless platform is reached through an extension function looked up at run time. If
  // the lookup gives null, the display stays EGL_NO_DISPLAY and the next test reports it.
  if (getPlatformDisplay)
    state->display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (state->display == EGL_NO_DISPLAY)
  {
    error = "no off-screen OpenGL display (EGL surfaceless platform)";
    return false;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(state->display, &major, &minor))
  {
    error = "cannot initialise EGL for off-screen drawing";
    return false;
  }
  // Surfaceless: no window or pbuffer is ever made, the framebuffer object
  // is the only target.
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                  EGL_PBUFFER_BIT,
                                  EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_BIT,
                                  EGL_RED_SIZE,
                                  8,
                                  EGL_GREEN_SIZE,
                                  8,
                                  EGL_BLUE_SIZE,
                                  8,
                                  EGL_ALPHA_SIZE,
                                  8,
                                  EGL_NONE};
  EGLConfig config = nullptr;
  EGLint numConfigs = 0;
  // EGL starts out with OpenGL ES as its current API, so desktop OpenGL has to be chosen before
  // the context is created.
  eglBindAPI(EGL_OPENGL_API);
  // Pbuffer support is requested although no pbuffer is made, because without that attribute EGL
  // would look for configurations that can draw to windows.
  if (!eglChooseConfig(state->display, configAttribs, &config, 1, &numConfigs) || numConfigs < 1)
  {
    eglTerminate(state->display);
    error = "no EGL configuration for OpenGL";
    return false;
  }
  const EGLint contextAttribs[] = {
    EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
    EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  state->context = eglCreateContext(state->display, config, EGL_NO_CONTEXT, contextAttribs);
  if (state->context == EGL_NO_CONTEXT ||
      !eglMakeCurrent(state->display, EGL_NO_SURFACE, EGL_NO_SURFACE, state->context))
  {
    if (state->context != EGL_NO_CONTEXT)
      eglDestroyContext(state->display, state->context);
    eglTerminate(state->display);
    error = "cannot create an OpenGL 3.3 core context";
    return false;
  }
  // Handed over last: after a failure mEGL is still null and CloseWindow finds nothing of it to
  // release.
  mEGL = std::move(state);
  return true;
}

bool IGraphicsLinux::CreateX11(unsigned long parent, std::string& error)
{
  auto state = std::make_unique<X11State>();
  state->display = SharedDisplay();
  if (!state->display)
  {
    error = "cannot open the X display";
    return false;
  }
  state->parent = static_cast<Window>(parent);
  XWindowAttributes parentAttribs;
  if (!XGetWindowAttributes(state->display, state->parent, &parentAttribs))
  {
    error = "the parent window does not exist";
    return false;
  }

  const int fbAttribs[] = {GLX_X_RENDERABLE,
                           True,
                           GLX_DRAWABLE_TYPE,
                           GLX_WINDOW_BIT,
                           GLX_RENDER_TYPE,
                           GLX_RGBA_BIT,
                           GLX_RED_SIZE,
                           8,
                           GLX_GREEN_SIZE,
                           8,
                           GLX_BLUE_SIZE,
                           8,
                           GLX_DOUBLEBUFFER,
                           True,
                           None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(state->display, DefaultScreen(state->display), fbAttribs, &count);
  GLXFBConfig chosen = nullptr;
  XVisualInfo* visual = nullptr;
  // A visual of the parent's depth.
  for (int i = 0; configs && i < count && !chosen; ++i)
  {
    // The visual info is allocated by GLX. Those that do not match are freed in the loop, while
    // the chosen one is kept until the window has been created from it.
    XVisualInfo* vi = glXGetVisualFromFBConfig(state->display, configs[i]);
    if (vi && vi->depth == parentAttribs.depth)
    {
      chosen = configs[i];
      visual = vi;
    }
    else if (vi)
      XFree(vi);
  }
  // Frees the array alone; the chosen configuration is a handle that remains valid.
  if (configs)
    XFree(configs);
  if (!chosen)
  {
    error = "no OpenGL visual of the parent window's depth";
    return false;
  }

  using CreateContextAttribs = GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, const int*);
  auto createContext = reinterpret_cast<CreateContextAttribs>(
    glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
  const int contextAttribs[] = {
    GLX_CONTEXT_MAJOR_VERSION_ARB,    3,   GLX_CONTEXT_MINOR_VERSION_ARB, 3, GLX_CONTEXT_PROFILE_MASK_ARB,
    GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None};
  if (createContext)
    state->context = createContext(state->display, chosen, nullptr, True, contextAttribs);
  if (!state->context)
  {
    XFree(visual);
    error = "cannot create an OpenGL 3.3 core context for the window";
    return false;
  }

  // The GL visual can differ from the parent's even at equal depth, and X11 refuses a window whose
  // colormap belongs to another visual. Hence a colormap made for this one.
  state->colormap = XCreateColormap(state->display, state->parent, visual->visual, AllocNone);
  XSetWindowAttributes attribs;
  std::memset(&attribs, 0, sizeof(attribs));
  attribs.colormap = state->colormap;
  attribs.event_mask = kWindowEvents;
  attribs.border_pixel = 0;
  // X11 counts pixels: the view's points times the screen scale.
  state->window = XCreateWindow(state->display, state->parent, 0, 0, static_cast<unsigned>(std::max(1, PixelWidth())),
                                static_cast<unsigned>(std::max(1, PixelHeight())), 0, visual->depth, InputOutput,
                                visual->visual, CWColormap | CWEventMask | CWBorderPixel, &attribs);
  XFree(visual);
  state->resizeCursor = XCreateFontCursor(state->display, XC_bottom_right_corner);
  {
    static const char empty[8] = {0};
    // An empty bitmap serves as both shape and mask, so no pixel of the cursor is drawn. The
    // server keeps what it needs, and the pixmap can be freed at once.
    Pixmap blank = XCreateBitmapFromData(state->display, state->window, empty, 8, 8);
    XColor black;
    std::memset(&black, 0, sizeof(black));
    state->blankCursor = XCreatePixmapCursor(state->display, blank, blank, &black, &black, 0, 0);
    XFreePixmap(state->display, blank);
  }
  XMapWindow(state->display, state->window);
  // Waits until the server has handled the requests so far, so the window exists before OpenGL is
  // bound to it.
  XSync(state->display, False);
  if (!glXMakeCurrent(state->display, state->window, state->context))
  {
    glXDestroyContext(state->display, state->context);
    XDestroyWindow(state->display, state->window);
    XFreeColormap(state->display, state->colormap);
    error = "cannot make the window's OpenGL context current";
    return false;
  }
  mX11 = std::move(state);
  return true;
}

// OpenGL calls go to whichever context is current on the thread, and another editor may have
// changed that, so this comes before work on GL objects.
void IGraphicsLinux::MakeCurrent()
{
  if (mEGL)
    eglMakeCurrent(mEGL->display, EGL_NO_SURFACE, EGL_NO_SURFACE, mEGL->context);
  else if (mX11)
    glXMakeCurrent(mX11->display, mX11->window, mX11->context);
}

void* IGraphicsLinux::OpenWindow(void* pParent)
{
  // Opening twice is harmless: the second call returns the same handle and ignores its argument.
  if (mOpen)
    return this;
  mOpenError.clear();
  const auto* parent = static_cast<const ILinuxParent*>(pParent);
  ILinuxParent offscreen;
  if (!parent)
    parent = &offscreen;

  float screenScale = 1.f;
  bool ok = false;
  if (parent->kind == ILinuxParent::kX11)
  {
    ok = CreateX11(parent->xWindow, mOpenError);
    if (ok)
      screenScale = X11ScreenScale(mX11->display);
  }
  else
  {
    ok = CreateEGL(mOpenError);
    mOffscreenParent = parent->offscreen;
    if (mOffscreenParent && mOffscreenParent->screenScale > 0.f)
      screenScale = mOffscreenParent->screenScale;
  }
  if (!ok)
    return nullptr;

  // The screen scale first, so the film strips load at it.
  SetScreenScale(screenScale);
  if (!CreateDrawingContext(mOpenError))
  {
    DestroyPlatform();
    return nullptr;
  }
  // Set before PlatformResize, which returns at once while it is false.
  mOpen = true;
  // CreateX11 made the window before the screen scale was set. A panel 400 wide on a screen of
  // scale 2 got 400 pixels and is brought to 800 here.
  if (mX11)
    PlatformResize(false);
  GetDelegate()->LayoutUI(this);
  GetDelegate()->OnUIOpen();
  SetAllControlsDirty();
  // Filled in last, so the off-screen parent does not see the editor before it is laid out and
  // open.
  if (mOffscreenParent)
    mOffscreenParent->window = this;
  return this;
}

void IGraphicsLinux::DestroyPlatform()
{
  if (mEGL)
  {
    // The context is released from the thread first; destroying one that is still current would
    // just mark it for deletion later.
    eglMakeCurrent(mEGL->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(mEGL->display, mEGL->context);
    // The display is shared by every context of the process and stays initialised.
    mEGL.reset();
  }
  if (mX11)
  {
    glXMakeCurrent(mX11->display, None, nullptr);
    glXDestroyContext(mX11->display, mX11->context);
    if (mX11->resizeCursor)
      XFreeCursor(mX11->display, mX11->resizeCursor);
    if (mX11->blankCursor)
      XFreeCursor(mX11->display, mX11->blankCursor);
    if (!mX11->closed)
      XDestroyWindow(mX11->display, mX11->window);
    XFreeColormap(mX11->display, mX11->colormap);
    // Sends the requests now, since Xlib buffers them and no further call from this editor may
    // follow.
    XFlush(mX11->display);
    mX11.reset();
  }
}

void IGraphicsLinux::CloseWindow()
{
  // Handled before the early return because OpenWindow stores this link even when creating the EGL
  // context fails. Clearing it keeps the parent from holding a pointer to a closed editor.
  if (mOffscreenParent)
  {
    mOffscreenParent->window = nullptr;
    mOffscreenParent = nullptr;
  }
  if (!mOpen && !mEGL && !mX11)
    return;
  // The drawing context's GL objects can be released just while their own context is current, so
  // this order must stay: make current, drawing context, then platform.
  MakeCurrent();
  DestroyDrawingContext();
  DestroyPlatform();
  mOpen = false;
}

void IGraphicsLinux::PlatformResize(bool)
{
  if (!mOpen)
    return;
  if (mX11)
  {
    XResizeWindow(mX11->display, mX11->window, static_cast<unsigned>(std::max(1, PixelWidth())),
                  static_cast<unsigned>(std::max(1, PixelHeight())));
    XFlush(mX11->display);
  }
  // UpdateFramebuffer works on GL objects, so the context has to be made current before it.
  MakeCurrent();
  UpdateFramebuffer();
}

AAX_Point IGraphicsLinux::GetViewSizeForHost() const
{
  // An X11 host counts pixels, height first: a panel of 400 by 300 at draw scale 1 and screen
  // scale 2 gives (600, 800), while off screen it stays (300, 400).
  if (mX11)
    return AAX_Point(static_cast<float>(PixelHeight()), static_cast<float>(PixelWidth()));
  return IGraphicsNanoVG::GetViewSizeForHost();
}

void IGraphicsLinux::PlatformSetCursor(ECursor cursor, bool hidden)
{
  if (!mX11)
    return;
  // With None the window shows its parent's cursor. Shapes other than SIZENWSE end up there too.
  Cursor c = None;
  if (hidden)
    c = mX11->blankCursor;
  else if (cursor == ECursor::SIZENWSE)
    c = mX11->resizeCursor;
  XDefineCursor(mX11->display, mX11->window, c);
  XFlush(mX11->display);
}

void IGraphicsLinux::Present()
{
  if (!mX11)
    return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GetFramebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, PixelWidth(), PixelHeight());
  // Copies the whole picture even after a small change, because the back buffer's contents are
  // undefined after a swap; the framebuffer object is what keeps the panel between frames. Both
  // rectangles have the same size, so GL_NEAREST copies pixel for pixel.
  glBlitFramebuffer(0, 0, PixelWidth(), PixelHeight(), 0, 0, PixelWidth(), PixelHeight(), GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glXSwapBuffers(mX11->display, mX11->window);
}

void IGraphicsLinux::PlatformRedraw(const IRECT& area)
{
  if (!mOpen)
    return;
  RenderToFramebuffer(area);
  Present();
}

void IGraphicsLinux::RunTimers()
{
  if (!mOpen)
    return;
  if (mX11)
    PumpX11Events();
  const double now = GetTimeMs();
  // A negative mLastFrameMs lets the first call through. At 60 frames per second the wait is about
  // 16.7 ms, and max guards against dividing by zero.
  if (mLastFrameMs < 0.0 || now - mLastFrameMs >= 1000.0 / std::max(1, FPS()))
  {
    // Takes the present time instead of adding one interval, so after a long pause there is one
    // frame and no burst to catch up.
    mLastFrameMs = now;
    // Off screen nothing is shown, so only the bubble's timing advances;
    // a snapshot draws the panel as it then is.
    if (mX11)
      OnFrameTimer();
    else
      for (int i = 0; i < NBubbleControls(); ++i)
        GetBubbleControl(i)->Update(now);
  }
}

void IGraphicsLinux::PumpX11Events()
{
  Display* d = mX11->display;
  // Event positions are pixels and the controls use editor points: at screen scale 2 and draw
  // scale 1.5, pixel 300 is point 100.
  const float pxPerPoint = GetScreenScale() * IGraphics::GetDrawScale();
  XEvent e;
  // mOpen and mX11 are tested again on each round, because a handler called below may close the
  // editor and free the state.
  while (mOpen && mX11 && XCheckWindowEvent(d, mX11->window, kWindowEvents, &e))
  {
    switch (e.type)
    {
      // Just marks the controls; the next frame tick draws, so a burst of Expose events costs a
      // single redraw.
      case Expose: SetAllControlsDirty(); break;
      case DestroyNotify: mX11->closed = true; break;
      case ButtonPress:
      {
        const float x = e.xbutton.x / pxPerPoint;
        const float y = e.xbutton.y / pxPerPoint;
        const unsigned int button = e.xbutton.button;
        const IMouseMod mod = ModFromAAX(AAXFromX11State(e.xbutton.state, button));
        // X11 reports the wheel as presses of buttons 4 and 5, one per notch. They leave before
        // the double-click bookkeeping, so scrolling does not disturb it.
        if (button == Button4 || button == Button5)
        {
          OnMouseWheel(x, y, mod, button == Button4 ? 1.f : -1.f);
          break;
        }
        if (button != Button1 && button != Button3)
          break;
        // The second press needs the same button, less than 400 ms and at most 3 pixels of
        // movement on each axis.
        const bool dbl = button == mX11->lastPressButton && e.xbutton.time - mX11->lastPressTime < 400 &&
                         std::abs(e.xbutton.x - mX11->lastPressX) < 4 && std::abs(e.xbutton.y - mX11->lastPressY) < 4;
        // Reset after a double click so that a third press counts as a new one. With presses at
        // 1000, 1300 and 1500 ms the second is a double click, and the third compares 1500 with 0
        // and is a plain press.
        mX11->lastPressTime = dbl ? 0 : e.xbutton.time;
        mX11->lastPressX = e.xbutton.x;
        mX11->lastPressY = e.xbutton.y;
        mX11->lastPressButton = button;
        mX11->buttonDown = true;
        mLastX = x;
        mLastY = y;
        if (dbl)
          OnMouseDblClick(x, y, mod);
        else
          OnMouseDown(x, y, mod);
        break;
      }
      case ButtonRelease:
      {
        if (e.xbutton.button != Button1 && e.xbutton.button != Button3)
          break;
        mX11->buttonDown = false;
        OnMouseUp(e.xbutton.x / pxPerPoint, e.xbutton.y / pxPerPoint,
                  ModFromAAX(AAXFromX11State(e.xbutton.state, e.xbutton.button)));
        break;
      }
      case MotionNotify:
      {
        // Reads the scale for every motion event, since a drag on the corner resizer can change it
        // while this loop is running.
        const float x = e.xmotion.x / (GetScreenScale() * IGraphics::GetDrawScale());
        const float y = e.xmotion.y / (GetScreenScale() * IGraphics::GetDrawScale());
        const IMouseMod mod = ModFromAAX(AAXFromX11State(e.xmotion.state, 0));
        if (mX11->buttonDown)
        {
          OnMouseDrag(x, y, x - mLastX, y - mLastY, mod);
          // The scale may have changed under the pointer.
          mLastX = e.xmotion.x / (GetScreenScale() * IGraphics::GetDrawScale());
          mLastY = e.xmotion.y / (GetScreenScale() * IGraphics::GetDrawScale());
        }
        else
        {
          OnMouseOver(x, y, mod);
          mLastX = x;
          mLastY = y;
        }
        break;
      }
      case LeaveNotify:
        // During a drag the pointer may leave the window while X11 keeps sending its motion here,
        // so the hover state is left alone until the button is up.
        if (!mX11->buttonDown)
          OnMouseOut();
        break;
      default: break;
    }
  }
}

// --- off-screen input: view points -> editor points ---------------------------------

void IGraphicsLinux::MouseDown(float x, float y, uint32_t modifiers)
{
  // View points are divided by the draw scale alone, as the screen scale applies to pixels: 150 at
  // a draw scale of 1.5 is 100. The result is kept as the start for the next MouseDrag.
  mLastX = x / IGraphics::GetDrawScale();
  mLastY = y / IGraphics::GetDrawScale();
  OnMouseDown(mLastX, mLastY, ModFromAAX(modifiers));
}

void IGraphicsLinux::MouseDblClick(float x, float y, uint32_t modifiers)
{
  mLastX = x / IGraphics::GetDrawScale();
  mLastY = y / IGraphics::GetDrawScale();
  OnMouseDblClick(mLastX, mLastY, ModFromAAX(modifiers));
}

void IGraphicsLinux::MouseDrag(float x, float y, uint32_t modifiers)
{
  const float ex = x / IGraphics::GetDrawScale();
  const float ey = y / IGraphics::GetDrawScale();
  OnMouseDrag(ex, ey, ex - mLastX, ey - mLastY, ModFromAAX(modifiers));
  // Converted again because the drag may have changed the scale. If view point 300 was 300 at
  // scale 1 and the scale is now 1.5, the stored value becomes 200, and a next event at the same
  // place gives a movement of 0.
  mLastX = x / IGraphics::GetDrawScale();
  mLastY = y / IGraphics::GetDrawScale();
}

void IGraphicsLinux::MouseUp(float x, float y, uint32_t modifiers)
{
  OnMouseUp(x / IGraphics::GetDrawScale(), y / IGraphics::GetDrawScale(), ModFromAAX(modifiers));
}

void IGraphicsLinux::MouseMove(float x, float y, uint32_t modifiers)
{
  OnMouseOver(x / IGraphics::GetDrawScale(), y / IGraphics::GetDrawScale(), ModFromAAX(modifiers));
}

void IGraphicsLinux::MouseWheel(float x, float y, float delta, uint32_t modifiers)
{
  OnMouseWheel(x / IGraphics::GetDrawScale(), y / IGraphics::GetDrawScale(), ModFromAAX(modifiers), delta);
}

bool IGraphicsLinux::WriteSnapshot(const char* path, char* error, int errorSize)
{
  std::string message;
  const bool ok = IGraphicsNanoVG::WriteSnapshot(path, message);
  if (!ok && error && errorSize > 0)
  {
    // strncpy adds no terminator when the text is too long, so the last byte is set by hand: a
    // buffer of 8 holds up to 7 characters. On success the buffer is not touched.
    std::strncpy(error, message.c_str(), static_cast<size_t>(errorSize) - 1);
    error[errorSize - 1] = '\0';
  }
  return ok;
}

} // namespace igraphics
} // namespace iplug
