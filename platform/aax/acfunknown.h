#pragma once
// The component framework's base types: result codes, interface identifiers
// and the reference-counted base interface every object handed between the
// host and a plug-in bundle derives from.

#include <cstdint>
#include <cstring>

typedef int32_t ACFRESULT;
typedef uint32_t acfUInt32;
typedef int32_t acfSInt32;
typedef uint64_t acfUInt64;

inline constexpr ACFRESULT ACF_OK = 0;
inline constexpr ACFRESULT ACF_FALSE = 1;
inline constexpr ACFRESULT ACF_E_NOTIMPL = static_cast<ACFRESULT>(0x80004001u);
inline constexpr ACFRESULT ACF_E_NOINTERFACE = static_cast<ACFRESULT>(0x80004002u);
inline constexpr ACFRESULT ACF_E_POINTER = static_cast<ACFRESULT>(0x80004003u);
inline constexpr ACFRESULT ACF_E_UNEXPECTED = static_cast<ACFRESULT>(0x8000FFFFu);
inline constexpr ACFRESULT ACF_CLASS_E_CLASSNOTAVAILABLE = static_cast<ACFRESULT>(0x80040111u);

struct acfUID
{
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];

  friend bool operator==(const acfUID& a, const acfUID& b) { return std::memcmp(&a, &b, sizeof(acfUID)) == 0; }
};
typedef acfUID acfIID;
typedef acfUID acfCLSID;

// Every interface passed across the bundle boundary derives from this one.
// Objects are reference counted; the last Release destroys the object on the
// side that created it.
class IACFUnknown
{
public:
  virtual ACFRESULT QueryInterface(const acfIID& iid, void** ppOut) = 0;
  virtual acfUInt32 AddRef() = 0;
  virtual acfUInt32 Release() = 0;

protected:
  virtual ~IACFUnknown() = default;
};

inline constexpr acfIID IID_IACFUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
