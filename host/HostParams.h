#pragma once
// Parameter settings as a user writes them: NAME=VALUE, where NAME is a
// parameter's name (any case, '_' for a blank) and VALUE a decimal number in
// the parameter's units or one of its display texts. Blanks around either
// are ignored.

#include <string>
#include <vector>

#include "HostInstance.h"

namespace vhost {

struct ParameterSetting
{
  const HostParameter* parameter;
  double value;      // in the parameter's units
  double normalized; // what the host parameter is set to
};

// Resolves VALUE for a parameter. A value outside the parameter's range, a
// fraction for a parameter of whole steps, or a text that is neither a number
// nor a display text is refused with a HostError naming both.
ParameterSetting ResolveSetting(const HostInstance& instance, const HostParameter& parameter, const std::string& value);

// Resolves "NAME=VALUE".
ParameterSetting ParseAssignment(const HostInstance& instance, const std::string& assignment);

// Folds a parameter name or display text for comparison: upper case, '_' as
// a blank, the blanks at either end dropped.
std::string FoldName(const std::string& text);

// The parameter whose name matches NAME once both are folded, or null.
const HostParameter* FindParameter(const HostInstance& instance, const std::string& name);

// The parameter named NAME, or a HostError listing the names.
const HostParameter& RequireParameter(const HostInstance& instance, const std::string& name);

// The display text the plug-in shows for a value of this parameter ("MIC",
// "Oversampling On"), or "" when it has none. The host interface carries
// only numbers, so these are the host's own table of Velmora's texts.
std::string DisplayTextFor(const HostParameter& parameter, double value);

} // namespace vhost
