/*
 * Answers parameter queries by looking up an entry in the owned list, by text ID or by index, and
 * passing the request on to it. Initialize empties the list, publishes the controller and then
 * runs EffectInit, where a derived class adds its parameters. Values arrive by two routes: Set
 * hands the value to the parameter's setter, while Update stores it and advances the change
 * counter. The chunk calls are placeholders that a derived class overrides.
 */
#include "aax/AAX_CEffectParameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

AAX_CEffectParameters::AAX_CEffectParameters() = default;
AAX_CEffectParameters::~AAX_CEffectParameters() = default;

AAX_Result AAX_CEffectParameters::Initialize(AAX_IController* controller)
{
  if (!controller)
    return AAX_ERROR_NULL_OBJECT;
  // A second initialisation starts from scratch rather than doubling the list.
  mParameters.clear();
  // The controller has to be in place before EffectInit runs, because AddParameter reads it to
  // give each new parameter its automation delegate.
  mController.store(controller, std::memory_order_release);
  return EffectInit();
}

AAX_Result AAX_CEffectParameters::Uninitialize()
{
  // Only the controller is dropped. The parameters stay registered until the next Initialize or
  // destruction.
  mController.store(nullptr, std::memory_order_release);
  return AAX_SUCCESS;
}

void AAX_CEffectParameters::AddParameter(AAX_IParameter* parameter)
{
  // Ownership is taken at once, so the parameter is freed even if a later step throws, such as the
  // growth of the vector.
  std::unique_ptr<AAX_IParameter> owned(parameter);
  if (!owned)
    return;
  // With no controller set, the parameter is still registered but gets no delegate here.
  if (AAX_IController* controller = Controller())
    owned->SetAutomationDelegate(controller->GetAutomationDelegate());
  mParameters.push_back(std::move(owned));
}

// Compares text rather than pointers, in registration order, so the first entry wins if two share
// an ID. The list keeps ownership of the result, which stays valid until Initialize clears the
// list.
AAX_IParameter* AAX_CEffectParameters::FindParameter(AAX_CParamID parameterID) const
{
  if (!parameterID)
    return nullptr;
  for (const auto& parameter : mParameters)
    if (std::strcmp(parameter->Identifier(), parameterID) == 0)
      return parameter.get();
  return nullptr;
}

