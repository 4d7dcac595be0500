#pragma once
// Helpers for the editor tests: a temporary Music folder that the resource
// lookup searches, small test images, and an editor opened off screen the
// way a host opens it (instance, slot-1 editor object, view container).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/FakeHost.h"
#include "aax/AAX_IEffectGUI.h"
#include "aax/AAX_IViewContainer.h"
#include "editor/VelmoraEditor.h"
#include "igraphics/IGraphicsImageDecode.h"
#include "igraphics/IGraphicsLinux.h"
#include "igraphics/IGraphicsOffscreen.h"
#include "iplug/IPlugAAX_View.h"
#include "support/TempDir.h"

namespace edtest {

namespace fs = std::filesystem;
using namespace iplug::igraphics;

using velmora::test::TempDir;

// An RGBA PNG of w x h pixels; each pixel's colour says which frame band it is in.
inline void WriteTestPNG(const fs::path& path, int w, int h, unsigned char red = 200)
{
  std::vector<unsigned char> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      unsigned char* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4u];
      p[0] = red;
      p[1] = static_cast<unsigned char>(y % 256);
      p[2] = static_cast<unsigned char>(x % 256);
      p[3] = 255;
    }
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(WritePNGFile(path.string().c_str(), w, h, px.data()));
}

// $XDG_MUSIC_DIR pointed at a temporary folder for the test's lifetime; the
// plug-in's shared resources are its "Velmora/Resources".
class MusicFolder
{
public:
  MusicFolder()
  {
    if (const char* old = std::getenv("XDG_MUSIC_DIR"))
    {
      mHadOld = true;
      mOld = old;
    }
    ::setenv("XDG_MUSIC_DIR", mDir.Path().c_str(), 1);
    fs::create_directories(Resources());
  }
  ~MusicFolder()
  {
    if (mHadOld)
      ::setenv("XDG_MUSIC_DIR", mOld.c_str(), 1);
    else
      ::unsetenv("XDG_MUSIC_DIR");
  }
  fs::path Root() const { return mDir.Path(); }
  fs::path Resources() const { return mDir.Path() / "Velmora" / "Resources"; }

  // The project's real panel art (and font), except the files named.
  void AddArt(const std::vector<std::string>& except = {})
  {
    for (const auto& entry : fs::directory_iterator(VELMORA_ART_DIR))
    {
      const std::string name = entry.path().filename().string();
      bool skip = false;
      for (const auto& e : except)
        skip = skip || name == e || name.rfind(e.substr(0, e.rfind('.')) + "@", 0) == 0;
      if (!skip)
        fs::copy_file(entry.path(), Resources() / name, fs::copy_options::overwrite_existing);
    }
  }

private:
  TempDir mDir;
  bool mHadOld = false;
  std::string mOld;
};

// The host's side of the editor window, off screen. It records the presses
// it was offered and can take them.
class TestViewContainer : public AAX_IViewContainer
{
public:
  int32_t GetType() override { return AAX_eViewContainer_Type_Offscreen; }
  void* GetPtr() override { return &parent; }
  AAX_Result GetModifiers(uint32_t* out) override
  {
    *out = 0;
    return AAX_SUCCESS;
  }
  AAX_Result SetViewSize(AAX_Point& size) override
  {
    viewSizes.push_back(size);
    return AAX_SUCCESS;
  }
  AAX_Result HandleParameterMouseDown(AAX_CParamID id, uint32_t modifiers) override
  {
    offered.push_back(id);
    return takePresses ? AAX_SUCCESS : AAX_ERROR_UNIMPLEMENTED;
  }
  AAX_Result HandleParameterMouseDrag(AAX_CParamID, uint32_t) override { return AAX_ERROR_UNIMPLEMENTED; }
  AAX_Result HandleParameterMouseUp(AAX_CParamID, uint32_t) override { return AAX_ERROR_UNIMPLEMENTED; }

  IOffscreenParent parent;
  bool takePresses = false;
  std::vector<std::string> offered;
  std::vector<AAX_Point> viewSizes;
};

