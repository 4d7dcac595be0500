#pragma once
// Constants and small enumerations shared by the framework's classes.

namespace iplug {

// Where a parameter change comes from. The plug-in's one-argument hook does
// not see it.
enum EParamSource
{
  kReset = 0,
  kHost,
  kPresetRecall, // a restored state
  kUI,
  kDelegate,
  kRecompile,
  kUnknown,
  kNumParamSources
};

// Field sizes for parameter texts, the terminator included.
inline constexpr int MAX_PARAM_NAME_LEN = 32;
inline constexpr int MAX_PARAM_LABEL_LEN = 32;
inline constexpr int MAX_PARAM_GROUP_LEN = 32;
inline constexpr int MAX_PARAM_DISPLAY_LEN = 32;
inline constexpr int MAX_PRESET_NAME_LEN = 256;

inline constexpr int DEFAULT_BLOCK_SIZE = 512;
inline constexpr double DEFAULT_SAMPLE_RATE = 48000.0;

// Interval of the framework's idle timer on the main run loop, in ms.
inline constexpr int IDLE_TIMER_RATE = 20;

} // namespace iplug
