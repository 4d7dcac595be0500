/*
 * Builds JSON text by appending to one string, with no tree and no check of nesting. Values and
 * opening brackets first go through Key, which places the comma and the optional name; a single
 * flag, shared by all levels, tells whether a comma is due. Callers pair each Begin with its End,
 * and pass a key inside objects but null inside arrays.
 */
#pragma once
// A small JSON writer for listings: values are written in the order given.

#include <cstdint>
#include <string>

namespace vhost {

class JsonWriter
{
public:
  JsonWriter& BeginObject(const char* key = nullptr) { return Open(key, '{'); }
  JsonWriter& EndObject() { return Close('}'); }
  JsonWriter& BeginArray(const char* key = nullptr) { return Open(key, '['); }
  JsonWriter& EndArray() { return Close(']'); }
  JsonWriter& String(const char* key, const std::string& value)
  {
    Key(key);
    Quote(value);
    return *this;
  }
  JsonWriter& Number(const char* key, double value);
  JsonWriter& Integer(const char* key, int64_t value)
  {
    Key(key);
    mText += std::to_string(value);
    return *this;
  }
  JsonWriter& Bool(const char* key, bool value)
  {
    Key(key);
    mText += value ? "true" : "false";
    return *this;
  }
  const std::string& Text() const { return mText; }

private:
  JsonWriter& Open(const char* key, char bracket)
  {
    Key(key);
    mText += bracket;
    mFirst = true;
    return *this;
  }
  JsonWriter& Close(char bracket)
  {
    mText += bracket;
    // The closed container is itself an element of its parent, so a sibling after it needs a
    // comma, as in {"a":[],"b":1}.
    mFirst = false;
    return *this;
  }
  void Key(const char* key)
  {
    if (!mFirst)
      mText += ',';
    mFirst = false;
    if (key)
    {
      Quote(key);
      mText += ':';
    }
  }
  void Quote(const std::string& s);

  std::string mText;
  bool mFirst = true;
};

} // namespace vhost
