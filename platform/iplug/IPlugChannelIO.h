#pragma once
// Channel configurations: a configuration lists its input buses and its
// output buses in the order they are written, each with its channel count.

#include <memory>

#include "wdl/ptrlist.h"

namespace iplug {

enum ERoute
{
  kInput = 0,
  kOutput = 1
};

// Channel count of a bus written as "*": as many as the host offers.
inline constexpr int kWildcardChannels = -64;

struct IBusInfo
{
  ERoute mDirection;
  int mNChans;
};

struct IOConfig
{
  IOConfig() = default;
  IOConfig(const IOConfig&) = delete;
  IOConfig& operator=(const IOConfig&) = delete;
  ~IOConfig()
  {
    mBusInfo[kInput].Empty(true);
    mBusInfo[kOutput].Empty(true);
  }

  void AddBusInfo(ERoute direction, int nChans)
  {
    auto bus = std::make_unique<IBusInfo>(IBusInfo{direction, nChans});
    mBusInfo[direction].Add(bus.get());
    bus.release(); // the list owns it now
  }
  const IBusInfo* GetBusInfo(ERoute direction, int index) const { return mBusInfo[direction].Get(index); }
  int NBuses(ERoute direction) const { return mBusInfo[direction].GetSize(); }
  int NChansOnBusSAFE(ERoute direction, int index) const
  {
    const IBusInfo* bus = GetBusInfo(direction, index);
    return bus ? bus->mNChans : 0;
  }
  int GetTotalNChannels(ERoute direction) const
  {
    int total = 0;
    for (int i = 0; i < NBuses(direction); ++i)
      total += NChansOnBusSAFE(direction, i);
    return total;
  }

  WDL_PtrList<IBusInfo> mBusInfo[2];
};

} // namespace iplug
