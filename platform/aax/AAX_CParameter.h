/*
 * Implements a typed parameter that stores its value as a normalized position from 0 to 1. A taper
 * delegate converts between that position and a real value of type T, and a display delegate
 * converts between the real value and text. To show a value, the position goes through the taper
 * and then the display; typed text goes the opposite way and is constrained before it becomes a
 * position. The parameter clones both delegates, so it depends on no object of the caller for
 * them. The current value and the automation delegate pointer are atomics.
 */
#pragma once
// AAX_CParameter<T> with the SDK's stock taper and display delegates.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

#include "aax/AAX_IAutomationDelegate.h"
#include "aax/AAX_IParameter.h"

// The mapping between a 0..1 position and a real value. Clone returns a new object that the caller
// owns.
template <typename T>
class AAX_ITaperDelegate
{
public:
  virtual ~AAX_ITaperDelegate() = default;
  virtual AAX_ITaperDelegate* Clone() const = 0;
  virtual T GetMinimumValue() const = 0;
  virtual T GetMaximumValue() const = 0;
  virtual T ConstrainRealValue(T value) const = 0;
  virtual T NormalizedToReal(double normalizedValue) const = 0;
  virtual double RealToNormalized(T realValue) const = 0;
};

// The mapping between a real value and its text. Both directions return false on failure, and
// StringToValue need not respect the parameter's range, because the parameter constrains the
// result afterwards.
template <typename T>
class AAX_IDisplayDelegate
{
public:
  virtual ~AAX_IDisplayDelegate() = default;
  virtual AAX_IDisplayDelegate* Clone() const = 0;
  virtual bool ValueToString(T value, AAX_CString& outString) const = 0;
  virtual bool StringToValue(const AAX_CString& text, T& outValue) const = 0;
};

namespace aax_detail {

// A double brought into T: limited first (a conversion of an out-of-range
// double to an integer is undefined), integers rounded half away from zero.
template <typename T>
T RealFromDouble(double value, T minValue, T maxValue)
{
  // NaN has to be caught first, since limiting would not remove it and converting it to an integer
  // is undefined.
  if (std::isnan(value))
    return minValue;
  value = std::clamp(value, static_cast<double>(minValue), static_cast<double>(maxValue));
  if constexpr (std::is_integral_v<T>)
    return static_cast<T>(std::round(value));
  else
    return static_cast<T>(value);
}

inline double Clamp01(double value)
{
  return std::clamp(value, 0.0, 1.0);
}

} // namespace aax_detail

// Linear taper from minimum to maximum. RealPrecision > 0 rounds real values
// to multiples of 1 / RealPrecision (for integer types: to whole numbers).
template <typename T, int32_t RealPrecision = 1000>
class AAX_CLinearTaperDelegate : public AAX_ITaperDelegate<T>
{
public:
  // The minimum may be larger than the maximum, which gives a reversed taper. That is why the
  // limits below are put in order with std::min and std::max before use.
  AAX_CLinearTaperDelegate(T minValue, T maxValue) : mMin(minValue), mMax(maxValue) {}

  AAX_CLinearTaperDelegate* Clone() const override { return new AAX_CLinearTaperDelegate(*this); }
  T GetMinimumValue() const override { return mMin; }
  T GetMaximumValue() const override { return mMax; }

  T ConstrainRealValue(T value) const override
  {
    if (RealPrecision > 0)
    {
      // With a precision of 1000, 0.12345 becomes 123.45, then 123, then 0.123.
      const double rounded = std::round(static_cast<double>(value) * RealPrecision) / RealPrecision;
      // Rounding can step past a limit, so the range is applied again: with a maximum of 0.9996
      // the rounded value is 1.0 and is brought back to 0.9996.
      value = aax_detail::RealFromDouble<T>(rounded, std::min(mMin, mMax), std::max(mMin, mMax));
    }
    return std::clamp(value, std::min(mMin, mMax), std::max(mMin, mMax));
  }