AAX_Result AAX_CEffectParameters::GetNumberOfParameters(int32_t* outNumParameters) const
{
  if (!outNumParameters)
    return AAX_ERROR_NULL_OBJECT;
  *outNumParameters = NumParameters();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetMasterBypassParameter(AAX_IString* outParameterID) const
{
  if (!outParameterID)
    return AAX_ERROR_NULL_OBJECT;
  // The fixed ID is reported without checking that a parameter of that name was registered.
  outParameterID->Set(cDefaultMasterBypassID);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIndex(AAX_CParamID parameterID, int32_t* outIndex) const
{
  if (!outIndex)
    return AAX_ERROR_NULL_OBJECT;
  // The index is the registration order, the same one GetParameterIDFromIndex takes. A null ID
  // matches nothing and ends in the -1 result below.
  for (int32_t i = 0; i < NumParameters(); ++i)
    if (parameterID && std::strcmp(mParameters[static_cast<size_t>(i)]->Identifier(), parameterID) == 0)
    {
      *outIndex = i;
      return AAX_SUCCESS;
    }
  *outIndex = -1;
  return AAX_ERROR_INVALID_PARAMETER_ID;
}

AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex(int32_t index, AAX_IString* outParameterID) const
{
  if (!outParameterID)
    return AAX_ERROR_NULL_OBJECT;
  // Negative values must be rejected before the cast to size_t, which would turn -1 into a huge
  // index.
  if (index < 0 || index >= NumParameters())
    return AAX_ERROR_INVALID_PARAMETER_INDEX;
  outParameterID->Set(mParameters[static_cast<size_t>(index)]->Identifier());
  return AAX_SUCCESS;
}

// Declares the named local in the calling function and returns from that function on failure. A
// null output is reported ahead of an unknown ID, and the output stays unwritten in both cases. It
// expands to several statements, so it cannot be the body of an unbraced if.
#define AAX_FIND_PARAMETER_OR_FAIL(parameter, parameterID, out)                                                        \
  if (!(out))                                                                                                          \
    return AAX_ERROR_NULL_OBJECT;                                                                                      \
  AAX_IParameter* parameter = FindParameter(parameterID);                                                              \
  if (!parameter)                                                                                                      \
  return AAX_ERROR_INVALID_PARAMETER_ID

AAX_Result AAX_CEffectParameters::GetParameterName(AAX_CParamID parameterID, AAX_IString* outName) const
{
  AAX_FIND_PARAMETER_OR_FAIL(parameter, parameterID, outName);
  outName->Set(parameter->Name().Get());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIsAutomatable(AAX_CParamID parameterID, bool* outAutomatable) const
{
  AAX_FIND_PARAMETER_OR_FAIL(parameter, parameterID, outAutomatable);
  *outAutomatable = parameter->Automatable();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNumberOfSteps(AAX_CParamID parameterID, int32_t* outNumSteps) const
{
  AAX_FIND_PARAMETER_OR_FAIL(parameter, parameterID, outNumSteps);
  *outNumSteps = parameter->GetNumberOfSteps();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterType(AAX_CParamID parameterID, AAX_EParameterType* outType) const
{
  AAX_FIND_PARAMETER_OR_FAIL(parameter, parameterID, outType);
  *outType = parameter->GetType();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue(AAX_CParamID parameterID, double* outValue) const
{
  AAX_FIND_PARAMETER_OR_FAIL(parameter, parameterID, outValue);
  *outValue = parameter->GetNormalizedDefaultValue();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(AAX_CParamID parameterID, double* outValue) const
{
  AAX_FIND_PARAMETER_OR_FAIL(parameter, parameterID, outValue);
  *outValue = parameter->GetNormalizedValue();
  return AAX_SUCCESS;
}

// The set route leaves the change counter alone. An AAX_CParameter stores the value and also posts
// it to its automation delegate, if it has one.
AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(AAX_CParamID parameterID, double normalizedValue)
{
  AAX_IParameter* parameter = FindParameter(parameterID);
  if (!parameter)
    return AAX_ERROR_INVALID_PARAMETER_ID;
  parameter->SetNormalizedValue(normalizedValue);
  return AAX_SUCCESS;
}

// The update route: an AAX_CParameter stores the value here without posting a request. The source
// argument is ignored.
AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(AAX_CParamID parameterID, double normalizedValue,
                                                                 AAX_EUpdateSource)
{
  AAX_IParameter* parameter = FindParameter(parameterID);
  if (!parameter)
    return AAX_ERROR_INVALID_PARAMETER_ID;
  if (std::isnan(normalizedValue))
    return AAX_SUCCESS; // nothing to store
  parameter->UpdateNormalizedValue(normalizedValue);
  // Reached after the NaN exit, so a dropped value is not counted. Writing the same value again
  // does count.
  AddChange();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedRelative(AAX_CParamID parameterID, double normalizedDelta)
{
  AAX_IParameter* parameter = FindParameter(parameterID);
  if (!parameter)
    return AAX_ERROR_INVALID_PARAMETER_ID;
  // The sum is limited to the normalized range: 0.9 with a delta of 0.25 makes 1.15 and is stored
  // as 1.0. Reading and writing are separate steps, so the adjustment as a whole is not atomic.
  const double target = std::clamp(parameter->GetNormalizedValue() + normalizedDelta, 0.0, 1.0);
  return UpdateParameterNormalizedValue(parameterID, target, AAX_eUpdateSource_Unknown);
}

// A pure conversion through the parameter's own mapping; the stored value is neither used nor
// changed. GetParameterNormalizedFromValue is the opposite direction.
AAX_Result AAX_CEffectParameters::GetParameterValueFromNormalized(AAX_CParamID parameterID, double normalizedValue,
                                                                  double* outValue) const
{
  AAX_FIND_PARAMETER_OR_FAIL(parameter, parameterID, outValue);
  *outValue = parameter->GetValueFromNormalized(normalizedValue);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedFromValue(AAX_CParamID parameterID, double value,
                                                                  double* outNormalizedValue) const
{
  AAX_FIND_PARAMETER_OR_FAIL(parameter, parameterID, outNormalizedValue);
  *outNormalizedValue = parameter->GetNormalizedFromValue(value);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterValueString(AAX_CParamID parameterID, AAX_IString* outString,
                                                          int32_t maxLength) const
{
  AAX_FIND_PARAMETER_OR_FAIL(parameter, parameterID, outString);
  // The current value takes the same path as a hypothetical one, so both are formatted alike. The
  // ID is looked up a second time there.
  return GetParameterStringFromValue(parameterID, parameter->GetNormalizedValue(), outString, maxLength);
}

AAX_Result AAX_CEffectParameters::GetParameterStringFromValue(AAX_CParamID parameterID, double normalizedValue,
                                                              AAX_IString* outString, int32_t maxLength) const
{
  AAX_FIND_PARAMETER_OR_FAIL(parameter, parameterID, outString);
  // Text is built in a local, so the caller's string is untouched if the conversion fails.
  AAX_CString text;
  if (!parameter->GetStringFromNormalized(normalizedValue, maxLength, text))
    return AAX_ERROR_INVALID_STRING_CONVERSION;
  outString->Set(text.Get());
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterValueFromString(AAX_CParamID parameterID, double* outNormalizedValue,
                                                              const AAX_IString& text) const
{
  AAX_FIND_PARAMETER_OR_FAIL(parameter, parameterID, outNormalizedValue);
  // The result goes through a local so that unreadable text leaves the caller's value as it was.
  // Success returns a position and does not set the parameter.
  double normalized = 0.0;
  if (!parameter->GetNormalizedFromString(AAX_CString(text.Get()), normalized))
    return AAX_ERROR_INVALID_STRING_CONVERSION;
  *outNormalizedValue = normalized;
  return AAX_SUCCESS;
}

#undef AAX_FIND_PARAMETER_OR_FAIL

// A relaxed load is enough for a bare count, but it gives no ordering guarantee about the
// parameter values themselves.
AAX_Result AAX_CEffectParameters::GetNumberOfChanges(int32_t* outNumChanges) const
{
  if (!outNumChanges)
    return AAX_ERROR_NULL_OBJECT;
  *outNumChanges = mNumPlugInChanges.load(std::memory_order_relaxed);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfChunks(int32_t* outNumChunks) const
{
  if (!outNumChunks)
    return AAX_ERROR_NULL_OBJECT;
  *outNumChunks = 1;
  return AAX_SUCCESS;
}

// This and the chunk calls below must be overridden together, since GetNumberOfChunks already
// announces one chunk. The output is zeroed before the error, so a caller that ignores the result
// still reads a defined value.
AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(int32_t, AAX_CTypeID* outChunkID) const
{
  if (outChunkID)
    *outChunkID = 0;
  return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID, uint32_t* outSize) const
{
  if (outSize)
    *outSize = 0;
  return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID, AAX_SPlugInChunk*) const
{
  return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID, const AAX_SPlugInChunk*)
{
  return AAX_ERROR_UNIMPLEMENTED;
}

AAX_Result AAX_CEffectParameters::CompareActiveChunk(const AAX_SPlugInChunk*, AAX_CBoolean* outIsEqual) const
{
  // Reports "not equal" along with the error, so the flag is defined even though nothing was
  // compared.
  if (outIsEqual)
    *outIsEqual = 0;
  return AAX_ERROR_UNIMPLEMENTED;
}
