// velmora-host editor BUNDLE [--window] [--snapshot FILE.png] [--scale S]
//   [--screen-scale 1|2] [--load-state FILE] [--save-state FILE]
//   [--set NAME=VALUE ...] [--gesture G ...]
//
// Opens the plug-in's editor the way a host does: through the effect's
// editor factory, in a view container. With --window the editor is shown in
// an X11 window until that window is closed; otherwise it runs off screen,
// the gestures (in editor points) are sent to it as mouse input, and
// --snapshot renders the panel as it then looks. Afterwards every
// parameter's value is printed. The editor opens even without its files;
// an image it cannot find or decode is then an error once the panel has
// been shown (and the snapshot written), a missing font a warning.
//
// Gestures: "click X,Y", "dblclick X,Y", "rclick X,Y", "drag X,Y DX,DY [shift]",
// "wheel X,Y D [shift]", "resize X,Y" (drag the corner handle to that point of
// the view, in screen points) and "wait MS".

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HostBundle.h"
#include "HostCliValidators.h"
#include "HostEditorDriver.h"
#include "HostEditorResources.h"
#include "HostError.h"
#include "HostInstance.h"
#include "HostParams.h"
#include "HostProduct.h"
#include "HostSafeFile.h"
#include "HostSetup.h"
#include "HostState.h"
#include "cmd/Commands.h"

// Last: Xlib's macros (Success, None, Status) must not reach the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vhost {
namespace {

using product::kEditorHeight;
using product::kEditorWidth;

struct EditorOptions
{
  std::string bundle;
  bool window = false;
  std::string snapshot;
  double scale = 0.0;
  int screenScale = 1;
  std::string loadState;
  std::string saveState;
  std::vector<std::string> sets;
  std::vector<std::string> gestures;
};

// --- gestures -------------------------------------------------------------------

struct Gesture
{
  enum EKind
  {
    kClick,
    kDblClick,
    kRClick,
    kDrag,
    kWheel,
    kResize,
    kWait
  };
  EKind kind;
  float x = 0.f, y = 0.f, dx = 0.f, dy = 0.f;
  double amount = 0.0;
  bool shift = false;
  std::string text;
};

bool ParsePair(const std::string& token, float& a, float& b)
{
  const size_t comma = token.find(',');
  if (comma == std::string::npos)
    return false;
  char* end = nullptr;
  const std::string first = token.substr(0, comma), second = token.substr(comma + 1);
  a = std::strtof(first.c_str(), &end);
  if (first.empty() || *end || !std::isfinite(a))
    return false;
  b = std::strtof(second.c_str(), &end);
  return !second.empty() && !*end && std::isfinite(b);
}

Gesture ParseGesture(const std::string& text)
{
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;)
    words.push_back(w);
  auto fail = [&](const char* why) -> Gesture {
    throw HostError("bad gesture '" + text + "': " + why +
                    " (use click X,Y | dblclick X,Y | rclick X,Y | drag X,Y DX,DY [shift] | wheel X,Y D [shift] |"
                    " resize X,Y | wait MS)");
  };
  if (words.empty())
    return fail("empty");
  Gesture g;
  g.text = text;
  const std::string& verb = words[0];
  const bool shift = words.size() >= 1 && words.back() == "shift";
  if (verb == "click" || verb == "dblclick" || verb == "rclick" || verb == "resize")
  {
    if (words.size() != 2 || !ParsePair(words[1], g.x, g.y))
      return fail("expected one point X,Y");
    g.kind = verb == "click"      ? Gesture::kClick
             : verb == "dblclick" ? Gesture::kDblClick
             : verb == "rclick"   ? Gesture::kRClick
                                  : Gesture::kResize;
  }
  else if (verb == "drag")
  {
    if (words.size() != (shift ? 4u : 3u) || !ParsePair(words[1], g.x, g.y) || !ParsePair(words[2], g.dx, g.dy))
      return fail("expected X,Y DX,DY [shift]");
    g.kind = Gesture::kDrag;
    g.shift = shift;
  }
  else if (verb == "wheel")
  {
    char* end = nullptr;
    if (words.size() != (shift ? 4u : 3u) || !ParsePair(words[1], g.x, g.y))
      return fail("expected X,Y D [shift]");
    g.amount = std::strtod(words[2].c_str(), &end);
    if (*end || !std::isfinite(g.amount))
      return fail("the wheel amount is not a number");
    g.kind = Gesture::kWheel;
    g.shift = shift;
  }
  else if (verb == "wait")
  {
    char* end = nullptr;
    if (words.size() != 2)
      return fail("expected MS");
    g.amount = std::strtod(words[1].c_str(), &end);
    if (*end || !std::isfinite(g.amount) || g.amount < 0.0 || g.amount > 600000.0)
      return fail("expected a wait of 0 to 600000 ms");
    g.kind = Gesture::kWait;
  }
  else
    return fail("unknown gesture");
  return g;
}

