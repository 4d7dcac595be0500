/*
 * Turns automation text into a list of timed parameter or host-bypass changes, and applies them
 * one at a time to an instance. Text flows from the file reader through the line parser, which
 * matches names against the instance's parameters and returns the list sorted by frame. Parsing
 * changes nothing in the instance. The apply step ignores an event's frame, so the caller decides
 * when it is due.
 */
#include "HostAutomation.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "HostError.h"

namespace vhost {

namespace {
// Compared with FoldName's output, so it has to be spelled the way FoldName leaves a name.
constexpr const char* kHostBypassName = "HOST BYPASS"; // folded
} // namespace

std::vector<AutomationEvent> ParseAutomation(const HostInstance& instance, const std::string& text,
                                             const std::string& sourceName)
{
  std::vector<AutomationEvent> events;
  // A byte-order mark some editors put at the front of a UTF-8 file.
  constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
  std::istringstream in(text.rfind(kByteOrderMark, 0) == 0 ? text.substr(3) : text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line))
  {
    ++lineNumber;
    const std::string where = sourceName + " line " + std::to_string(lineNumber) + ": ";
    // Splitting on white space also drops the carriage return of a CRLF line ending.
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string word; words >> word;)
      tokens.push_back(word);
    if (tokens.empty() || tokens[0][0] == '#')
      continue;
    if (tokens.size() < 3)
      throw HostError(where + "write FRAME NAME VALUE");

    // strtoll sets errno on overflow but never clears it, so an older error would reject a good
    // frame. The end check refuses trailing characters: "12a" stops at the "a".
    errno = 0;
    char* end = nullptr;
    const long long frame = std::strtoll(tokens[0].c_str(), &end, 10);
    if (errno != 0 || end != tokens[0].c_str() + tokens[0].size() || frame < 0)
      throw HostError(where + "bad frame '" + tokens[0] + "' (a whole number from 0)");

    // The name is the shortest run of words after the frame that names a
    // parameter or the host bypass; the rest is the value.
    const HostParameter* parameter = nullptr;
    bool hostBypass = false;
    size_t valueStart = 0;
    std::string name;
    // Stops one word short of the end so that a value is left. With "480 HOST BYPASS 1", and no
    // parameter called HOST, k=1 tries "HOST", k=2 matches "HOST BYPASS", valueStart becomes 3 and
    // the value is "1".
    for (size_t k = 1; k + 1 < tokens.size() && !parameter && !hostBypass; ++k)
    {
      name += (k > 1 ? " " : "") + tokens[k];
      hostBypass = FoldName(name) == kHostBypassName;
      if (hostBypass || (parameter = FindParameter(instance, name)))
        valueStart = k + 1;
    }
    std::string value;
    for (size_t k = valueStart; k < tokens.size(); ++k)
      value += (k > valueStart ? " " : "") + tokens[k];
    if (hostBypass)
    {
      if (value != "0" && value != "1")
        throw HostError(where + "bad value '" + value + "' for HOST_BYPASS (0 or 1)");
      // The null parameter is what marks a host-bypass event for ApplyAutomationEvent.
      events.push_back({frame, ParameterSetting{nullptr, 0.0, 0.0}, lineNumber, value == "1"});
      continue;
    }
    if (!parameter)
    {
      try
      {
        // Called for its error alone, which is rethrown with the source and line in front.
        RequireParameter(instance, tokens[1]);
      }
      catch (const HostError& e)
      {
        throw HostError(where + e.what());
      }
    }
    try
    {
      events.push_back({frame, ResolveSetting(instance, *parameter, value), lineNumber});
    }
    catch (const HostError& e)
    {
      throw HostError(where + e.what());
    }
  }
  // Stable, so of two changes to one parameter at the same frame the later line is applied last
  // and wins.
  std::stable_sort(events.begin(), events.end(),
                   [](const AutomationEvent& a, const AutomationEvent& b) { return a.frame < b.frame; });
  return events;
}

void ApplyAutomationEvent(HostInstance& instance, const AutomationEvent& event)
{
  if (event.setting.parameter)
    instance.SetNormalized(*event.setting.parameter, event.setting.normalized);
  else
    instance.SetHostBypass(event.hostBypass);
}

std::vector<AutomationEvent> ReadAutomationFile(const HostInstance& instance, const std::string& path)
{
  struct stat st
  {};
  if (stat(path.c_str(), &st) != 0)
    throw HostError("cannot read automation file " + path + ": no such file");
  // Checked before opening, because on Linux a stream can open a directory and fail only when
  // read.
  if (!S_ISREG(st.st_mode))
    throw HostError("cannot read automation file " + path + ": not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw HostError("cannot read automation file " + path);
  std::stringstream text;
  text << in.rdbuf();
  // Only the input stream is tested: an empty file makes the insertion set failbit on text, yet it
  // is valid and gives no events.
  if (in.bad())
    throw HostError("cannot read automation file " + path);
  return ParseAutomation(instance, text.str(), "automation file " + path);
}

} // namespace vhost
