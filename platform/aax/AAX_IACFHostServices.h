#pragma once
// Services the host offers every bundle it starts: the assertion report and
// the trace log. The host's object given to ACFStartup answers
// QueryInterface(IID_IAAXHostServicesV1) with this interface.

#include <cstdint>

#include "aax/AAX.h"
#include "aax/acfunknown.h"

class AAX_IACFHostServices : public IACFUnknown
{
public:
  // A failed check inside the bundle: source path, line, condition, flags.
  virtual AAX_Result HandleAssertFailure(const char* inFile, int32_t inLine, const char* inNote, int32_t inFlags) = 0;
  // One finished trace line at a priority (AAX_ETracePriority).
  virtual AAX_Result Trace(int32_t inPriority, const char* inMessage) = 0;
};

inline constexpr acfIID IID_IAAXHostServicesV1 = {0x56656C31, 0x0002, 0x0001, {'h', 's', 'e', 'r', 'v', 'i', 'c', 'e'}};

enum AAX_ETracePriority : int32_t
{
  AAX_eTracePriorityHost_Critical = 0,
  AAX_eTracePriorityHost_High = 1,
  AAX_eTracePriorityHost_Normal = 2,
  AAX_eTracePriorityHost_Lowest = 3,
};
