/*
 * Builds the bundle's effect collection and hands its definition to the host. Registration runs
 * the description step first and publishes the definition only if that succeeds. Exceptions raised
 * while describing become result codes here.
 */
#include "aax/AAX_Init.h"

#include <exception>

#include "aax/AAX_CHostServices.h"
#include "aax/AAX_Exception.h"
#include "aax/AAX_IACFHostServices.h"
#include "aax/AAX_VCollection.h"

AAX_Result AAX_DescribeCollection(AAX_ICollection* collection)
{
  try
  {
    // The conversion to AAX_CheckedResult throws on any non-zero result, so the return below is
    // reached only with AAX_SUCCESS.
    AAX_CheckedResult result = GetEffectDescriptions(collection);
    return result;
  }
  catch (const AAX::Exception::ResultError& e)
  {
    // Caught ahead of its base classes because only ResultError carries a code; the later handlers
    // must fall back to AAX_ERROR_UNKNOWN_EXCEPTION.
    AAX_Trace(AAX_eTracePriorityHost_Normal, "AAXRegisterPlugin exception caught: %s", e.what());
    return e.Result();
  }
  catch (const AAX::Exception::Any& e)
  {
    AAX_Trace(AAX_eTracePriorityHost_Normal, "AAXRegisterPlugin exception caught: %s", e.what());
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
  catch (const std::exception& e)
  {
    AAX_Trace(AAX_eTracePriorityHost_Normal, "AAXRegisterPlugin exception caught: %s", e.what());
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
  catch (...)
  {
    AAX_Trace(AAX_eTracePriorityHost_Normal, "AAXRegisterPlugin exception caught: unknown");
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
}

AAX_Result AAXRegisterPlugin(IACFUnknown* pUnkHost, IACFPluginDefinition** ppPluginDefinition)
{
  if (!ppPluginDefinition)
    return AAX_ERROR_NULL_OBJECT;
  *ppPluginDefinition = nullptr;
  // The caller's pointer is already null, so every early return below leaves it null.
  AAX_VCollection collection(pUnkHost);
  const AAX_Result result = AAX_DescribeCollection(&collection);
  if (result != AAX_SUCCESS)
    return result;
  IACFPluginDefinition* definition = collection.GetIUnknown();
  if (!definition)
    return AAX_ERROR_NULL_OBJECT;
  *ppPluginDefinition = definition;
  return AAX_SUCCESS;
}
