/*
 * Keeps one process-wide pointer to the host's services and forwards assertion reports and trace
 * messages to it. Startup and Shutdown are counted so that the pointer lives until the last
 * balanced shut-down. One recursive mutex guards the pointer and the count, and is held while a
 * report is being forwarded.
 */
#include "aax/AAX_CHostServices.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "aax/AAX_IACFHostServices.h"

namespace {

// Set and cleared at start-up and shut-down; read by registration and
// assertion reports. The lock keeps a report from using services that a
// concurrent shut-down releases.
std::recursive_mutex sServicesMutex;
// Owns one reference, which Set releases when the pointer is replaced.
AAX_IACFHostServices* sServices = nullptr;
int sStartups = 0;

} // namespace

void AAX_CHostServices::Set(IACFUnknown* pUnkHost)
{
  AAX_IACFHostServices* services = nullptr;
  if (pUnkHost)
  {
    void* out = nullptr;
    // QueryInterface hands back a pointer with a reference already added, so no further AddRef is
    // needed.
    if (pUnkHost->QueryInterface(IID_IAAXHostServicesV1, &out) == ACF_OK)
      services = static_cast<AAX_IACFHostServices*>(out);
  }
  AAX_IACFHostServices* old = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(sServicesMutex);
    old = sServices;
    sServices = services;
  }
  if (old)
    old->Release();
}

void AAX_CHostServices::Startup(IACFUnknown* pUnkHost)
{
  // Set locks the same mutex again, which is why it has to be recursive.
  std::lock_guard<std::recursive_mutex> lock(sServicesMutex);
  Set(pUnkHost);
  ++sStartups;
}

void AAX_CHostServices::Shutdown()
{
  std::lock_guard<std::recursive_mutex> lock(sServicesMutex);
  // After two start-ups, the first shut-down takes the count from 2 to 1 and returns; the second
  // reaches 0 and clears the services. A surplus call at 0 just clears again.
  if (sStartups > 0 && --sStartups > 0)
    return;
  sStartups = 0;
  Set(nullptr);
}

AAX_Result AAX_CHostServices::HandleAssertFailure(const char* inFile, int32_t inLine, const char* inNote,
                                                  int32_t inFlags)
{
  std::lock_guard<std::recursive_mutex> lock(sServicesMutex);
  if (!sServices)
    return AAX_SUCCESS;
  return sServices->HandleAssertFailure(inFile, inLine, inNote, inFlags);
}

AAX_Result AAX_CHostServices::Trace(int32_t inPriority, const char* inMessage)
{
  std::lock_guard<std::recursive_mutex> lock(sServicesMutex);
  if (!sServices)
    return AAX_SUCCESS;
  return sServices->Trace(inPriority, inMessage);
}

void AAX_Trace(int32_t priority, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // This first pass only measures the length. It uses up its argument list, hence the copy.
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0u, '\0');
  // The extra byte is for the terminator, which lands on the string's own. If measuring fails, an
  // empty message is traced.
  if (n > 0)
    std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  AAX_CHostServices::Trace(priority, text.c_str());
}
