#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "iplug/IPlugChannelIO.h"
#include "iplug/IPlugProcessor.h"

namespace iplug {

namespace {

// One side of an entry, "2" or "1.1" or "*": bus channel counts in order. A
// count of 0 adds no bus. False for anything else.
bool ParseBuses(const std::string& side, std::vector<int>& buses)
{
  if (side.empty())
    return false;
  size_t start = 0;
  while (start <= side.size())
  {
    const size_t dot = side.find('.', start);
    const std::string part = side.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (part == "*")
      buses.push_back(kWildcardChannels);
    else
    {
      if (part.empty() || part.size() > 4)
        return false;
      for (char c : part)
        if (!std::isdigit(static_cast<unsigned char>(c)))
          return false;
      const int n = std::atoi(part.c_str());
      if (n > 0)
        buses.push_back(n);
    }
    if (dot == std::string::npos)
      break;
    start = dot + 1;
  }
  return true;
}

int CountChannels(const std::vector<int>& buses)
{
  int total = 0;
  for (int n : buses)
    if (n > 0)
      total += n;
  return total;
}

} // namespace

int IPlugProcessor::ParseChannelIOStr(const char* IOStr, WDL_PtrList<IOConfig>& channelIOList, int& totalNInChans,
                                      int& totalNOutChans, int& totalNInBuses, int& totalNOutBuses)
{
  totalNInChans = totalNOutChans = totalNInBuses = totalNOutBuses = 0;
  const std::string text = IOStr ? IOStr : "";
  size_t pos = 0;
  while (pos < text.size())
  {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
      ++pos;
    size_t end = pos;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
      ++end;
    if (end == pos)
      break;
    const std::string entry = text.substr(pos, end - pos);
    pos = end;

    // An entry is INPUTS-OUTPUTS; a malformed entry describes no configuration.
    const size_t dash = entry.find('-');
    if (dash == std::string::npos || entry.find('-', dash + 1) != std::string::npos)
      continue;
    std::vector<int> ins, outs;
    if (!ParseBuses(entry.substr(0, dash), ins) || !ParseBuses(entry.substr(dash + 1), outs))
      continue;

    // The list owns the configuration once added; until then the unique_ptr
    // does, so a failing allocation inside Add leaks nothing.
    auto owned = std::make_unique<IOConfig>();
    IOConfig* config = channelIOList.Add(owned.get());
    owned.release();
    for (int n : ins)
      config->AddBusInfo(kInput, n);
    for (int n : outs)
      config->AddBusInfo(kOutput, n);

    totalNInChans = std::max(totalNInChans, CountChannels(ins));
    totalNOutChans = std::max(totalNOutChans, CountChannels(outs));
    totalNInBuses = std::max(totalNInBuses, static_cast<int>(ins.size()));
    totalNOutBuses = std::max(totalNOutBuses, static_cast<int>(outs.size()));
  }
  return channelIOList.GetSize();
}

} // namespace iplug
