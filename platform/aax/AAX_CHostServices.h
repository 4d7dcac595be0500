#pragma once
// The bundle's access to the host services handed over at ACFStartup. Every
// call does nothing while no services are set.

#include <cstdint>

#include "aax/AAX.h"
#include "aax/acfunknown.h"

class AAX_CHostServices
{
public:
  // Takes the host services from the host's object; null or an object
  // without them clears them. Holds one reference until replaced.
  static void Set(IACFUnknown* pUnkHost);

  // ACFStartup and ACFShutdown. A module loaded twice into one process is
  // started twice; its services (the latest start-up's) stay until the last
  // shut-down.
  static void Startup(IACFUnknown* pUnkHost);
  static void Shutdown();

  static AAX_Result HandleAssertFailure(const char* inFile, int32_t inLine, const char* inNote, int32_t inFlags);
  static AAX_Result Trace(int32_t inPriority, const char* inMessage);
};

// printf-style trace through the host services.
void AAX_Trace(int32_t priority, const char* format, ...)
#if defined(__GNUC__)
  __attribute__((format(printf, 2, 3)))
#endif
  ;
