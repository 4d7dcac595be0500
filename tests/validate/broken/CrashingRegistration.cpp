// A module for the tests of the validation battery only: it has a bundle's
// entry points, starts up, and crashes when it is asked to register.

#include <signal.h>

#include "aax/ACFAPI.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT ACFRESULT ACFRegisterPlugin(IACFUnknown*, IACFPluginDefinition** outDefinition)
{
  *outDefinition = nullptr;
  raise(SIGSEGV);
  return ACF_E_UNEXPECTED;
}
EXPORT ACFRESULT ACFRegisterComponent(IACFUnknown*, acfUInt32, IACFComponentDefinition**)
{
  return ACF_E_UNEXPECTED;
}
EXPORT ACFRESULT ACFGetClassFactory(IACFUnknown*, const acfCLSID&, const acfIID&, void**)
{
  return ACF_E_UNEXPECTED;
}
EXPORT ACFRESULT ACFCanUnloadNow(IACFUnknown*)
{
  return ACF_OK;
}
EXPORT ACFRESULT ACFStartup(IACFUnknown*)
{
  return ACF_OK;
}
EXPORT ACFRESULT ACFShutdown(IACFUnknown*)
{
  return ACF_OK;
}
EXPORT ACFRESULT ACFGetSDKVersion(acfUInt64* outVersion)
{
  *outVersion = 0;
  return ACF_OK;
}
