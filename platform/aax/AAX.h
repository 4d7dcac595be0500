/*
 * Gives the plug-in code its scalar types, its result codes and a compile-time way to build
 * four-character type IDs.
 */
#pragma once
// Basic types and result codes of the plug-in SDK.

#include <cstdint>

typedef int32_t AAX_Result;
typedef uint32_t AAX_CTypeID;
typedef float AAX_CSampleRate;
typedef const char* AAX_CParamID;
typedef double AAX_CParamValue;

// The enum is unscoped and has the same int32_t base as AAX_Result, so functions return these
// names without a cast. Success is zero and the errors are negative.
enum AAX_EError : int32_t
{
  AAX_SUCCESS = 0,
  AAX_ERROR_INVALID_PARAMETER_ID = -20001,
  AAX_ERROR_INVALID_STRING_CONVERSION = -20002,
  AAX_ERROR_INVALID_METER_INDEX = -20003,
  AAX_ERROR_NULL_OBJECT = -20004,
  AAX_ERROR_OLDER_VERSION = -20005,
  AAX_ERROR_INVALID_CHUNK_INDEX = -20006,
  AAX_ERROR_INVALID_CHUNK_ID = -20007,
  AAX_ERROR_INCORRECT_CHUNK_SIZE = -20008,
  AAX_ERROR_UNIMPLEMENTED = -20009,
  AAX_ERROR_INVALID_PARAMETER_INDEX = -20010,
  AAX_ERROR_NOT_INITIALIZED = -20011,
  AAX_ERROR_ACF_ERROR = -20012,
  AAX_ERROR_INVALID_METER_TYPE = -20013,
  AAX_ERROR_CONTEXT_ALREADY_HAS_METERS = -20014,
  AAX_ERROR_NULL_COMPONENT = -20015,
  AAX_ERROR_PORT_ID_OUT_OF_RANGE = -20016,
  AAX_ERROR_FIELD_TYPE_DOES_NOT_SUPPORT_DIRECT_ACCESS = -20017,
  AAX_ERROR_DIRECT_ACCESS_OUT_OF_BOUNDS = -20018,
  AAX_ERROR_FIFO_FULL = -20019,
  AAX_ERROR_INITIALIZING_PACKET_STREAM_THREAD = -20020,
  AAX_ERROR_POST_PACKET_FAILED = -20021,
  AAX_ERROR_DUPLICATE_EFFECT_ID = -20023,
  AAX_ERROR_UNKNOWN_EXCEPTION = -20042,
};

// A four-character code as a 32-bit value, first character in the top byte.
constexpr AAX_CTypeID AAX_FourCC(const char (&code)[5])
{
  // Going through unsigned char keeps a character above 0x7F from sign-extending into the higher
  // bytes. "abcd" gives 0x61626364. The array type of five admits four characters and the
  // terminator, which is not packed.
  return (static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<AAX_CTypeID>(static_cast<unsigned char>(code[3]));
}
