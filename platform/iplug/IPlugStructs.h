#pragma once
// Plain records the framework is configured and created with.

#include <cstdint>

namespace iplug {

// Everything a plug-in tells the framework about itself, fixed at build time.
// The fields are in the order the plug-in's constructor fills them.
struct Config
{
  int nParams;
  int nPresets;
  const char* channelIOStr;
  const char* pluginName;
  const char* productName;
  const char* mfrName;
  int vendorVersion;      // major << 16 | minor << 8 | patch
  int uniqueID;           // four-character code, first character in the top byte
  int mfrID;              // four-character code
  int latency;            // samples reported before the plug-in reports its own
  bool plugDoesMidiIn;
  bool plugDoesMidiOut;
  bool plugDoesMPE;
  bool plugDoesChunks;
  int plugType;           // 0 effect, 1 instrument
  bool plugHasUI;
  int plugWidth;
  int plugHeight;
  int plugMinWidth;
  int plugMaxWidth;
  int plugMinHeight;
  int plugMaxHeight;
  bool plugHostResize;
  const char* bundleID;
};

// Per-instance information handed to the factory. Nothing is carried in this
// build; the host creates every instance the same way.
struct InstanceInfo
{
};

} // namespace iplug
