#pragma once
// Automation files: one change per line, "FRAME NAME VALUE", NAME and VALUE
// as for --set (a name or value with blanks may be written with '_' or with
// the blanks themselves). Blank lines and lines starting with '#' are skipped,
// and so is a UTF-8 byte-order mark at the start. The name HOST_BYPASS (or
// HOST BYPASS; value 0 or 1) switches the host's own bypass of the effect, as
// a host's bypass button does.

#include <cstdint>
#include <string>
#include <vector>

#include "HostParams.h"

namespace vhost {

struct AutomationEvent
{
  int64_t frame;
  ParameterSetting setting; // parameter null for a host-bypass event
  int line;
  bool hostBypass = false; // the host bypass's new state, for a host-bypass event
};

// Applies one event to the instance.
void ApplyAutomationEvent(HostInstance& instance, const AutomationEvent& event);

// The events in frame order (lines with the same frame in file order).
// Throws HostError naming the file and line of the first bad line.
std::vector<AutomationEvent> ReadAutomationFile(const HostInstance& instance, const std::string& path);
std::vector<AutomationEvent> ParseAutomation(const HostInstance& instance, const std::string& text,
                                             const std::string& sourceName);

} // namespace vhost
