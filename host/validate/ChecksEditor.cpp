// Checks of the editor, opened off screen.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HostBundle.h"
#include "HostEditorDriver.h"
#include "HostEditorResources.h"
#include "HostParams.h"
#include "HostProduct.h"
#include "HostState.h"
#include "aax/AAX_IEffectGUI.h"
#include "aax/AAX_IViewContainer.h"
#include "igraphics/IGraphicsImageDecode.h"
#include "igraphics/IGraphicsOffscreen.h"
#include "igraphics/IGraphicsStructs.h"
#include "validate/CheckSupport.h"
#include "validate/Checks.h"

namespace vhost::checks {

namespace {

// The checks' own hold on an editor: opened off screen, and checked to be
// there with a size once open and gone once closed.
class CheckedEditor
{
public:
  CheckedEditor(HostInstance& instance) : mEditor(instance) {}

  void Open(const std::string& where)
  {
    try
    {
      mEditor.Open(&mView.Container());
    }
    catch (const std::exception& e)
    {
      Fail(where + ": " + e.what());
    }
    const AAX_Point size = mEditor.ViewSize();
    if (!mView.Window())
      Fail(where + ": the editor did not open (view " + Num(size.horz) + " x " + Num(size.vert) + ")");
    mEditor.Tick(3);
  }
  void Close(const std::string& where)
  {
    mEditor.Close();
    const AAX_Point size = mEditor.ViewSize();
    if (mView.Window() || size.horz != 0 || size.vert != 0)
      Fail(where + ": the editor is still open after it was closed");
  }
  void Tick(int n) { mEditor.Tick(n); }
  AAX_IEffectGUI* GUI() const { return mEditor.GUI(); }
  iplug::igraphics::IOffscreenWindow* Window() const { return mView.Window(); }

private:
  OffscreenView mView;
  HostEditor mEditor; // closes before the view goes
};

// The bundle, with an editor and every image the editor draws: a panel that
// draws nothing is not a pass. A missing font only leaves the value bubble
// without text, which the detail of a pass mentions.
struct EditorBundle
{
  std::shared_ptr<HostBundle> bundle;
  std::string note; // "" or " (the font is missing: ...)"
};

EditorBundle LoadBundleWithEditor(CheckContext& ctx)
{
  // Headless whatever the environment: no window system is reachable.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EditorBundle loaded{HostBundle::Load(ctx.Options().bundle), {}};
  if (!loaded.bundle->EffectGUIFactory())
    throw CheckSkipped("the bundle registers no editor factory");
  const EditorResourceReport resources = FindEditorResources();
  if (!resources.images.empty())
    Fail("the editor cannot find or decode its images: " + resources.Text());
  if (!resources.fonts.empty())
    loaded.note = " (the editor's font is missing, so its value bubble shows no text: " + resources.Text() + ")";
  return loaded;
}

std::string EditorPartText(const std::vector<uint8_t>& state)
{
  const std::optional<EditorPart> part = ReadEditorPart(state);
  if (!part)
    return "missing";
  return std::to_string(part->width) + " x " + std::to_string(part->height) + " at " + Num(part->Scale());
}

// The share of the picture's pixels that differ from its first pixel.
double ShareUnlikeFirstPixel(const iplug::igraphics::APIBitmap& picture)
{
  const size_t pixels = static_cast<size_t>(picture.mWidthPx) * static_cast<size_t>(picture.mHeightPx);
  size_t unlike = 0;
  for (size_t i = 1; i < pixels; ++i)
    if (std::memcmp(&picture.mPixels[4 * i], &picture.mPixels[0], 4) != 0)
      ++unlike;
  return pixels ? static_cast<double>(unlike) / static_cast<double>(pixels) : 0.0;
}

// The least share of a drawn panel's pixels that differ from its first one.
// The panel's background image alone gives far more.
constexpr double kLeastDrawnShare = 0.05;

} // namespace

std::string CheckEditorOpenClose(CheckContext& ctx)
{
  const EditorBundle loaded = LoadBundleWithEditor(ctx);
  const auto& bundle = loaded.bundle;
  const int warm = ctx.Count(20);
  HostInstance instance(bundle, 2, 48000.0);
  {
    CheckedEditor editor(instance);
    editor.Open("cold open");
    editor.Close("cold open");
    // Closed, the state carries the size the editor had.
    const std::string part = EditorPartText(instance.SaveState());
    if (part != std::to_string(product::kEditorWidth) + " x " + std::to_string(product::kEditorHeight) + " at 1")
      Fail("after the editor closed at its design size the state's editor part is " + part);
    for (int i = 0; i < warm; ++i)
    {
      editor.Open("warm open " + std::to_string(i + 1));
      editor.Close("warm open " + std::to_string(i + 1));
    }
  }
  // New editor objects of the same instance, and of new instances.
  for (int i = 0; i < warm; ++i)
  {
    HostInstance other(bundle, 1 + (i % 2), 44100.0);
    CheckedEditor first(instance), second(other);
    first.Open("a new editor " + std::to_string(i + 1));
    second.Open("the editor of a new instance " + std::to_string(i + 1));
  }
  return "opened and closed cold, then " + std::to_string(warm) + " times warm, and " + std::to_string(warm) +
         " new editors of old and new instances, all off screen" + loaded.note;
}

std::string CheckEditorWhileRendering(CheckContext& ctx)
{
  const EditorBundle loaded = LoadBundleWithEditor(ctx);
  const auto& bundle = loaded.bundle;
  Rng rng(ctx.Seed());
  HostInstance instance(bundle, 2, 48000.0);
  const int opens = ctx.Count(20);
  const int blocks = RenderWhile(instance, rng(), 200, [&](const RenderProgress&) {
    CheckedEditor editor(instance);
    for (int i = 0; i < opens; ++i)
    {
      editor.Open("open " + std::to_string(i + 1) + " while audio renders");
      editor.Tick(2);
      editor.Close("open " + std::to_string(i + 1) + " while audio renders");
    }
  });
  return std::to_string(opens) + " opens and closes while " + std::to_string(blocks) + " blocks rendered" + loaded.note;
}

std::string CheckEditorRandomSets(CheckContext& ctx)
{
  const EditorBundle loaded = LoadBundleWithEditor(ctx);
  const auto& bundle = loaded.bundle;
  Rng rng(ctx.Seed());
  HostInstance instance(bundle, 2, 48000.0);
  CheckedEditor editor(instance);
  editor.Open("open");
  const int sets = ctx.Count(100);
  std::uniform_real_distribution<float> x(0.0f, 1043.0f), y(0.0f, 243.0f), dy(-60.0f, 60.0f);
  for (int s = 0; s < sets; ++s)
  {
    ApplySet(instance, RandomSet(instance, rng));
    for (const auto& parameter : instance.Parameters())
      editor.GUI()->ParameterUpdated(parameter.id.c_str());
    editor.Tick(1);
    // Now and then a press and drag somewhere on the panel.
    if (s % 10 == 0 && editor.Window())
    {
      auto* window = editor.Window();
      const float px = x(rng), py = y(rng);
      window->MouseDown(px, py, 0);
      window->MouseDrag(px, py + dy(rng), 0);
      window->MouseUp(px, py, 0);
      editor.Tick(1);
    }
    RequireSaneState(instance, "set " + std::to_string(s + 1) + " with the editor open");
  }
  RequireCleanAudio(instance, rng, "after the sets");
  // The editor still draws.
  char path[] = "/tmp/velmora-validate-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0)
    Fail("cannot make a temporary file for the editor's picture");
  close(fd);
  char error[256] = {0};
  const bool drawn = editor.Window() && editor.Window()->WriteSnapshot(path, error, sizeof error);
  iplug::igraphics::APIBitmap picture;
  const bool decoded = drawn && iplug::igraphics::DecodeImageFile(path, picture);
  std::remove(path);
  if (!drawn)
    Fail(std::string("after the sets the editor cannot draw the panel: ") + error);
  if (!decoded)
    Fail("after the sets the editor's picture is not an image file");
  // A panel drawn in one colour shows nothing: its images are missing.
  const double drawnShare = ShareUnlikeFirstPixel(picture);
  if (drawnShare < kLeastDrawnShare)
    Fail("after the sets the editor's picture is nearly one colour (" + Num(100.0 * drawnShare) +
         " % of its pixels differ from the first): the panel draws nothing");
  editor.Close("close");
  return std::to_string(sets) + " random parameter sets (and " + std::to_string((sets + 9) / 10) +
         " mouse drags) with the editor open off screen; it still draws the panel (" +
         Num(std::round(100.0 * drawnShare)) + " % of its pixels unlike the first)" + loaded.note;
}

} // namespace vhost::checks
