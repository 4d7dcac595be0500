#pragma once
// The host's side of the plug-in's editor: the editor object from the
// effect's slot-1 factory, the view container it opens in, and the host's
// main-loop ticks that run its timers. The editor command and the
// validation battery both drive the editor through these.

#include <cstdint>

#include "HostInstance.h"
#include "aax/AAX_IEffectGUI.h"
#include "aax/AAX_IViewContainer.h"
#include "igraphics/IGraphicsOffscreen.h"

namespace vhost {

// The period of the host's main loop.
inline constexpr int kEditorTickMs = 5;

// A view container of one type (an X11 window or an off-screen parent).
// This host keeps no controls of its own on parameters: every press goes to
// the editor.
class HostViewContainer final : public AAX_IViewContainer
{
public:
  HostViewContainer(int32_t type, void* ptr) : mType(type), mPtr(ptr) {}
  int32_t GetType() override { return mType; }
  void* GetPtr() override { return mPtr; }
  AAX_Result GetModifiers(uint32_t* outModifiers) override;
  AAX_Result SetViewSize(AAX_Point& size) override;
  AAX_Result HandleParameterMouseDown(AAX_CParamID, uint32_t) override { return AAX_ERROR_UNIMPLEMENTED; }
  AAX_Result HandleParameterMouseDrag(AAX_CParamID, uint32_t) override { return AAX_ERROR_UNIMPLEMENTED; }
  AAX_Result HandleParameterMouseUp(AAX_CParamID, uint32_t) override { return AAX_ERROR_UNIMPLEMENTED; }

  // The last size the editor asked for, in screen points, and how often it asked.
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int Resizes() const { return mResizes; }

private:
  int32_t mType;
  void* mPtr;
  int mWidth = 0;
  int mHeight = 0;
  int mResizes = 0;
};

// An off-screen parent and the container that hands it to the editor. The
// editor sets Window() while it is open there.
class OffscreenView
{
public:
  explicit OffscreenView(float screenScale = 1.f);
  OffscreenView(const OffscreenView&) = delete;
  OffscreenView& operator=(const OffscreenView&) = delete;

  HostViewContainer& Container() { return mContainer; }
  iplug::igraphics::IOffscreenWindow* Window() const { return mParent.window; }

private:
  iplug::igraphics::IOffscreenParent mParent;
  HostViewContainer mContainer;
};

// The editor object of an instance, initialised with it. Throws HostError
// when the plug-in registers no editor or it does not initialise.
class HostEditor
{
public:
  explicit HostEditor(HostInstance& instance);
  ~HostEditor();
  HostEditor(const HostEditor&) = delete;
  HostEditor& operator=(const HostEditor&) = delete;

  AAX_IEffectGUI* GUI() const { return mGUI; }
  // Opens the editor in the container; throws HostError when it reports no
  // size afterwards (it could not open). The container must outlive the
  // editor's stay in it.
  void Open(AAX_IViewContainer* container);
  void Close();
  AAX_Point ViewSize() const;
  // The host's main loop for a while: the editor's timers run every tick,
  // and once more at the end.
  void RunFor(double ms);
  // n ticks of the main loop.
  void Tick(int n);

private:
  AAX_IEffectGUI* mGUI = nullptr;
};

} // namespace vhost
