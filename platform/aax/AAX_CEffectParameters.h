/*
 * Supplies the reusable half of an effect's data model, leaving the concrete parameters and the
 * chunk format to a derived class. Lookups by ID or index lead to parameter objects owned by one
 * list, and most calls simply forward to the object found. The controller pointer and the change
 * counter are atomics. The list has no lock, so it must be complete before other threads start
 * looking things up.
 */
#pragma once
// AAX_CEffectParameters: the SDK's implementation of the data-model
// interface. It keeps the host parameters, answers the host's parameter
// calls through them, counts changes and keeps the host's controller.
// A plug-in layer derives from it and registers its parameters in
// EffectInit, which Initialize calls.

#include <atomic>
#include <memory>
#include <vector>

#include "aax/AAX_IController.h"
#include "aax/AAX_IEffectParameters.h"
#include "aax/AAX_IParameter.h"

// A derived class overrides EffectInit to call AddParameter, and overrides the chunk calls to save
// and restore its state.
class AAX_CEffectParameters : public AAX_IEffectParameters
{
public:
  AAX_CEffectParameters();
  ~AAX_CEffectParameters() override;

  // Can be called again: the old parameters are destroyed first, so pointers obtained from
  // FindParameter before that no longer hold.
  AAX_Result Initialize(AAX_IController* controller) override;
  AAX_Result Uninitialize() override;

  AAX_Result GetNumberOfParameters(int32_t* outNumParameters) const override;
  AAX_Result GetMasterBypassParameter(AAX_IString* outParameterID) const override;
  AAX_Result GetParameterIndex(AAX_CParamID parameterID, int32_t* outIndex) const override;
  AAX_Result GetParameterIDFromIndex(int32_t index, AAX_IString* outParameterID) const override;
  // The getters by ID from here on return AAX_ERROR_NULL_OBJECT for a null output and
  // AAX_ERROR_INVALID_PARAMETER_ID for a null or unknown ID.
  AAX_Result GetParameterName(AAX_CParamID parameterID, AAX_IString* outName) const override;
  AAX_Result GetParameterIsAutomatable(AAX_CParamID parameterID, bool* outAutomatable) const override;
  AAX_Result GetParameterNumberOfSteps(AAX_CParamID parameterID, int32_t* outNumSteps) const override;
  AAX_Result GetParameterType(AAX_CParamID parameterID, AAX_EParameterType* outType) const override;
  AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID parameterID, double* outValue) const override;
  AAX_Result GetParameterNormalizedValue(AAX_CParamID parameterID, double* outValue) const override;
  AAX_Result SetParameterNormalizedValue(AAX_CParamID parameterID, double normalizedValue) override;
  AAX_Result UpdateParameterNormalizedValue(AAX_CParamID parameterID, double normalizedValue,
                                            AAX_EUpdateSource source) override;
  // Applies a delta to the current position, limits the sum to 0..1 and stores it through
  // UpdateParameterNormalizedValue, so it counts as a change.
  AAX_Result UpdateParameterNormalizedRelative(AAX_CParamID parameterID, double normalizedDelta) override;
  AAX_Result GetParameterValueFromNormalized(AAX_CParamID parameterID, double normalizedValue,
                                             double* outValue) const override;
  AAX_Result GetParameterNormalizedFromValue(AAX_CParamID parameterID, double value,
                                             double* outNormalizedValue) const override;
  AAX_Result GetParameterValueString(AAX_CParamID parameterID, AAX_IString* outString,
                                     int32_t maxLength) const override;
  AAX_Result GetParameterStringFromValue(AAX_CParamID parameterID, double normalizedValue, AAX_IString* outString,
                                         int32_t maxLength) const override;
  AAX_Result GetParameterValueFromString(AAX_CParamID parameterID, double* outNormalizedValue,
                                         const AAX_IString& text) const override;

  AAX_Result GetNumberOfChanges(int32_t* outNumChanges) const override;

  // One chunk; the plug-in layer says which and what it holds.
  AAX_Result GetNumberOfChunks(int32_t* outNumChunks) const override;
  // The base versions of these five return AAX_ERROR_UNIMPLEMENTED.
  AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* outChunkID) const override;
  AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* outSize) const override;
  AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* outChunk) const override;
  AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) override;
  AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, AAX_CBoolean* outIsEqual) const override;

protected:
  // Registers the host parameters; called by Initialize once the controller is set.
  virtual AAX_Result EffectInit() { return AAX_SUCCESS; }

  // Takes ownership. Parameters are added during initialisation only.
  void AddParameter(AAX_IParameter* parameter);
  // Returns null for a null or unknown ID. The cost grows with the number of parameters, as the
  // list is scanned.
  AAX_IParameter* FindParameter(AAX_CParamID parameterID) const;
  int32_t NumParameters() const { return static_cast<int32_t>(mParameters.size()); }

  // The acquire load pairs with the release stores in Initialize and Uninitialize. The result is
  // null before the first and after the second, so callers test it.
  AAX_IController* Controller() const { return mController.load(std::memory_order_acquire); }
  // Atomic addition wraps on overflow instead of being undefined, so two readings should be
  // compared for inequality, not for which is larger.
  void AddChange() { mNumPlugInChanges.fetch_add(1, std::memory_order_relaxed); }

private:
  // Position is the parameter index. The objects sit behind pointers, so growth of the vector does
  // not move them.
  std::vector<std::unique_ptr<AAX_IParameter>> mParameters;
  std::atomic<AAX_IController*> mController{nullptr};
  // Not reset by Initialize, so the count runs on across a second initialisation.
  std::atomic<int32_t> mNumPlugInChanges{0};
};
