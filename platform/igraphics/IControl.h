#pragma once
// IControl: an element of the editor panel. A control has bounds in editor
// points, one value slot (0 to 1) that may be linked to a parameter, an
// action function run after each user edit, and mouse hooks. The film-strip
// controls (background, knob, switch) draw frames of a bitmap.

#include "igraphics/IGraphicsStructs.h"
#include "wdl/wdlstring.h"

namespace iplug {

class IParam;
class IEditorDelegate;

namespace igraphics {

class IGraphics;

class IControl
{
public:
  explicit IControl(const IRECT& bounds, int paramIdx = -1, IActionFunction actionFunc = nullptr);
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // --- mouse hooks (editor points) ---
  virtual void OnMouseDown(float x, float y, const IMouseMod& mod) {}
  virtual void OnMouseUp(float x, float y, const IMouseMod& mod) {}
  virtual void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {}
  // By default a double click counts as a second press.
  virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod) { OnMouseDown(x, y, mod); }
  virtual void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) {}
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
  virtual void OnMouseOut();
  // Entries for the context menu of a right click; the panel's controls add none.
  virtual void CreateContextMenu(std::vector<std::string>& menu) {}

  virtual void Draw(IGraphics& g) = 0;
  // The context was attached: the control may take what it needs from it.
  virtual void OnInit() {}
  virtual void OnAttached() {}
  // The screen scale changed: film strips are taken again for it.
  virtual void OnRescale() {}
  virtual void OnResize() {}

  // --- value ---
  double GetValue() const { return mValue; }
  void SetValue(double value) { mValue = value; }
  // A value from the plug-in's side: shown, never sent back, no action.
  virtual void SetValueFromDelegate(double value, int valIdx = 0);
  // A value the user typed or picked: shown, sent, action run.
  virtual void SetValueFromUserInput(double value, int valIdx = 0);
  // Marks the control for redrawing. With triggerAction the value is limited
  // to 0..1 first, sent to the plug-in, the control's peers follow and then
  // the action function runs.
  virtual void SetDirty(bool triggerAction = true, int valIdx = -1);
  bool IsDirty() const { return mDirty; }
  void ClearDirty() { mDirty = false; }

  // --- parameter link ---
  int GetParamIdx(int valIdx = 0) const { return valIdx == 0 ? mParamIdx : -1; }
  void SetParamIdx(int paramIdx) { mParamIdx = paramIdx; }
  // The linked parameter, or null when the index is negative or beyond the
  // delegate's parameters.
  const IParam* GetParam(int valIdx = 0) const;
  int NVals() const { return 1; }

  void SetActionFunction(IActionFunction actionFunc) { mActionFunc = std::move(actionFunc); }
  const IActionFunction& GetActionFunction() const { return mActionFunc; }

  const IRECT& GetRECT() const { return mRECT; }
  void SetRECT(const IRECT& bounds) { mRECT = bounds; }
  const IRECT& GetTargetRECT() const { return mTargetRECT; }
  void SetTargetAndDrawRECTs(const IRECT& bounds) { mRECT = mTargetRECT = bounds; }

  bool IsHidden() const { return mHide; }
  void Hide(bool hide)
  {
    mHide = hide;
    SetDirty(false);
  }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  bool GetMouseIsOver() const { return mMouseIsOver; }
  bool GetPromptEnabled() const { return mPromptEnabled; }
  void DisablePrompt(bool disable) { mPromptEnabled = !disable; }

  int GetTag() const { return mTag; }
  const char* GetGroup() const { return mGroup.c_str(); }

  IGraphics* GetUI() const { return mGraphics; }
  IEditorDelegate* GetDelegate() const { return mDelegate; }

  // The context's part of attaching: tag, group, context and delegate.
  void SetAttachment(IGraphics* graphics, IEditorDelegate* delegate, int tag, const char* group);

protected:
  IRECT mRECT;
  IRECT mTargetRECT;
  double mValue = 0.0;
  int mParamIdx = -1;
  IActionFunction mActionFunc;
  bool mDirty = true;
  bool mHide = false;
  bool mIgnoreMouse = false;
  bool mMouseIsOver = false;
  bool mPromptEnabled = false;
  int mTag = -1;
  std::string mGroup;
  IGraphics* mGraphics = nullptr;
  IEditorDelegate* mDelegate = nullptr;
};

// What the film-strip controls share: the bitmap and the frame of a value.
class IBitmapBase
{
public:
  explicit IBitmapBase(const IBitmap& bitmap) : mBitmap(bitmap) {}
  const IBitmap& GetBitmap() const { return mBitmap; }
  // 1 when the strip has at most one frame, else 1 + int((N - 1) * v + 0.5)
  // kept within 1..N.
  static int FrameForValue(int nFrames, double value);
  // Takes the strip again from the context for the current screen scale.
  void RescaleBitmap(IGraphics& g);

protected:
  // Draws the frame of the value, centred in the bounds at its own size.
  void DrawFrame(IGraphics& g, const IRECT& bounds, double value);
  IBitmap mBitmap;
};

// A bitmap shown at its position: the background, when unlinked.
class IBitmapControl : public IControl, public IBitmapBase
{
public:
  IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx = -1);
  void Draw(IGraphics& g) override { DrawFrame(g, mRECT, GetValue()); }
  void OnRescale() override;
};

// The panel's background: its bitmap at the origin, continued to the edges
// of the view where the scaled panel ends inside a pixel.
class IBackgroundControl : public IBitmapControl
{
public:
  explicit IBackgroundControl(const IBitmap& bitmap) : IBitmapControl(0.f, 0.f, bitmap, -1) {}
  void Draw(IGraphics& g) override;
};

// Mouse handling of knobs: vertical or horizontal drag with gearing,
// Shift or Control for fine steps, the wheel, stepped values snapped
// through the parameter's shape.
class IKnobControlBase : public IControl
{
public:
  IKnobControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  // Opens the value prompt where it is enabled; the panel's knobs keep it off.
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override {}
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;

  double GetGearing() const { return mGearing; }
  double GetDragValue() const { return mDragValue; }
  bool IsDragging() const { return mMouseDown; }

protected:
  // The value a drag value gives: itself, or snapped to a whole step of the
  // parameter when it is stepped.
  double ValueForDrag(double dragValue) const;

  EDirection mDirection;
  double mGearing;
  double mDragValue = 0.0;
  bool mMouseDown = false;
};

class IBKnobControl : public IKnobControlBase, public IBitmapBase
{
public:
  IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx, EDirection direction = EDirection::Vertical,
                double gearing = 4.0);
  void Draw(IGraphics& g) override { DrawFrame(g, mRECT, GetValue()); }
  void OnRescale() override;
};

// A film-strip switch: each press steps to the next frame, wrapping to 0.
class IBSwitchControl : public IControl, public IBitmapBase
{
public:
  IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx = -1);
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void Draw(IGraphics& g) override { DrawFrame(g, mRECT, GetValue()); }
  void OnRescale() override;
};

} // namespace igraphics
} // namespace iplug