  T NormalizedToReal(double normalizedValue) const override
  {
    const double n = aax_detail::Clamp01(normalizedValue);
    // For a range of -60 to 12, position 0.5 gives 0.5 * 72 - 60 = -24. Working in double keeps
    // the difference of two integer limits from overflowing T.
    const double real = n * (static_cast<double>(mMax) - static_cast<double>(mMin)) + static_cast<double>(mMin);
    return ConstrainRealValue(aax_detail::RealFromDouble<T>(real, std::min(mMin, mMax), std::max(mMin, mMax)));
  }

  double RealToNormalized(T realValue) const override
  {
    const double range = static_cast<double>(mMax) - static_cast<double>(mMin);
    // Equal limits would divide by zero below, so the single possible value sits at position 0.
    if (range == 0.0)
      return 0.0;
    realValue = ConstrainRealValue(realValue);
    // Also right for a reversed range: from 10 down to 0, the value 2.5 gives -7.5 / -10 = 0.75.
    // The value was rounded first, so converting to a position and back lands on the same grid.
    return aax_detail::Clamp01((static_cast<double>(realValue) - static_cast<double>(mMin)) / range);
  }

private:
  T mMin, mMax;
};

// Two states: off below 0.5, on from 0.5.
template <typename T>
class AAX_CBinaryTaperDelegate : public AAX_ITaperDelegate<T>
{
public:
  AAX_CBinaryTaperDelegate* Clone() const override { return new AAX_CBinaryTaperDelegate(*this); }
  T GetMinimumValue() const override { return T(false); }
  T GetMaximumValue() const override { return T(true); }
  T ConstrainRealValue(T value) const override { return value ? T(true) : T(false); }
  // NaN fails the comparison and so counts as off.
  T NormalizedToReal(double normalizedValue) const override { return normalizedValue >= 0.5 ? T(true) : T(false); }
  double RealToNormalized(T realValue) const override { return realValue ? 1.0 : 0.0; }
};

// A number with Precision decimals followed by SpaceAfter blanks.
template <typename T, uint32_t Precision = 2, uint32_t SpaceAfter = 0>
class AAX_CNumberDisplayDelegate : public AAX_IDisplayDelegate<T>
{
public:
  AAX_CNumberDisplayDelegate* Clone() const override { return new AAX_CNumberDisplayDelegate(*this); }

  bool ValueToString(T value, AAX_CString& outString) const override
  {
    char text[64];
    // The buffer bounds the output; snprintf cuts a longer number and still terminates it. With
    // two decimals, 3.14159 shows as "3.14".
    std::snprintf(text, sizeof(text), "%.*f", static_cast<int>(Precision), static_cast<double>(value));
    std::string result(text);
    // The unit decorator adds no blank of its own, so a SpaceAfter of 1 is what separates number
    // and unit, as in "3.14 dB".
    result.append(SpaceAfter, ' ');
    outString.Set(result.c_str());
    return true;
  }

  bool StringToValue(const AAX_CString& text, T& outValue) const override
  {
    const char* begin = text.Get();
    char* end = nullptr;
    // strtod skips leading blanks and stops at the first character that is not part of the number,
    // so "3.5 dB" reads as 3.5. Text with no number leaves end at begin and is refused.
    const double value = std::strtod(begin, &end);
    if (end == begin || std::isnan(value))
      return false;
    // These are the limits of the type, not of the parameter; they just make the integer
    // conversion defined. The parameter's range is applied later by its taper.
    if constexpr (std::is_integral_v<T>)
      outValue = aax_detail::RealFromDouble<T>(value, std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max());
    else
      outValue = static_cast<T>(value);
    return true;
  }
};

// Two texts for the two states.
template <typename T>
class AAX_CBinaryDisplayDelegate : public AAX_IDisplayDelegate<T>
{
public:
  AAX_CBinaryDisplayDelegate(const char* falseText, const char* trueText) : mFalse(falseText), mTrue(trueText) {}
  AAX_CBinaryDisplayDelegate* Clone() const override { return new AAX_CBinaryDisplayDelegate(*this); }

