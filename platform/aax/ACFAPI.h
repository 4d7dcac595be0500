#pragma once
// The seven entry points a plug-in bundle exports, and the types they pass.
// They are the only symbols the bundle makes visible.

#include "aax/AAX_PluginDefinition.h"
#include "aax/acfunknown.h"

#define ACFAPI extern "C" __attribute__((visibility("default")))

// Component registration is not used by effect bundles; it is declared so
// that a host can look every entry point up.
class IACFComponentDefinition;

ACFAPI ACFRESULT ACFRegisterPlugin(IACFUnknown* pUnkHost, IACFPluginDefinition** ppPluginDefinition);
ACFAPI ACFRESULT ACFRegisterComponent(IACFUnknown* pUnkHost, acfUInt32 index,
                                      IACFComponentDefinition** ppComponentDefinition);
ACFAPI ACFRESULT ACFGetClassFactory(IACFUnknown* pUnkHost, const acfCLSID& clsid, const acfIID& iid, void** ppOut);
ACFAPI ACFRESULT ACFCanUnloadNow(IACFUnknown* pUnkHost);
ACFAPI ACFRESULT ACFStartup(IACFUnknown* pUnkHost);
ACFAPI ACFRESULT ACFShutdown(IACFUnknown* pUnkHost);
ACFAPI ACFRESULT ACFGetSDKVersion(acfUInt64* oSDKVersion);

// Function types for a host that looks the entry points up by name.
typedef ACFRESULT (*ACFRegisterPluginProc)(IACFUnknown*, IACFPluginDefinition**);
typedef ACFRESULT (*ACFRegisterComponentProc)(IACFUnknown*, acfUInt32, IACFComponentDefinition**);
typedef ACFRESULT (*ACFGetClassFactoryProc)(IACFUnknown*, const acfCLSID&, const acfIID&, void**);
typedef ACFRESULT (*ACFCanUnloadNowProc)(IACFUnknown*);
typedef ACFRESULT (*ACFStartupProc)(IACFUnknown*);
typedef ACFRESULT (*ACFShutdownProc)(IACFUnknown*);
typedef ACFRESULT (*ACFGetSDKVersionProc)(acfUInt64*);

// The SDK version ACFGetSDKVersion reports: major << 32 | minor << 16 | patch.
inline constexpr acfUInt64 kAAX_SDK_Version = (acfUInt64{2} << 32) | (acfUInt64{4} << 16) | 0u;
