/*
 * Turns a failing result into one trace line and a C++ exception that carries the code.
 */
#include "aax/AAX_Exception.h"

#include "aax/AAX_CHostServices.h"
#include "aax/AAX_IACFHostServices.h"

void AAX_CheckedResult::Check(AAX_Result result)
{
  // Stored before the throw, so an assignment that throws still leaves the failing code readable.
  mResult = result;
  if (result != AAX_SUCCESS)
  {
    AAX_Trace(AAX_eTracePriorityHost_Normal, "AAX_CheckedResult - throwing %s", AAX::ResultText(result).c_str());
    throw AAX::Exception::ResultError(result);
  }
}