  bool ValueToString(T value, AAX_CString& outString) const override
  {
    outString.Set(value ? mTrue.c_str() : mFalse.c_str());
    return true;
  }

  bool StringToValue(const AAX_CString& text, T& outValue) const override
  {
    // The match is exact, including case and blanks. If both texts are the same, the true state
    // wins.
    if (text.StdString() == mTrue)
      outValue = T(true);
    else if (text.StdString() == mFalse)
      outValue = T(false);
    else
      return false;
    return true;
  }

private:
  std::string mFalse, mTrue;
};

// Appends a unit to what the wrapped delegate shows, directly, with no blank.
template <typename T>
class AAX_CUnitDisplayDelegateDecorator : public AAX_IDisplayDelegate<T>
{
public:
  // The inner delegate is cloned, so the one passed in may be a temporary.
  AAX_CUnitDisplayDelegateDecorator(const AAX_IDisplayDelegate<T>& inner, const AAX_CString& unit)
    : mInner(inner.Clone()), mUnit(unit.StdString())
  {
  }
  // Clone relies on this constructor. A unique_ptr cannot be copied, so the inner delegate is
  // cloned again and the two decorators share nothing.
  AAX_CUnitDisplayDelegateDecorator(const AAX_CUnitDisplayDelegateDecorator& other)
    : mInner(other.mInner->Clone()), mUnit(other.mUnit)
  {
  }
  AAX_CUnitDisplayDelegateDecorator& operator=(const AAX_CUnitDisplayDelegateDecorator&) = delete;

  AAX_CUnitDisplayDelegateDecorator* Clone() const override { return new AAX_CUnitDisplayDelegateDecorator(*this); }

  bool ValueToString(T value, AAX_CString& outString) const override
  {
    if (!mInner->ValueToString(value, outString))
      return false;
    // The inner text is read, extended and written back to the same string.
    outString.Set((outString.StdString() + mUnit).c_str());
    return true;
  }

  bool StringToValue(const AAX_CString& text, T& outValue) const override
  {
    std::string s = text.StdString();
    // The unit is optional on input: with the unit "dB", both "3.5dB" and "3.5" reach the inner
    // delegate as "3.5". The size test must come first, as the unsigned subtraction would wrap for
    // shorter text.
    if (!mUnit.empty() && s.size() >= mUnit.size() && s.compare(s.size() - mUnit.size(), mUnit.size(), mUnit) == 0)
      s.resize(s.size() - mUnit.size());
    return mInner->StringToValue(AAX_CString(s.c_str()), outValue);
  }

private:
  std::unique_ptr<AAX_IDisplayDelegate<T>> mInner;
  std::string mUnit;
};

// Holds the position as the stored value; the real value is worked out through the taper when it
// is needed.
template <typename T>
class AAX_CParameter : public AAX_IParameter
{
public:
  AAX_CParameter(AAX_CParamID identifier, const AAX_CString& name, T defaultValue, const AAX_ITaperDelegate<T>& taper,
                 const AAX_IDisplayDelegate<T>& display, bool automatable)
    : mIdentifier(identifier ? identifier : ""), mName(name), mTaper(taper.Clone()), mDisplay(display.Clone()),
      mAutomatable(automatable)
  {
    // The default passes through the constraint, so it is a value the taper can produce. On a
    // range of -60 to 12, a default of 0 becomes 60 / 72, about 0.833.
    mDefaultNormalized = mTaper->RealToNormalized(mTaper->ConstrainRealValue(defaultValue));
    mNormalized.store(mDefaultNormalized, std::memory_order_relaxed);
  }

  AAX_CParamID Identifier() const override { return mIdentifier.c_str(); }
  const AAX_CString& Name() const override { return mName; }
  bool Automatable() const override { return mAutomatable; }

  void SetNumberOfSteps(int32_t numSteps) override { mNumSteps = numSteps; }
  int32_t GetNumberOfSteps() const override { return mNumSteps; }
  void SetType(AAX_EParameterType type) override { mType = type; }
  AAX_EParameterType GetType() const override { return mType; }

