#pragma once
// IGEditorDelegate: the editor delegate of the IGraphics toolkit. It holds
// the two function objects that make the editor (the graphics factory and
// the layout), owns the graphics context while the editor is open, and
// remembers the editor's width, height and scale while it is closed. The
// saved state's editor part is written and read here.
//
// Threads: the main thread opens, resizes and closes the editor. A save may
// come on any thread; it reads the size mirror and never the context. A
// restore may come on any thread too; its editor part runs under mUIMutex,
// which opening and closing also hold, so the context it resizes and whose
// controls it updates cannot be deleted under it. The main thread's own
// longer uses of the context (the view's hook-up, its timer) run under the
// same lock through WithUI and TryWithUI. The lock may be taken again on the
// same thread.

#include <atomic>
#include <functional>
#include <mutex>

#include "igraphics/IGUISizeMirror.h"
#include "iplug/IPlugEditorDelegate.h"
#include "iplug/IPlugStructs.h"

namespace iplug {
namespace igraphics {

class IGraphics;

using MakeGraphicsFunc = std::function<IGraphics*()>;
using LayoutFunc = std::function<void(IGraphics*)>;

class IGEditorDelegate : public IEditorDelegate
{
public:
  explicit IGEditorDelegate(int nParams);
  ~IGEditorDelegate() override;

  // --- the editor window ---

  // mMakeGraphicsFunc's new context, or null when none is set.
  virtual IGraphics* CreateGraphics();
  // Runs mLayoutFunc on a new context.
  virtual void LayoutUI(IGraphics* pGraphics);
  // Creates the context if there is none, applies the remembered size when
  // width, height and scale are all non-zero, and opens it in pParent.
  void* OpenWindow(void* pParent);
  // Remembers the context's width, height and scale, closes and destroys it.
  void CloseWindow();
  // The open editor's context, or null.
  IGraphics* GetUI() const { return mGraphics.load(std::memory_order_acquire); }
  // Runs f with the open editor's context (or null) while no restore can
  // resize it or update its controls and no close can delete it.
  template <class F>
  void WithUI(F&& f)
  {
    std::lock_guard<std::recursive_mutex> lock(mUIMutex);
    f(GetUI());
  }
  // The same, unless another thread holds the editor now: then nothing runs
  // and the result is false (for a timer that comes again soon).
  template <class F>
  bool TryWithUI(F&& f)
  {
    std::unique_lock<std::recursive_mutex> lock(mUIMutex, std::try_to_lock);
    if (!lock.owns_lock())
      return false;
    f(GetUI());
    return true;
  }

  // The open editor's width, height and scale as its last resize left them,
  // read from the mirror on any thread; false (and nothing written) when no
  // editor is open.
  bool GetUISize(int& width, int& height, float& scale) const;
  // The context tells its new size here (IGraphics::Resize); only the open
  // editor's context is mirrored.
  void OnUIResized(const IGraphics& graphics);

  // Whether a remembered or restored size can be applied to an editor: width,
  // height and scale all non-zero and the scale a finite number.
  static bool IsApplicableSize(int width, int height, float scale);

  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override;
  // With an editor open, every parameter's control receives its normalised
  // value, on the calling thread, while the editor is kept open.
  void OnRestoreState() override;

  // --- saved state: width (int32), height (int32), scale (float) ---

  // Appends the open editor's size (from the mirror), or else the remembered
  // one. Takes no lock. Always true.
  bool SerializeEditorState(IByteChunk& chunk) const;
  // Reads the three fields in turn; a field that cannot be read counts as 0
  // and so do the ones after it. With no editor open the values become the
  // remembered ones, unchecked and bit for bit; with one open and an
  // applicable size (IsApplicableSize), the editor is resized on the calling
  // thread. Returns the position after the scale, or -1 when a field was
  // missing.
  int UnserializeEditorState(const IByteChunk& chunk, int startPos);

  int GetLastWidth() const { return mLastWidth.load(std::memory_order_relaxed); }
  int GetLastHeight() const { return mLastHeight.load(std::memory_order_relaxed); }
  float GetLastScale() const { return mLastScale.load(std::memory_order_relaxed); }
  void SetLastSize(int width, int height, float scale);

protected:
  MakeGraphicsFunc mMakeGraphicsFunc;
  LayoutFunc mLayoutFunc;

private:
  void MirrorUISize(const IGraphics* graphics);

  std::atomic<IGraphics*> mGraphics{nullptr};
  // Held by opening, closing, a restore's editor part and WithUI (never by
  // the audio thread).
  std::recursive_mutex mUIMutex;
  // The open editor's size for saves on other threads; apart from the
  // remembered values below.
  UISizeMirror mUISize;
  // Written by CloseWindow (main thread) and by a restore (the host's chunk
  // thread), read by a save: each one whole.
  std::atomic<int> mLastWidth{0};
  std::atomic<int> mLastHeight{0};
  std::atomic<float> mLastScale{0.0f};
};

} // namespace igraphics
} // namespace iplug
