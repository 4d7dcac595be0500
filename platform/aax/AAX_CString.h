#pragma once
// Strings handed across the host/plug-in boundary: the host passes an
// AAX_IString to fill, the SDK's AAX_CString is the ordinary implementation.

#include <cstdint>
#include <string>

class AAX_IString
{
public:
  virtual ~AAX_IString() = default;
  virtual const char* Get() const = 0;
  virtual void Set(const char* text) = 0;
  virtual uint32_t Length() const = 0;
};

class AAX_CString : public AAX_IString
{
public:
  AAX_CString() = default;
  explicit AAX_CString(const char* text) { Set(text); }

  const char* Get() const override { return mText.c_str(); }
  void Set(const char* text) override { mText.assign(text ? text : ""); }
  uint32_t Length() const override { return static_cast<uint32_t>(mText.size()); }

  const std::string& StdString() const { return mText; }

private:
  std::string mText;
};