// --- output -------------------------------------------------------------------------

void PrintParameters(const HostInstance& instance)
{
  for (const HostParameter& parameter : instance.Parameters())
  {
    const double value = instance.Value(parameter);
    const std::string text = DisplayTextFor(parameter, value);
    std::printf("%-14s value %-10g normalised %-10.6g shown as \"%s\"%s%s\n", parameter.name.c_str(), value,
                instance.Normalized(parameter), instance.HostDisplay(parameter).c_str(),
                text.empty() ? "" : ", in the editor ", text.empty() ? "" : ("\"" + text + "\"").c_str());
  }
}

// --- off screen -------------------------------------------------------------------------

void RunGesture(HostEditor& editor, iplug::igraphics::IOffscreenWindow& view, const Gesture& g)
{
  const float s = view.GetDrawScale();
  const uint32_t mods = g.shift ? AAX_eModifiers_Shift : AAX_eModifiers_None;
  const float x = g.x * s, y = g.y * s;
  switch (g.kind)
  {
    case Gesture::kClick:
      view.MouseMove(x, y, 0);
      view.MouseDown(x, y, 0);
      view.MouseUp(x, y, 0);
      break;
    case Gesture::kDblClick:
      view.MouseMove(x, y, 0);
      view.MouseDown(x, y, 0);
      view.MouseUp(x, y, 0);
      view.MouseDblClick(x, y, 0);
      view.MouseUp(x, y, 0);
      break;
    case Gesture::kRClick:
      view.MouseMove(x, y, 0);
      view.MouseDown(x, y, AAX_eModifiers_SecondaryButton);
      view.MouseUp(x, y, AAX_eModifiers_SecondaryButton);
      break;
    case Gesture::kDrag:
    {
      view.MouseMove(x, y, mods);
      view.MouseDown(x, y, mods);
      const float tx = (g.x + g.dx) * s, ty = (g.y + g.dy) * s;
      view.MouseDrag(tx, ty, mods);
      editor.RunFor(0);
      view.MouseUp(tx, ty, mods);
      break;
    }
    case Gesture::kWheel:
      view.MouseMove(x, y, mods);
      view.MouseWheel(x, y, static_cast<float>(g.amount), mods);
      break;
    case Gesture::kResize:
    {
      // The handle's middle: 20 screen points square in the bottom-right corner.
      const float hx = static_cast<float>(view.GetViewWidth()) - 10.f;
      const float hy = static_cast<float>(view.GetViewHeight()) - 10.f;
      view.MouseMove(hx, hy, 0);
      view.MouseDown(hx, hy, 0);
      view.MouseDrag(g.x, g.y, 0);
      view.MouseUp(g.x, g.y, 0);
      break;
    }
    case Gesture::kWait: editor.RunFor(g.amount); break;
  }
  editor.RunFor(0);
}

void WriteSnapshot(iplug::igraphics::IOffscreenWindow& view, const std::string& path)
{
  SafeOutputFile file{OutputTarget(path, "snapshot")};
  const std::string written = file.DescriptorPath();
  char error[512] = {0};
  if (!view.WriteSnapshot(written.c_str(), error, sizeof error))
  {
    std::string why = error;
    for (size_t at; (at = why.find(written)) != std::string::npos;)
      why.replace(at, written.size(), path);
    throw HostError("cannot write snapshot " + path + (why.empty() ? std::string() : ": " + why));
  }
  file.Commit();
}

