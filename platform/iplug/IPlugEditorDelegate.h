#pragma once
// IEditorDelegate: the framework's side of the conversation between the
// plug-in and its editor. It owns the parameter objects and carries the
// parameter hooks: OnParamChange (the plug-in's), OnParamChangeUI, the reset
// after a restore, and the editor's ways of changing a parameter.

#include "iplug/IPlugConstants.h"
#include "iplug/IPlugParameter.h"
#include "wdl/ptrlist.h"

namespace iplug {

class IEditorDelegate
{
public:
  explicit IEditorDelegate(int nParams);
  virtual ~IEditorDelegate();

  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;

  // The parameter of an index, or null outside 0..NParams()-1.
  IParam* GetParam(int paramIdx) { return mParams.Get(paramIdx); }
  const IParam* GetParam(int paramIdx) const { return mParams.Get(paramIdx); }
  int NParams() const { return mParams.GetSize(); }

  // Parameter hooks. The framework calls the three-argument form; it passes
  // the index on to the plug-in's one-argument form and drops the rest.
  virtual void OnParamChange(int paramIdx, EParamSource source, int sampleOffset = -1);
  virtual void OnParamChange(int paramIdx) {}
  virtual void OnParamChangeUI(int paramIdx, EParamSource source = kUnknown) {}

  // After a restore: OnParamChange and then OnParamChangeUI for every index in order.
  virtual void OnParamReset(EParamSource source);
  // After a restore, once the values went back to the host: an open editor follows.
  virtual void OnRestoreState() {}

  // The editor opened: every parameter's value goes to its controls.
  virtual void OnUIOpen();
  virtual void OnUIClose() {}

  // A value from the delegate to the editor's controls.
  virtual void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized);

  // From the editor's controls: a value, and the start and end of an edit.
  virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue);
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx) {}
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx) {}

  // Editor size in points and its limits.
  int GetEditorWidth() const { return mEditorWidth; }
  int GetEditorHeight() const { return mEditorHeight; }
  int GetMinWidth() const { return mMinWidth; }
  int GetMaxWidth() const { return mMaxWidth; }
  int GetMinHeight() const { return mMinHeight; }
  int GetMaxHeight() const { return mMaxHeight; }
  void SetEditorSize(int width, int height);
  // Keeps the smaller of each pair as the minimum and the larger as the maximum.
  void SetSizeConstraints(int widthLo, int widthHi, int heightLo, int heightHi);

private:
  WDL_PtrList_DeleteOnDestroy<IParam> mParams;
  int mEditorWidth = 0;
  int mEditorHeight = 0;
  int mMinWidth = 0;
  int mMaxWidth = 0;
  int mMinHeight = 0;
  int mMaxHeight = 0;
};

} // namespace iplug
