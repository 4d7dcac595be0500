// The bundle's entry points. Each hands over to the SDK's registration and
// start-up; nothing inside may throw across the C boundary.

#include "aax/AAX_CHostServices.h"
#include "aax/AAX_Init.h"
#include "aax/AAX_VCollection.h"
#include "aax/ACFAPI.h"

// The catch-all covers what AAX_DescribeCollection's own handlers do not, such as an exception
// thrown while the collection is being constructed.
ACFAPI ACFRESULT ACFRegisterPlugin(IACFUnknown* pUnkHost, IACFPluginDefinition** ppPluginDefinition)
{
  try
  {
    return AAXRegisterPlugin(pUnkHost, ppPluginDefinition);
  }
  catch (...)
  {
    return ACF_E_UNEXPECTED;
  }
}

ACFAPI ACFRESULT ACFRegisterComponent(IACFUnknown*, acfUInt32, IACFComponentDefinition** ppComponentDefinition)
{
  // The out pointer is cleared although the call always fails, so a caller that ignores the result
  // finds null and not a stale value.
  if (ppComponentDefinition)
    *ppComponentDefinition = nullptr;
  return ACF_E_NOTIMPL;
}

ACFAPI ACFRESULT ACFGetClassFactory(IACFUnknown*, const acfCLSID&, const acfIID&, void** ppOut)
{
  if (ppOut)
    *ppOut = nullptr;
  return ACF_CLASS_E_CLASSNOTAVAILABLE;
}

ACFAPI ACFRESULT ACFCanUnloadNow(IACFUnknown*)
{
  // A non-zero count of live definitions answers ACF_FALSE, because unloading the bundle would
  // unmap code that those objects still need.
  return AAX_LivePluginDefinitions() == 0 ? ACF_OK : ACF_FALSE;
}

ACFAPI ACFRESULT ACFStartup(IACFUnknown* pUnkHost)
{
  try
  {
    AAX_CHostServices::Startup(pUnkHost);
    return ACF_OK;
  }
  catch (...)
  {
    return ACF_E_UNEXPECTED;
  }
}

ACFAPI ACFRESULT ACFShutdown(IACFUnknown*)
{
  try
  {
    AAX_CHostServices::Shutdown();
    return ACF_OK;
  }
  catch (...)
  {
    return ACF_E_UNEXPECTED;
  }
}

ACFAPI ACFRESULT ACFGetSDKVersion(acfUInt64* oSDKVersion)
{
  if (!oSDKVersion)
    return ACF_E_POINTER;
  *oSDKVersion = kAAX_SDK_Version;
  return ACF_OK;
}