  double GetNormalizedValue() const override { return mNormalized.load(std::memory_order_relaxed); }
  double GetNormalizedDefaultValue() const override { return mDefaultNormalized; }

  // Sets the value and tells the automation delegate. NaN is ignored, leaving both untouched.
  void SetNormalizedValue(double normalizedValue) override
  {
    if (std::isnan(normalizedValue))
      return;
    const double n = aax_detail::Clamp01(normalizedValue);
    mNormalized.store(n, std::memory_order_relaxed);
    // The limited value is posted after it is stored, so a delegate that reads the parameter back
    // sees the new one. With no delegate the value is just stored.
    if (AAX_IAutomationDelegate* delegate = mAutomation.load(std::memory_order_acquire))
      delegate->PostSetValueRequest(Identifier(), n);
  }

  // Stores without posting, so an update that comes from the host does not send a new request
  // back.
  void UpdateNormalizedValue(double normalizedValue) override
  {
    if (std::isnan(normalizedValue))
      return;
    mNormalized.store(aax_detail::Clamp01(normalizedValue), std::memory_order_relaxed);
  }

  double GetValueFromNormalized(double normalizedValue) const override
  {
    return static_cast<double>(mTaper->NormalizedToReal(normalizedValue));
  }

  double GetNormalizedFromValue(double value) const override
  {
    if constexpr (std::is_floating_point_v<T>)
      return mTaper->RealToNormalized(static_cast<T>(value));
    else
    {
      // Integer types need the value limited to the taper's range before the conversion. The ends
      // are sorted because the taper may run from high to low.
      const T lo = std::min(mTaper->GetMinimumValue(), mTaper->GetMaximumValue());
      const T hi = std::max(mTaper->GetMinimumValue(), mTaper->GetMaximumValue());
      return mTaper->RealToNormalized(aax_detail::RealFromDouble<T>(value, lo, hi));
    }
  }

  bool GetStringFromNormalized(double normalizedValue, int32_t maxLength, AAX_CString& outString) const override
  {
    if (!mDisplay->ValueToString(mTaper->NormalizedToReal(normalizedValue), outString))
      return false;
    // A maxLength of zero or less means no limit. With a maxLength of 4, "-12.50dB" is cut to
    // "-12.".
    if (maxLength > 0 && outString.Length() > static_cast<uint32_t>(maxLength))
      outString.Set(outString.StdString().substr(0, static_cast<size_t>(maxLength)).c_str());
    return true;
  }

  bool GetNormalizedFromString(const AAX_CString& text, double& outNormalizedValue) const override
  {
    T value{};
    if (!mDisplay->StringToValue(text, value))
      return false;
    // Out-of-range input is pulled to the nearest limit rather than refused: 50 typed on a linear
    // range of -60 to 12 becomes 12, position 1.0.
    outNormalizedValue = mTaper->RealToNormalized(mTaper->ConstrainRealValue(value));
    return true;
  }

  // The delegate is not owned, so it must outlive its use here. The release store pairs with the
  // acquire load in SetNormalizedValue, and null turns posting off.
  void SetAutomationDelegate(AAX_IAutomationDelegate* delegate) override
  {
    mAutomation.store(delegate, std::memory_order_release);
  }

  const AAX_ITaperDelegate<T>& Taper() const { return *mTaper; }

private:
  std::string mIdentifier;
  AAX_CString mName;
  std::unique_ptr<AAX_ITaperDelegate<T>> mTaper;
  std::unique_ptr<AAX_IDisplayDelegate<T>> mDisplay;
  bool mAutomatable;
  int32_t mNumSteps = 128;
  AAX_EParameterType mType = AAX_eParameterType_Continuous;
  double mDefaultNormalized = 0.0;
  // Atomic so that one thread can read while another writes without seeing half a value. Relaxed
  // order is enough because no other data is published through it.
  std::atomic<double> mNormalized{0.0};
  std::atomic<AAX_IAutomationDelegate*> mAutomation{nullptr};
};