void RunOffscreen(HostEditor& editor, const EditorOptions& o, const std::vector<Gesture>& gestures)
{
  OffscreenView view(static_cast<float>(o.screenScale));
  // The editor keeps pointers to the container and the parent: it closes
  // before they go, also when a step below fails.
  struct CloseOnExit
  {
    HostEditor& editor;
    ~CloseOnExit() { editor.Close(); }
  } closeOnExit{editor};
  editor.Open(&view.Container());
  if (!view.Window())
    throw HostError("the plug-in's editor gave the host no off-screen view");
  editor.RunFor(0);
  for (const Gesture& g : gestures)
    RunGesture(editor, *view.Window(), g);
  if (!o.snapshot.empty())
    WriteSnapshot(*view.Window(), o.snapshot);
  std::printf("editor: %d x %d screen points, scale %g\n", view.Window()->GetViewWidth(),
              view.Window()->GetViewHeight(), static_cast<double>(view.Window()->GetDrawScale()));
  if (!o.snapshot.empty())
    std::printf("snapshot: %s\n", o.snapshot.c_str());
}

// --- in a window ---------------------------------------------------------------------

std::atomic<bool> gStop{false};
extern "C" void OnStopSignal(int)
{
  gStop.store(true);
}

// The window can be destroyed from outside at any moment (by the window
// manager or another client) while the editor still draws into it. X tells
// of that only through errors that name the vanished window or drawable,
// from the core protocol or from GLX, and Xlib's default handler ends the
// process on them. This host ignores those; every other error goes to the
// handler that was there before.
XErrorHandler gPreviousXErrorHandler = nullptr;
int gGLXFirstError = -1; // the server's first GLX error code, -1 without GLX
constexpr int kGLXBadDrawable = 2, kGLXBadCurrentWindow = 11, kGLXBadWindow = 12; // offsets from it
extern "C" int OnXError(Display* display, XErrorEvent* error)
{
  const int code = error->error_code;
  if (code == BadWindow || code == BadDrawable)
    return 0;
  if (gGLXFirstError >= 0 && (code == gGLXFirstError + kGLXBadDrawable ||
                              code == gGLXFirstError + kGLXBadCurrentWindow || code == gGLXFirstError + kGLXBadWindow))
    return 0;
  return gPreviousXErrorHandler ? gPreviousXErrorHandler(display, error) : 0;
}

void RunWindow(HostEditor& editor)
{
  Display* display = XOpenDisplay(nullptr);
  if (!display)
  {
    const char* name = std::getenv("DISPLAY");
    throw HostError(std::string("cannot open the X display") +
                    (name && *name ? std::string(" '") + name + "'" : std::string(" (DISPLAY is not set)")) +
                    " for --window");
  }
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attribs;
  std::memset(&attribs, 0, sizeof attribs);
  attribs.event_mask = StructureNotifyMask;
  attribs.background_pixel = BlackPixel(display, screen);
  Window top = XCreateWindow(display, RootWindow(display, screen), 0, 0, kEditorWidth, kEditorHeight, 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWEventMask | CWBackPixel, &attribs);
  XStoreName(display, top, "Velmora");
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, top, &deleteWindow, 1);
  XMapWindow(display, top);
  XSync(display, False);

  HostViewContainer container(AAX_eViewContainer_Type_XWindow, reinterpret_cast<void*>(static_cast<uintptr_t>(top)));
  try
  {
    editor.Open(&container);
  }
  catch (...)
  {
    editor.Close();
    XDestroyWindow(display, top);
    XCloseDisplay(display);
    throw;
  }
  std::printf("editor window 0x%lx open; close it to finish\n", static_cast<unsigned long>(top));
  std::fflush(stdout);

  int glxOpcode = 0, glxFirstEvent = 0;
  if (!XQueryExtension(display, "GLX", &glxOpcode, &glxFirstEvent, &gGLXFirstError))
    gGLXFirstError = -1;
  gPreviousXErrorHandler = XSetErrorHandler(OnXError);
  auto previousInt = std::signal(SIGINT, OnStopSignal);
  auto previousTerm = std::signal(SIGTERM, OnStopSignal);
  int resizesSeen = -1;
  bool open = true;
  for (;;)
  {
    if (container.Resizes() != resizesSeen)
    {
      resizesSeen = container.Resizes();
      XResizeWindow(display, top, static_cast<unsigned>(std::max(1, container.Width())),
                    static_cast<unsigned>(std::max(1, container.Height())));
      XFlush(display);
    }
    while (XPending(display))
    {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == DestroyNotify && e.xdestroywindow.window == top)
        open = false;
      else if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == deleteWindow)
        open = false;
    }
    if (!open || gStop.load())
      break;
    editor.RunFor(kEditorTickMs);
  }
  std::signal(SIGINT, previousInt);
  std::signal(SIGTERM, previousTerm);
  editor.Close();
  if (open)
    XDestroyWindow(display, top);
  XCloseDisplay(display);
  XSetErrorHandler(gPreviousXErrorHandler);
}

