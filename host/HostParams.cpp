/*
 * Turns text such as NAME=VALUE into a checked parameter setting. ParseAssignment splits the text,
 * RequireParameter finds the name, and ResolveSetting reads the value as a display text or a
 * number, tests its range and has the plug-in map it to a normalised position and back. Names and
 * display texts are compared in the form FoldName gives them. Nothing here changes the plug-in's
 * parameters; the caller gets the setting, or a HostError.
 */
#include "HostParams.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "HostError.h"

namespace vhost {

namespace {

// The parameter name is compared as it stands, so it must already be in FoldName's form: upper
// case, with blanks for '_'. The text is folded before a comparison and can keep the spelling
// shown to the user.
struct DisplayText
{
  const char* parameter;
  double value;
  const char* text;
};

constexpr DisplayText kDisplayTexts[] = {
  {"MODE", 0, "MIC"},
  {"MODE", 1, "LINE"},
  {"MODE", 2, "DI"},
  {"MODE", 3, "TONE SHAPER"},
  {"OVERSAMPLING", 0, "Oversampling Off"},
  {"OVERSAMPLING", 1, "Oversampling On"},
};

bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string Trim(const std::string& text)
{
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin]))
    ++begin;
  while (end > begin && IsBlank(text[end - 1]))
    --end;
  return text.substr(begin, end - begin);
}

// A decimal number as a person writes it: sign, digits, a point, an
// exponent. strtod alone would also take hexadecimal, "inf" and "nan".
bool IsDecimal(const std::string& text)
{
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    ++i;
  size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
    ++i, ++digits;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));)
      ++i, ++digits;
  // Digits on one side of the point are enough: "5." and ".5" pass, "." and "-" do not.
  if (digits == 0)
    return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
  {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
      ++i;
    size_t exponent = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
      ++i, ++exponent;
    if (exponent == 0)
      return false;
  }
  return i == text.size();
}

bool ParseNumber(const std::string& text, double& value)
{
  if (!IsDecimal(text))
    return false;
  // strtod reports overflow through errno and does not clear it, so it is cleared first; 1e999 is
  // then refused. The end test also refuses a number that strtod read only in part, as in a locale
  // whose decimal point is not '.'.
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

std::string FormatNumber(double value)
{
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", value);
  return buf;
}

} // namespace

std::string FoldName(const std::string& text)
{
  std::string folded;
  for (char c : Trim(text))
    folded += c == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Trimmed again, because a '_' at either end has just become a blank: "_mode_" gives "MODE".
  return Trim(folded);
}

// The pointer leads into the instance's own parameter list, so it must not outlive the instance.
const HostParameter* FindParameter(const HostInstance& instance, const std::string& name)
{
  const std::string folded = FoldName(name);
  for (const auto& parameter : instance.Parameters())
    if (FoldName(parameter.name) == folded)
      return &parameter;
  return nullptr;
}

// Values are compared exactly. The table holds small whole numbers, which a double represents
// without error, and a value between two steps has no text.
std::string DisplayTextFor(const HostParameter& parameter, double value)
{
  const std::string folded = FoldName(parameter.name);
  for (const auto& entry : kDisplayTexts)
    if (folded == entry.parameter && entry.value == value)
      return entry.text;
  return {};
}

const HostParameter& RequireParameter(const HostInstance& instance, const std::string& name)
{
  if (const HostParameter* parameter = FindParameter(instance, name))
    return *parameter;
  std::string names;
  for (const auto& parameter : instance.Parameters())
    names += (names.empty() ? "" : ", ") + parameter.name;
  throw HostError("unknown parameter '" + name + "' (the parameters are " + names + ")");
}

ParameterSetting ResolveSetting(const HostInstance& instance, const HostParameter& parameter,
                                const std::string& written)
{
  const std::string text = Trim(written);
  double value = 0.0;
  bool found = false;
  const std::string folded = FoldName(text);
  // Display texts come first: "di" for MODE folds to "DI" and gives 2 without reaching the number
  // parser.
  for (const auto& entry : kDisplayTexts)
    if (FoldName(parameter.name) == entry.parameter && FoldName(entry.text) == folded)
    {
      value = entry.value;
      found = true;
    }
  if (!found && !ParseNumber(text, value))
    throw HostError("bad value '" + text + "' for " + parameter.name + ": not a number" +
                    (DisplayTextFor(parameter, parameter.minValue).empty() ? "" : " or one of its display texts"));

  // Put in order, so that the range test also holds for a parameter whose minimum is the larger
  // number.
  const double lo = std::min(parameter.minValue, parameter.maxValue);
  const double hi = std::max(parameter.minValue, parameter.maxValue);
  // Tolerance for rounding in the taper, relative to the span but at least 1e-9: a span of 100
  // gives 1e-7.
  const double slack = 1e-9 * std::max(1.0, std::fabs(hi - lo));
  if (value < lo - slack || value > hi + slack)
    throw HostError("value " + text + " is out of range for " + parameter.name + " (" + FormatNumber(lo) + " to " +
                    FormatNumber(hi) + ")");

  double normalized = 0.0;
  AAX_IEffectParameters* plugin = instance.Interface();
  if (plugin->GetParameterNormalizedFromValue(parameter.id.c_str(), value, &normalized) != AAX_SUCCESS)
    throw HostError("the plug-in cannot map " + text + " for " + parameter.name);
  // A value accepted within the slack may map to just outside 0 to 1.
  normalized = std::clamp(normalized, 0.0, 1.0);

  // A parameter of whole steps maps a fraction to the nearest step; refuse
  // it rather than set something else than asked for.
  double back = 0.0;
  // If 1.4 comes back as 1, the difference of 0.4 is far above the slack and the value is refused.
  if (plugin->GetParameterValueFromNormalized(parameter.id.c_str(), normalized, &back) != AAX_SUCCESS ||
      std::fabs(back - value) > slack)
    throw HostError("value " + text + " is not a setting of " + parameter.name + " (it takes whole values from " +
                    FormatNumber(lo) + " to " + FormatNumber(hi) + ")");
  // Holds the address of the caller's parameter, which must outlive the setting.
  return {&parameter, value, normalized};
}

ParameterSetting ParseAssignment(const HostInstance& instance, const std::string& assignment)
{
  // The first '=' splits the text, so a later one belongs to the value.
  const size_t eq = assignment.find('=');
  if (eq == std::string::npos || eq == 0)
    throw HostError("bad setting '" + assignment + "': write NAME=VALUE");
  if (Trim(assignment.substr(0, eq)).empty())
    throw HostError("bad setting '" + assignment + "': write NAME=VALUE");
  const HostParameter& parameter = RequireParameter(instance, Trim(assignment.substr(0, eq)));
  // An empty value, as in "MODE=", gets this far and is refused there as not a number.
  return ResolveSetting(instance, parameter, assignment.substr(eq + 1));
}

} // namespace vhost
