#pragma once
// IGEditorDelegate: the editor delegate of the IGraphics toolkit. It holds
// the two function objects that make the editor (the graphics factory and
// the layout), owns the graphics context while the editor is open, and
// remembers the editor's width, height and scale while it is closed. The
// saved state's editor part is written and read here.

#include <atomic>
#include <functional>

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

  // The open editor's width, height and scale (call only with GetUI() set).
  void GetUISize(int& width, int& height, float& scale) const;
  // Resizes the open editor to a restored size (call only with GetUI() set).
  void ResizeUIFromState(int width, int height, float scale);

  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override;
  // With an editor open, every parameter's control receives its normalised value.
  void OnRestoreState() override;

  // --- saved state: width (int32), height (int32), scale (float) ---

  // Appends the open editor's size, or else the remembered one. Always true.
  bool SerializeEditorState(IByteChunk& chunk) const;
  // Reads the three fields in turn; a field that cannot be read counts as 0
  // and so do the ones after it, and a NaN scale counts as 0. With no editor
  // open the values become the remembered ones, unchecked; with one open and
  // all three non-zero, the editor is resized. Returns the position after
  // the scale, or -1 when a field was missing.
  int UnserializeEditorState(const IByteChunk& chunk, int startPos);

  int GetLastWidth() const { return mLastWidth.load(std::memory_order_relaxed); }
  int GetLastHeight() const { return mLastHeight.load(std::memory_order_relaxed); }
  float GetLastScale() const { return mLastScale.load(std::memory_order_relaxed); }
  void SetLastSize(int width, int height, float scale);

protected:
  MakeGraphicsFunc mMakeGraphicsFunc;
  LayoutFunc mLayoutFunc;

private:
  std::atomic<IGraphics*> mGraphics{nullptr};
  // Written by CloseWindow (main thread) and by a restore (the host's chunk
  // thread), read by a save: each one whole.
  std::atomic<int> mLastWidth{0};
  std::atomic<int> mLastHeight{0};
  std::atomic<float> mLastScale{0.0f};
};

} // namespace igraphics
} // namespace iplug