// --- the command ---------------------------------------------------------------------

int RunEditor(const EditorOptions& o)
{
  if (o.window && (!o.snapshot.empty() || !o.gestures.empty()))
    throw HostError("--window shows the editor to a user; --snapshot and --gesture run off screen only");
  std::vector<Gesture> gestures;
  for (const auto& text : o.gestures)
    gestures.push_back(ParseGesture(text));
  // --load-state X --save-state X is fine: X is read completely before anything is written.
  RequireDistinctFiles({{"--snapshot", o.snapshot}, {"--load-state", o.loadState}, {"--save-state", o.saveState}},
                       {{"--load-state", "--save-state"}});
  if (!o.snapshot.empty())
    OutputTarget(o.snapshot, "snapshot");
  if (!o.saveState.empty())
    OutputTarget(o.saveState, "state file");
  if (o.window && !std::getenv("DISPLAY"))
    throw HostError("cannot open the X display for --window: DISPLAY is not set");

  PreparedInstance prepared = PrepareInstance({o.bundle, 2, 48000.0, o.loadState, o.sets});
  HostInstance& instance = *prepared.instance;
  if (o.scale != 0.0)
  {
    // The editor opens at the size and scale the saved state remembers.
    std::vector<uint8_t> state = instance.SaveState();
    if (std::optional<EditorPart> part = ReadEditorPart(state))
    {
      if (part->width == 0 || part->height == 0)
      {
        part->width = product::kEditorWidth;
        part->height = product::kEditorHeight;
      }
      part->SetScale(static_cast<float>(o.scale));
      WriteEditorPart(state, *part);
      instance.LoadState(state);
    }
  }

  // What the editor will not find of its files: it opens without them, and
  // the host says so once the panel has been shown.
  const EditorResourceReport resources = FindEditorResources();
  {
    HostEditor editor(instance);
    if (o.window)
      RunWindow(editor);
    else
      RunOffscreen(editor, o, gestures);
  }
  PrintParameters(instance);
  if (!o.saveState.empty())
  {
    WriteStateFile(o.saveState, instance.SaveState());
    std::printf("saved state to %s\n", o.saveState.c_str());
  }
  if (!resources.images.empty())
    throw HostError("editor resources missing: " + resources.Text() + " (the panel was drawn without them)");
  if (!resources.fonts.empty())
    std::fprintf(stderr, "velmora-host: warning: editor font missing, so the value bubble shows no text: %s\n",
                 resources.Text().c_str());
  return 0;
}

} // namespace

CommandInfo EditorCommand()
{
  return CommandInfo{
    "editor", "Open the plug-in's editor off screen (gestures, snapshot) or in an X11 window",
    [](CLI::App& sub) -> CommandRun {
      auto o = std::make_shared<EditorOptions>();
      sub.add_option("bundle", o->bundle, "Plug-in bundle (NAME.aaxplugin)")->required();
      sub.add_flag("--window", o->window, "Show the editor in an X11 window until it is closed");
      sub.add_option("--snapshot", o->snapshot, "Render the panel after the gestures into this PNG file");
      sub.add_option("--scale", o->scale, "Open the editor at this draw scale (0.5 to 2.0)")
        ->check(CLI::Range(0.5, 2.0) & FiniteNumber());
      sub.add_option("--screen-scale", o->screenScale, "Pixel density of the off-screen view: 1 or 2")
        ->check(CLI::IsMember({1, 2}));
      sub.add_option("--load-state", o->loadState, "Restore this state file before opening the editor");
      sub.add_option("--save-state", o->saveState, "Write the state after the editor closed to this file");
      sub.add_option("--set", o->sets, "NAME=VALUE before opening the editor; repeatable");
      sub.add_option("--gesture", o->gestures,
                     "Mouse input in editor points: \"click X,Y\", \"dblclick X,Y\", \"rclick X,Y\", "
                     "\"drag X,Y DX,DY [shift]\", \"wheel X,Y D [shift]\", \"resize X,Y\", \"wait MS\"; repeatable");
      return [o] { return RunEditor(*o); };
    }};
}

} // namespace vhost
