#pragma once
// IParam: one plug-in parameter. Its definition (name, range, step, shape,
// display texts) is set once while the plug-in is constructed and is
// read-only afterwards; its current value is a single atomic, stored and
// read whole from any thread.

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "iplug/IPlugConstants.h"
#include "wdl/wdlstring.h"

namespace iplug {

class IParam
{
public:
  enum EParamType
  {
    kTypeNone = 0,
    kTypeBool,
    kTypeInt,
    kTypeEnum,
    kTypeDouble
  };

  // Only the value the framework gives every parameter is named here.
  enum EParamUnit
  {
    kUnitCustom = 21
  };

  enum EFlags
  {
    kFlagsNone = 0,
    kFlagCannotAutomate = 0x1,
    kFlagStepped = 0x2,
    kFlagNegateDisplay = 0x4,
    kFlagSignDisplay = 0x8
  };

  using DisplayFunc = std::function<void(double, WDL_String&)>;

  // How a normalised value n (0..1) maps onto the range and back.
  struct Shape
  {
    virtual ~Shape() = default;
    virtual Shape* Clone() const = 0;
    virtual double NormalizedToValue(double n, const IParam& param) const = 0;
    virtual double ValueToNormalized(double value, const IParam& param) const = 0;
  };

  // value = min + n * (max - min)
  struct ShapeLinear : Shape
  {
    Shape* Clone() const override { return new ShapeLinear(*this); }
    double NormalizedToValue(double n, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
  };

  // value = min + (max - min) * n^shape
  struct ShapePowCurve : Shape
  {
    explicit ShapePowCurve(double shape) : mShape(shape) {}
    Shape* Clone() const override { return new ShapePowCurve(*this); }
    double NormalizedToValue(double n, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
    double mShape;
  };

  IParam();
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label = "", int flags = 0, const char* group = "", const Shape& shape = ShapeLinear(),
                  EParamUnit unit = kUnitCustom, DisplayFunc displayFunc = nullptr);
  void InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label = "", int flags = 0,
               const char* group = "");

  // Appends one display text: shown instead of the number when the value
  // equals textValue exactly.
  void SetDisplayText(double textValue, const char* text);

  // Current value, in the parameter's own units.
  double Value() const { return mValue.load(std::memory_order_relaxed); }
  int Int() const { return static_cast<int>(Value()); }

  // Stores value step-rounded and limited, in one atomic store. A NaN is
  // stored as it comes; callers that take values from outside filter it.
  void Set(double value) { mValue.store(Constrain(value), std::memory_order_relaxed); }
  // Stores the value for a normalised one. A NaN changes nothing (returns
  // false); n is limited to 0..1 before the shape.
  bool SetNormalized(double normalizedValue);
  void SetToDefault() { Set(mDefault); }

  // Stepped parameters are rounded to a multiple of the step, halves away
  // from zero; then the value is limited to min..max.
  double Constrain(double value) const;
  // shape(limited n), then Constrain.
  double FromNormalized(double normalizedValue) const;
  // Constrain, the inverse shape, then limited to 0..1.
  double ToNormalized(double value) const;
  double GetNormalized() const { return ToNormalized(Value()); }

  double GetDefault(bool normalized = false) const { return normalized ? ToNormalized(mDefault) : mDefault; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetRange() const { return mMax - mMin; }
  double GetStep() const { return mStep; }
  int GetDisplayPrecision() const { return mDisplayPrecision; }
  EParamType Type() const { return mType; }
  EParamUnit Unit() const { return mUnit; }
  int GetFlags() const { return mFlags; }
  bool GetStepped() const { return (mFlags & kFlagStepped) != 0; }
  bool GetCanAutomate() const { return (mFlags & kFlagCannotAutomate) == 0; }
  const char* GetName() const { return mName; }
  const char* GetLabel() const { return mLabel; }
  const char* GetGroup() const { return mParamGroup; }
  const Shape& GetShape() const { return *mShape; }

  int NDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  // The text for exactly this value, or null.
  const char* GetDisplayText(double value) const;
  // Entry i: its text, with its value in *pValue when given; null out of range.
  const char* GetDisplayTextAtIdx(int idx, double* pValue = nullptr) const;

  // The editor's display of the current value (or of a given one).
  void GetDisplay(WDL_String& display, bool withDisplayText = true) const
  {
    GetDisplay(Value(), false, display, withDisplayText);
  }
  void GetDisplay(double value, bool normalized, WDL_String& display, bool withDisplayText = true) const;
  // The display followed by a blank and the label, unless the label is empty
  // or the value truncated to an integer has a display text.
  void GetDisplayWithLabel(WDL_String& display, bool withDisplayText = true) const;

private:
  struct DisplayText
  {
    double mValue;
    char mText[MAX_PARAM_DISPLAY_LEN];
  };

  EParamType mType = kTypeNone;
  EParamUnit mUnit = kUnitCustom;
  int mFlags = 0;
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mDefault = 0.0;
  int mDisplayPrecision = 0;
  char mName[MAX_PARAM_NAME_LEN] = {};
  char mLabel[MAX_PARAM_LABEL_LEN] = {};
  char mParamGroup[MAX_PARAM_GROUP_LEN] = {};
  std::unique_ptr<Shape> mShape;
  DisplayFunc mDisplayFunction;
  std::vector<DisplayText> mDisplayTexts;
  std::atomic<double> mValue{0.0};
};

} // namespace iplug
