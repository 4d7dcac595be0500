// Checks of the editor, opened off screen.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "HostBundle.h"
#include "HostParams.h"
#include "validate/CheckSupport.h"
#include "validate/Checks.h"

#include <unistd.h>

#include <chrono>

#include "aax/AAX_IEffectGUI.h"
#include "aax/AAX_IViewContainer.h"
#include "igraphics/IGraphicsOffscreen.h"

namespace vhost::checks {

// The host's side of an editor opened with no window system: the editor
// draws off screen and the host holds its input and pictures.
class OffscreenContainer final : public AAX_IViewContainer
{
public:
  int32_t GetType() override { return AAX_eViewContainer_Type_Offscreen; }
  void* GetPtr() override { return &mParent; }
  AAX_Result GetModifiers(uint32_t* outModifiers) override
  {
    if (outModifiers)
      *outModifiers = 0;
    return AAX_SUCCESS;
  }
  AAX_Result SetViewSize(AAX_Point& inSize) override
  {
    mSize = inSize;
    return AAX_SUCCESS;
  }
  // The editor handles every press itself.
  AAX_Result HandleParameterMouseDown(AAX_CParamID, uint32_t) override { return AAX_ERROR_UNIMPLEMENTED; }
  AAX_Result HandleParameterMouseDrag(AAX_CParamID, uint32_t) override { return AAX_ERROR_UNIMPLEMENTED; }
  AAX_Result HandleParameterMouseUp(AAX_CParamID, uint32_t) override { return AAX_ERROR_UNIMPLEMENTED; }

  iplug::igraphics::IOffscreenWindow* Window() const { return mParent.window; }

private:
  iplug::igraphics::IOffscreenParent mParent;
  AAX_Point mSize;
};

// One editor object of an instance, as a host holds it.
class HostEditor
{
public:
  HostEditor(HostBundle& bundle, HostInstance& instance)
  {
    auto create = reinterpret_cast<AAX_CreateEffectGUIProc>(bundle.EffectGUIFactory());
    mGui = create ? create() : nullptr;
    if (!mGui)
      Fail("the editor factory made no editor");
    mGui->AddRef();
    if (mGui->Initialize(instance.Interface()) != AAX_SUCCESS)
    {
      mGui->Release();
      Fail("the editor did not initialise");
    }
  }
  ~HostEditor()
  {
    mGui->SetViewContainer(nullptr);
    mGui->Uninitialize();
    mGui->Release();
  }
  HostEditor(const HostEditor&) = delete;
  HostEditor& operator=(const HostEditor&) = delete;

