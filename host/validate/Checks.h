#pragma once
// The checks of the validation battery, by theme. Each one loads the bundle
// itself, drives instances only through the host interfaces, and either
// returns a line saying what it did or throws CheckFailure with the first
// fault.

#include <string>

#include "HostValidate.h"

namespace vhost::checks {

// ChecksBundle.cpp
std::string CheckLoadCold(CheckContext& ctx);
std::string CheckLoadWarm(CheckContext& ctx);
std::string CheckManyInstances(CheckContext& ctx);

// ChecksAudio.cpp
std::string CheckRatesAndBlocks(CheckContext& ctx);
std::string CheckSilence(CheckContext& ctx);
std::string CheckNonFiniteInput(CheckContext& ctx);
std::string CheckLatency(CheckContext& ctx);

// ChecksParameters.cpp
std::string CheckSubBlockAutomation(CheckContext& ctx);
std::string CheckRandomSets(CheckContext& ctx);
std::string CheckDisplayRoundTrip(CheckContext& ctx);
std::string CheckEachParameterChangesTheSound(CheckContext& ctx);
std::string CheckDryIgnoresTheOthers(CheckContext& ctx);

// ChecksState.cpp
std::string CheckStateRoundTrip(CheckContext& ctx);
std::string CheckMalformedState(CheckContext& ctx);
std::string CheckStateWhileRendering(CheckContext& ctx);
std::string CheckRestoreSoundsAsSet(CheckContext& ctx);

// ChecksRealtime.cpp
std::string CheckRealTimeSafety(CheckContext& ctx);
std::string CheckNoSystemCallOrWait(CheckContext& ctx);

// ChecksThreads.cpp
std::string CheckParamThread(CheckContext& ctx);

// ChecksEditor.cpp
std::string CheckEditorOpenClose(CheckContext& ctx);
std::string CheckEditorWhileRendering(CheckContext& ctx);
std::string CheckEditorRandomSets(CheckContext& ctx);

} // namespace vhost::checks
