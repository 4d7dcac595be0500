/*
 * Formats numbers and escapes strings for the JSON text.
 */
#include "HostJson.h"

#include <cmath>
#include <cstdio>

namespace vhost {

JsonWriter& JsonWriter::Number(const char* key, double value)
{
  Key(key);
  // JSON has no spelling for infinity or NaN.
  if (!std::isfinite(value))
  {
    mText += "null";
    return *this;
  }
  char buf[40];
  // 17 significant digits let a double be read back exactly.
  std::snprintf(buf, sizeof buf, "%.17g", value);
  mText += buf;
  return *this;
}

void JsonWriter::Quote(const std::string& s)
{
  mText += '"';
  // Unsigned, so that UTF-8 bytes from 0x80 up do not pass for control characters.
  for (unsigned char c : s)
  {
    if (c == '"' || c == '\\')
    {
      mText += '\\';
      mText += static_cast<char>(c);
    }
    else if (c < 0x20)
    {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      mText += buf;
    }
    else
      mText += static_cast<char>(c);
  }
  mText += '"';
}

} // namespace vhost