  // Opens the editor and checks that it is there, with a size.
  void Open(const std::string& where)
  {
    if (mGui->SetViewContainer(&mContainer) != AAX_SUCCESS)
      Fail(where + ": the editor refused to open off screen");
    AAX_Point size;
    mGui->GetViewSize(&size);
    if (!mContainer.Window() || !(size.horz > 0 && size.vert > 0))
      Fail(where + ": the editor did not open (view " + Num(size.horz) + " x " + Num(size.vert) + ")");
    Tick(3);
  }
  void Close(const std::string& where)
  {
    mGui->SetViewContainer(nullptr);
    AAX_Point size;
    mGui->GetViewSize(&size);
    if (mContainer.Window() || size.horz != 0 || size.vert != 0)
      Fail(where + ": the editor is still open after it was closed");
  }
  // The host's main-loop ticks, 5 ms apart in the editor's clock.
  void Tick(int n)
  {
    for (int i = 0; i < n; ++i)
    {
      mGui->TimerWakeup();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  AAX_IEffectGUI* Gui() const { return mGui; }
  OffscreenContainer& Container() { return mContainer; }

private:
  AAX_IEffectGUI* mGui = nullptr;
  OffscreenContainer mContainer;
};

std::shared_ptr<HostBundle> LoadBundleWithEditor(CheckContext& ctx)
{
  // Headless whatever the environment: no window system is reachable.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  if (!bundle->EffectGUIFactory())
    throw CheckSkipped("the bundle registers no editor factory");
  return bundle;
}

// The editor part of a state chunk: width, height, scale.
std::string EditorPart(const std::vector<uint8_t>& state)
{
  int32_t width = 0, height = 0;
  float scale = 0.0f;
  if (state.size() >= 12)
  {
    std::memcpy(&width, state.data(), 4);
    std::memcpy(&height, state.data() + 4, 4);
    std::memcpy(&scale, state.data() + 8, 4);
  }
  return std::to_string(width) + " x " + std::to_string(height) + " at " + Num(scale);
}

std::string CheckEditorOpenClose(CheckContext& ctx)
{
  auto bundle = LoadBundleWithEditor(ctx);
  const int warm = ctx.Count(20);
  HostInstance instance(bundle, 2, 48000.0);
  {
    HostEditor editor(*bundle, instance);
    editor.Open("cold open");
    editor.Close("cold open");
    // Closed, the state carries the size the editor had.
    const std::string part = EditorPart(instance.SaveState());
    if (part != "1043 x 243 at 1")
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
    HostEditor first(*bundle, instance), second(*bundle, other);
    first.Open("a new editor " + std::to_string(i + 1));
    second.Open("the editor of a new instance " + std::to_string(i + 1));
  }
  return "opened and closed cold, then " + std::to_string(warm) + " times warm, and " + std::to_string(warm) +
         " new editors of old and new instances, all off screen";
}

std::string CheckEditorWhileRendering(CheckContext& ctx)
{
  auto bundle = LoadBundleWithEditor(ctx);
  Rng rng(ctx.Seed());
  HostInstance instance(bundle, 2, 48000.0);
  const int opens = ctx.Count(20);
  const int blocks = RenderWhile(instance, rng(), 200, [&](const RenderProgress&) {
    HostEditor editor(*bundle, instance);
    for (int i = 0; i < opens; ++i)
    {
      editor.Open("open " + std::to_string(i + 1) + " while audio renders");
      editor.Tick(2);
      editor.Close("open " + std::to_string(i + 1) + " while audio renders");
    }
  });
  return std::to_string(opens) + " opens and closes while " + std::to_string(blocks) + " blocks rendered";
}

std::string CheckEditorRandomSets(CheckContext& ctx)
{
  auto bundle = LoadBundleWithEditor(ctx);
  Rng rng(ctx.Seed());
  HostInstance instance(bundle, 2, 48000.0);
  HostEditor editor(*bundle, instance);
  editor.Open("open");
  const int sets = ctx.Count(100);
  std::uniform_real_distribution<float> x(0.0f, 1043.0f), y(0.0f, 243.0f), dy(-60.0f, 60.0f);
  for (int s = 0; s < sets; ++s)
  {
    ApplySet(instance, RandomSet(instance, rng));
    for (const auto& parameter : instance.Parameters())
      editor.Gui()->ParameterUpdated(parameter.id.c_str());
    editor.Tick(1);
    // Now and then a press and drag somewhere on the panel.
    if (s % 10 == 0 && editor.Container().Window())
    {
      auto* window = editor.Container().Window();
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
  const bool drawn = editor.Container().Window() && editor.Container().Window()->WriteSnapshot(path, error, sizeof error);
  unsigned char signature[8] = {0};
  if (FILE* f = std::fopen(path, "rb"))
  {
    if (std::fread(signature, 1, sizeof signature, f) != sizeof signature)
      signature[0] = 0;
    std::fclose(f);
  }
  std::remove(path);
  if (!drawn)
    Fail(std::string("after the sets the editor cannot draw the panel: ") + error);
  if (std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8) != 0)
    Fail("after the sets the editor's picture is not a PNG file");
  editor.Close("close");
  return std::to_string(sets) + " random parameter sets (and " + std::to_string((sets + 9) / 10) +
         " mouse drags) with the editor open off screen; it still draws the panel";
}

} // namespace vhost::checks