// One instance with its editor object, as a host holds them; the editor is
// opened off screen by Open().
class EditorHost
{
public:
  explicit EditorHost(float screenScale = 1.f) : mInstance(44100.0f, &mAutomation)
  {
    mView.parent.screenScale = screenScale;
    mGUI = iplug::AAX_CEffectGUI_IPLUG::Create();
    mGUI->AddRef();
    mGUI->Initialize(&mInstance.Api());
  }
  ~EditorHost()
  {
    mGUI->SetViewContainer(nullptr);
    mGUI->Uninitialize();
    mGUI->Release();
  }

  // Opens the editor and puts the context on a clock the test moves.
  void Open()
  {
    ASSERT_EQ(mGUI->SetViewContainer(&mView), AAX_SUCCESS);
    ASSERT_NE(Plug().GetUI(), nullptr) << "the editor did not open";
    ASSERT_NE(mView.parent.window, nullptr);
    G().SetClock([this] { return mNowMs; });
  }
  void Close() { mGUI->SetViewContainer(nullptr); }

  Velmora& Plug() { return mInstance.Plug(); }
  velmora::test::HostedInstance& Instance() { return mInstance; }
  velmora::test::FakeAutomation& Automation() { return mAutomation; }
  AAX_IEffectGUI& GUI() { return *mGUI; }
  TestViewContainer& View() { return mView; }
  IGraphicsLinux& G() { return *dynamic_cast<IGraphicsLinux*>(Plug().GetUI()); }
  IOffscreenWindow& Window() { return *mView.parent.window; }

  // Control i of the panel's table (0 to 8); the background is in front of them.
  IControl* Control(int i) { return G().GetControl(i + 1); }
  double Normalized(int paramIdx) { return Plug().GetParam(paramIdx)->GetNormalized(); }
  double Value(int paramIdx) { return Plug().GetParam(paramIdx)->Value(); }

  // Mouse input in editor points, through the off-screen window (view points).
  float S() { return Window().GetDrawScale(); }
  void Move(float x, float y, uint32_t mods = 0) { Window().MouseMove(x * S(), y * S(), mods); }
  void Press(float x, float y, uint32_t mods = 0) { Window().MouseDown(x * S(), y * S(), mods); }
  void DragTo(float x, float y, uint32_t mods = 0) { Window().MouseDrag(x * S(), y * S(), mods); }
  void Release(float x, float y, uint32_t mods = 0) { Window().MouseUp(x * S(), y * S(), mods); }
  void Click(float x, float y, uint32_t mods = 0)
  {
    Press(x, y, mods);
    Release(x, y, mods);
  }
  void DblClick(float x, float y)
  {
    Click(x, y);
    Window().MouseDblClick(x * S(), y * S(), 0);
    Release(x, y);
  }
  // A press at (x, y), one movement by (dx, dy), release.
  void Drag(float x, float y, float dx, float dy, uint32_t mods = 0)
  {
    Press(x, y, mods);
    DragTo(x + dx, y + dy, mods);
    Release(x + dx, y + dy, mods);
  }
  void Wheel(float x, float y, float d, uint32_t mods = 0) { Window().MouseWheel(x * S(), y * S(), d, mods); }

  // Moves the clock and lets the host's main loop run once.
  void Advance(double ms)
  {
    mNowMs += ms;
    mGUI->TimerWakeup();
  }
  double Now() const { return mNowMs; }

  IBubbleControl& Bubble() { return *G().GetBubbleControl(0); }

private:
  velmora::test::FakeAutomation mAutomation;
  velmora::test::HostedInstance mInstance;
  TestViewContainer mView;
  AAX_IEffectGUI* mGUI = nullptr;
  double mNowMs = 1000.0;
};

// Centre of control i of the panel table, in editor points.
inline std::pair<float, float> Centre(EditorHost& host, int i)
{
  const IRECT r = host.Control(i)->GetRECT();
  return {r.MW(), r.MH()};
}

} // namespace edtest
