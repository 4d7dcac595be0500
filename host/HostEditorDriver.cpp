/*
 * Drives a plug-in editor from the host's side: creates it, puts it in a view container, and wakes
 * its timers from the calling thread. The constructor creates and initialises the editor, Open
 * attaches it, and RunFor or Tick must then be called for its timers to advance. Closing only
 * detaches the container, so the same editor can be given another one.
 */
#include "HostEditorDriver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "HostError.h"

namespace vhost {

AAX_Result HostViewContainer::GetModifiers(uint32_t* outModifiers)
{
  if (outModifiers)
    *outModifiers = 0;
  return AAX_SUCCESS;
}

AAX_Result HostViewContainer::SetViewSize(AAX_Point& size)
{
  mWidth = static_cast<int>(std::lround(size.horz));
  mHeight = static_cast<int>(std::lround(size.vert));
  ++mResizes;
  return AAX_SUCCESS;
}

// The container keeps the address of mParent, which is why the view must not be copied.
OffscreenView::OffscreenView(float screenScale) : mContainer(AAX_eViewContainer_Type_Offscreen, &mParent)
{
  mParent.screenScale = screenScale;
}

HostEditor::HostEditor(HostInstance& instance)
{
  auto create = reinterpret_cast<AAX_CreateEffectGUIProc>(instance.Bundle().EffectGUIFactory());
  if (!create)
    throw HostError("the plug-in registers no editor");
  mGUI = create();
  if (!mGUI)
    throw HostError("the plug-in's editor factory gave no editor");
  mGUI->AddRef();
  if (mGUI->Initialize(instance.Interface()) != AAX_SUCCESS)
  {
    // A constructor that throws gets no destructor call, so the reference is dropped by hand.
    mGUI->Release();
    throw HostError("the plug-in's editor did not initialise");
  }
}

HostEditor::~HostEditor()
{
  // Detaches first, so that the editor leaves its container before being uninitialised, even if
  // Close was not called.
  mGUI->SetViewContainer(nullptr);
  mGUI->Uninitialize();
  mGUI->Release();
}

void HostEditor::Open(AAX_IViewContainer* container)
{
  mGUI->SetViewContainer(container);
  // The size is the sign of success here: zero or less in either direction counts as not opened.
  const AAX_Point size = ViewSize();
  if (size.horz <= 0.f || size.vert <= 0.f)
    throw HostError("the plug-in's editor could not open (no OpenGL drawing surface)");
}

void HostEditor::Close()
{
  mGUI->SetViewContainer(nullptr);
}

AAX_Point HostEditor::ViewSize() const
{
  AAX_Point size;
  mGUI->GetViewSize(&size);
  return size;
}

// Sleeps at most one tick, and less when the deadline is nearer: 12 ms is slept as about 5, 5 and
// 2. Even 0 ms wakes the timers twice, once in the loop and once after it.
void HostEditor::RunFor(double ms)
{
  using Clock = std::chrono::steady_clock;
  const auto end =
    Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
  for (;;)
  {
    mGUI->TimerWakeup();
    const auto left = end - Clock::now();
    if (left <= Clock::duration::zero())
      break;
    const Clock::duration tick = std::chrono::milliseconds(kEditorTickMs);
    std::this_thread::sleep_for(std::min(left, tick));
  }
  mGUI->TimerWakeup();
}

void HostEditor::Tick(int n)
{
  for (int i = 0; i < n; ++i)
  {
    mGUI->TimerWakeup();
    std::this_thread::sleep_for(std::chrono::milliseconds(kEditorTickMs));
  }
}

} // namespace vhost
