#pragma once
// AAX_IEffectParameters: the data model of one plug-in instance, as the host
// calls it. The effect's slot-0 factory (AAX_CreateEffectParametersProc)
// returns one; the host takes a reference with AddRef, initialises it with
// its controller, talks to it through this interface from any thread, and
// gives it back with Release.
//
// Parameters are named by identifier strings (AAX_CParamID). Values crossing
// this interface are normalised (0..1) unless a function says otherwise; the
// parameter's taper converts between normalised and real values.

#include <cstddef>
#include <cstdint>

#include "aax/AAX.h"
#include "aax/AAX_CString.h"
#include "aax/CACFUnknown.h"

class AAX_IController;

typedef int32_t AAX_CBoolean;

// Where a parameter update comes from.
enum AAX_EUpdateSource : int32_t
{
  AAX_eUpdateSource_Unknown = 0,
  AAX_eUpdateSource_Parameter = 1, // the host's controls or automation
  AAX_eUpdateSource_Chunk = 2,     // a restored chunk
  AAX_eUpdateSource_Delay = 3
};

// How a host should treat a parameter's value range.
enum AAX_EParameterType : int32_t
{
  AAX_eParameterType_Discrete = 0,
  AAX_eParameterType_Continuous = 1
};

// A saved-state chunk as the host holds it: the header, then fSize bytes of
// data. Allocate AAX_SPlugInChunk::HeaderSize() + size bytes and set fSize
// before GetChunk; the plug-in writes fSize and the data only.
struct AAX_SPlugInChunk
{
  int32_t fSize; // byte count of fData
  int32_t fVersion;
  AAX_CTypeID fManufacturerID;
  AAX_CTypeID fProductID;
  AAX_CTypeID fPlugInID;
  AAX_CTypeID fChunkID;
  unsigned char fName[32];
  char fData[1]; // really fSize bytes

  static constexpr size_t HeaderSize();
};

constexpr size_t AAX_SPlugInChunk::HeaderSize()
{
  return offsetof(AAX_SPlugInChunk, fData);
}

typedef AAX_SPlugInChunk* AAX_SPlugInChunkPtr;

// The identifier under which every instance registers its own bypass.
inline constexpr const char* cDefaultMasterBypassID = "MasterBypass";

class AAX_IEffectParameters : public CACFUnknown
{
public:
  // Set-up and tear-down. Initialize keeps the controller, creates the host
  // parameters, takes the sample rate and resets the processing.
  virtual AAX_Result Initialize(AAX_IController* controller) = 0;
  virtual AAX_Result Uninitialize() = 0;

  // Parameter list: count, index <-> identifier, the master bypass's identifier.
  virtual AAX_Result GetNumberOfParameters(int32_t* outNumParameters) const = 0;
  virtual AAX_Result GetMasterBypassParameter(AAX_IString* outParameterID) const = 0;
  virtual AAX_Result GetParameterIndex(AAX_CParamID parameterID, int32_t* outIndex) const = 0;
  virtual AAX_Result GetParameterIDFromIndex(int32_t index, AAX_IString* outParameterID) const = 0;

  // Description of one parameter.
  virtual AAX_Result GetParameterName(AAX_CParamID parameterID, AAX_IString* outName) const = 0;
  virtual AAX_Result GetParameterIsAutomatable(AAX_CParamID parameterID, bool* outAutomatable) const = 0;
  virtual AAX_Result GetParameterNumberOfSteps(AAX_CParamID parameterID, int32_t* outNumSteps) const = 0;
  virtual AAX_Result GetParameterType(AAX_CParamID parameterID, AAX_EParameterType* outType) const = 0;
  virtual AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID parameterID, double* outValue) const = 0;

  // The host parameter's current normalised value.
  virtual AAX_Result GetParameterNormalizedValue(AAX_CParamID parameterID, double* outValue) const = 0;

  // The plug-in's request to change a host parameter: stores the value in the
  // host parameter and posts a set-value request to the host's automation
  // delegate, if there is one. It does not reach the plug-in's own parameter;
  // the host's answer (UpdateParameterNormalizedValue) does.
  virtual AAX_Result SetParameterNormalizedValue(AAX_CParamID parameterID, double normalizedValue) = 0;

  // The host's change of a parameter (its controls, automation, an answer to a
  // set-value request): stores the value and hands it to the plug-in.
  virtual AAX_Result UpdateParameterNormalizedValue(AAX_CParamID parameterID, double normalizedValue,
                                                    AAX_EUpdateSource source) = 0;
  // The same, moved by a normalised delta from the current value (limited to 0..1).
  virtual AAX_Result UpdateParameterNormalizedRelative(AAX_CParamID parameterID, double normalizedDelta) = 0;

  // Conversions through the parameter's taper, and its host display.
  virtual AAX_Result GetParameterValueFromNormalized(AAX_CParamID parameterID, double normalizedValue,
                                                     double* outValue) const = 0;
  virtual AAX_Result GetParameterNormalizedFromValue(AAX_CParamID parameterID, double value,
                                                     double* outNormalizedValue) const = 0;
  virtual AAX_Result GetParameterValueString(AAX_CParamID parameterID, AAX_IString* outString,
                                             int32_t maxLength) const = 0;
  virtual AAX_Result GetParameterStringFromValue(AAX_CParamID parameterID, double normalizedValue,
                                                 AAX_IString* outString, int32_t maxLength) const = 0;
  virtual AAX_Result GetParameterValueFromString(AAX_CParamID parameterID, double* outNormalizedValue,
                                                 const AAX_IString& text) const = 0;

  // How often the effect's state changed (restores and parameter updates).
  virtual AAX_Result GetNumberOfChanges(int32_t* outNumChanges) const = 0;

  // Saved state.
  virtual AAX_Result GetNumberOfChunks(int32_t* outNumChunks) const = 0;
  virtual AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* outChunkID) const = 0;
  virtual AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* outSize) const = 0;
  virtual AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* outChunk) const = 0;
  virtual AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) = 0;
  virtual AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, AAX_CBoolean* outIsEqual) const = 0;
};

// The effect-parameters factory registered in slot 0 of an effect description.
typedef AAX_IEffectParameters* (*AAX_CreateEffectParametersProc)();
