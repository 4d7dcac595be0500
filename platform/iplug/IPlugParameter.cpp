/*
 * Converts parameter values between their real range and the normalised 0 to 1 range, and formats
 * them as text. Both directions pass through Constrain, so step rounding and limits apply either
 * way. The curve comes from a Shape object that reads the limits back from the parameter, so the
 * range must be set before a conversion means anything.
 */
#include "iplug/IPlugParameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace iplug {

namespace {

// Cut to size - 1 characters; src may be the field itself.
void CopyField(char* dst, const char* src, int size)
{
  src = src ? src : "";
  const size_t length = strnlen(src, static_cast<size_t>(size - 1));
  std::memmove(dst, src, length);
  dst[length] = '\0';
}

} // namespace

double IParam::ShapeLinear::NormalizedToValue(double n, const IParam& param) const
{
  return param.GetMin() + n * (param.GetMax() - param.GetMin());
}

double IParam::ShapeLinear::ValueToNormalized(double value, const IParam& param) const
{
  return (value - param.GetMin()) / (param.GetMax() - param.GetMin());
}

double IParam::ShapePowCurve::NormalizedToValue(double n, const IParam& param) const
{
  // With mShape 2 and limits 0 and 100, n = 0.5 gives 100 * 0.25 = 25.
  return param.GetMin() + (param.GetMax() - param.GetMin()) * std::pow(n, mShape);
}

double IParam::ShapePowCurve::ValueToNormalized(double value, const IParam& param) const
{
  return std::pow((value - param.GetMin()) / (param.GetMax() - param.GetMin()), 1.0 / mShape);
}

IParam::IParam() : mShape(new ShapeLinear) {}

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                        const char* label, int flags, const char* group, const Shape& shape, EParamUnit unit,
                        DisplayFunc displayFunc)
{
  // InitInt sets its own type before calling here, so only a parameter still without a type
  // becomes a double.
  if (mType == kTypeNone)
    mType = kTypeDouble;

  CopyField(mName, name, MAX_PARAM_NAME_LEN);
  CopyField(mLabel, label, MAX_PARAM_LABEL_LEN);
  CopyField(mParamGroup, group, MAX_PARAM_GROUP_LEN);

  mMin = minVal;
  // Keeps the limits a step apart, so that equal limits do not leave the shapes dividing by zero:
  // 5 and 5 with step 1 give a maximum of 6.
  mMax = std::max(maxVal, minVal + step);
  mStep = step;
  mDefault = defaultVal;
  mUnit = unit;
  mFlags = flags;
  mDisplayFunction = std::move(displayFunc);

  Set(mDefault);

  // Decimals to show: none for a whole step, else as many as it takes the
  // step to become whole when multiplied by ten, at most six.
  mDisplayPrecision = 0;
  if (step != std::floor(step))
  {
    // A step of 0.25 becomes 2.5, then 25, which gives two decimals.
    double scaled = step;
    mDisplayPrecision = 6;
    for (int i = 1; i <= 5; ++i)
    {
      scaled *= 10.0;
      if (scaled == std::floor(scaled))
      {
        mDisplayPrecision = i;
        break;
      }
    }
  }

  // Cloned because the caller's shape may be a temporary, as the one from InitInt is.
  mShape.reset(shape.Clone());
}

void IParam::InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label, int flags,
                     const char* group)
{
  if (mType == kTypeNone)
    mType = kTypeInt;
  // Step 1 with the stepped flag makes Constrain round to whole numbers, and gives a display
  // precision of 0.
  InitDouble(name, static_cast<double>(defaultVal), static_cast<double>(minVal), static_cast<double>(maxVal), 1.0,
             label, flags | kFlagStepped, group, ShapeLinear(), kUnitCustom, nullptr);
}

void IParam::SetDisplayText(double textValue, const char* text)
{
  DisplayText entry{textValue, {}};
  CopyField(entry.mText, text, MAX_PARAM_DISPLAY_LEN);
  mDisplayTexts.push_back(entry);
}

double IParam::Constrain(double value) const
{
  // The step grid starts at zero, not at the minimum. Clamping comes last, so a limit off the grid
  // can still be reached: with step 4 and limits 1 and 10, 10 rounds to 12 and is clamped back to
  // 10.
  if (GetStepped() && mStep != 0.0)
    value = std::round(value / mStep) * mStep; // std::round: halves away from zero
  return std::clamp(value, mMin, mMax);
}

double IParam::FromNormalized(double normalizedValue) const
{
  // Clamping the input first keeps a negative base out of the power curve.
  return Constrain(mShape->NormalizedToValue(std::clamp(normalizedValue, 0.0, 1.0), *this));
}

double IParam::ToNormalized(double value) const
{
  return std::clamp(mShape->ValueToNormalized(Constrain(value), *this), 0.0, 1.0);
}

bool IParam::SetNormalized(double normalizedValue)
{
  // Tested here because the clamps further down would not stop a NaN from being stored.
  if (std::isnan(normalizedValue))
    return false;
  mValue.store(FromNormalized(normalizedValue), std::memory_order_relaxed);
  return true;
}

const char* IParam::GetDisplayText(double value) const
{
  // The match is exact, and the first entry added wins among duplicates.
  for (const DisplayText& entry : mDisplayTexts)
    if (entry.mValue == value)
      return entry.mText;
  return nullptr;
}

const char* IParam::GetDisplayTextAtIdx(int idx, double* pValue) const
{
  if (idx < 0 || idx >= NDisplayTexts())
    return nullptr;
  const DisplayText& entry = mDisplayTexts[static_cast<size_t>(idx)];
  if (pValue)
    *pValue = entry.mValue;
  return entry.mText;
}

void IParam::GetDisplay(double value, bool normalized, WDL_String& display, bool withDisplayText) const
{
  if (normalized)
    value = FromNormalized(value);

  if (mDisplayFunction)
  {
    mDisplayFunction(value, display);
    return;
  }

  if (withDisplayText)
    if (const char* text = GetDisplayText(value))
    {
      display.Set(text);
      return;
    }

  if (mDisplayPrecision == 0 && std::fabs(value) < 2147483647.0)
    display.SetFormatted(MAX_PARAM_DISPLAY_LEN, "%d", static_cast<int>(std::round(value)));
  else if (mDisplayPrecision == 0)
    display.SetFormatted(MAX_PARAM_DISPLAY_LEN, "%.0f", value); // beyond int, or not finite
  else
    display.SetFormatted(MAX_PARAM_DISPLAY_LEN, "%.*f", mDisplayPrecision, value);

  // A negative zero, or a small negative value printed as zero, shows as zero.
  const char* text = display.Get();
  // True when only zeros and points follow the sign: -0.001 at two decimals prints as -0.00 and
  // becomes 0.00.
  if (text[0] == '-' && std::strspn(text + 1, "0.") == std::strlen(text + 1))
  {
    // Copied first because text points into display's own buffer, which the assignment may
    // overwrite.
    WDL_String positive(text + 1);
    display = positive;
  }
}

void IParam::GetDisplayWithLabel(WDL_String& display, bool withDisplayText) const
{
  GetDisplay(display, withDisplayText);
  const double value = Value();
  // Truncation of a value outside the int range is undefined; such a value
  // has no display text anyway.
  const bool hasTextForValue = std::isfinite(value) && std::fabs(value) < 2147483647.0 &&
                               GetDisplayText(static_cast<double>(static_cast<int>(value))) != nullptr;
  if (mLabel[0] != '\0' && !hasTextForValue)
  {
    display.Append(" ");
    display.Append(mLabel);
  }
}

} // namespace iplug
