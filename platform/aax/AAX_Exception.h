#pragma once
// Exceptions of the SDK and the checked result that raises them.

#include <exception>
#include <string>

#include "aax/AAX.h"

namespace AAX {

// The name of a result from the error table, e.g. "AAX_ERROR_NULL_OBJECT",
// or "AAX_RESULT_UNKNOWN" for a value the table does not list.
inline const char* AsStringResult(AAX_Result result)
{
  switch (result)
  {
#define VELMORA_AAX_RESULT_NAME(name)                                                                                  \
  case name: return #name;
    VELMORA_AAX_RESULT_NAME(AAX_SUCCESS)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_INVALID_PARAMETER_ID)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_INVALID_STRING_CONVERSION)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_INVALID_METER_INDEX)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_NULL_OBJECT)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_OLDER_VERSION)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_INVALID_CHUNK_INDEX)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_INVALID_CHUNK_ID)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_INCORRECT_CHUNK_SIZE)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_UNIMPLEMENTED)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_INVALID_PARAMETER_INDEX)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_NOT_INITIALIZED)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_ACF_ERROR)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_INVALID_METER_TYPE)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_CONTEXT_ALREADY_HAS_METERS)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_NULL_COMPONENT)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_PORT_ID_OUT_OF_RANGE)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_FIELD_TYPE_DOES_NOT_SUPPORT_DIRECT_ACCESS)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_DIRECT_ACCESS_OUT_OF_BOUNDS)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_FIFO_FULL)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_INITIALIZING_PACKET_STREAM_THREAD)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_POST_PACKET_FAILED)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_DUPLICATE_EFFECT_ID)
    VELMORA_AAX_RESULT_NAME(AAX_ERROR_UNKNOWN_EXCEPTION)
#undef VELMORA_AAX_RESULT_NAME
    default: return "AAX_RESULT_UNKNOWN";
  }
}

// "NAME (number)", as traces and exception texts show a result.
inline std::string ResultText(AAX_Result result)
{
  return std::string(AsStringResult(result)) + " (" + std::to_string(result) + ")";
}

namespace Exception {

class Any : public std::exception
{
public:
  explicit Any(std::string what) : mWhat(std::move(what)) {}
  const char* what() const noexcept override { return mWhat.c_str(); }

private:
  std::string mWhat;
};

// A failed AAX result, carried to the place that reports it.
class ResultError : public Any
{
public:
  explicit ResultError(AAX_Result result) : Any(ResultText(result)), mResult(result) {}
  AAX_Result Result() const { return mResult; }

private:
  AAX_Result mResult;
};

} // namespace Exception
} // namespace AAX

// Holds the last result assigned to it. A non-zero result is traced as
// "AAX_CheckedResult - throwing NAME (number)" and raised as an
// AAX::Exception::ResultError carrying it.
class AAX_CheckedResult
{
public:
  AAX_CheckedResult() = default;
  AAX_CheckedResult(AAX_Result result) { Check(result); }
  AAX_CheckedResult& operator=(AAX_Result result)
  {
    Check(result);
    return *this;
  }
  operator AAX_Result() const { return mResult; }

private:
  void Check(AAX_Result result);

  AAX_Result mResult = AAX_SUCCESS;
};
