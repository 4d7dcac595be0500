/*
 * Wraps std::string in a C-style interface where a null text counts as empty. Both formatting
 * calls go through Format, which builds its result in a separate buffer before mText changes, so
 * an argument may point into the string's own text. A pointer from Get is good only until the text
 * next changes.
 */
#pragma once
// WDL_String: a small growable C string.

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

class WDL_String
{
public:
  WDL_String() = default;
  WDL_String(const char* text) { Set(text); }
  WDL_String(const WDL_String&) = default;
  WDL_String& operator=(const WDL_String&) = default;

  // Sets the text; maxlen > 0 keeps at most that many characters.
  void Set(const char* text, int maxlen = 0)
  {
    mText.assign(text ? text : "");
    if (maxlen > 0 && mText.size() > static_cast<size_t>(maxlen))
      mText.resize(static_cast<size_t>(maxlen));
  }

  void Append(const char* text, int maxlen = 0)
  {
    std::string tail(text ? text : "");
    // The limit applies to the added text alone, not to the total length.
    if (maxlen > 0 && tail.size() > static_cast<size_t>(maxlen))
      tail.resize(static_cast<size_t>(maxlen));
    mText += tail;
  }

  // printf-style; the result is cut to maxlen - 1 characters, as a buffer of
  // maxlen bytes with its terminator would hold it.
  void SetFormatted(int maxlen, const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
  {
    va_list args;
    va_start(args, fmt);
    mText = Format(maxlen, fmt, args);
    va_end(args);
  }

  void AppendFormatted(int maxlen, const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
  {
    va_list args;
    va_start(args, fmt);
    mText += Format(maxlen, fmt, args);
    va_end(args);
  }

  void SetLen(int length)
  {
    // Growing pads with zero bytes, which GetLength counts although a C reader of Get stops at the
    // first.
    mText.resize(length > 0 ? static_cast<size_t>(length) : 0u);
  }

  const char* Get() const
  {
    return mText.c_str();
  }
  int GetLength() const
  {
    return static_cast<int>(mText.size());
  }

private:
  static std::string Format(int maxlen, const char* fmt, va_list args)
  {
    if (maxlen <= 0)
      return {};
    std::string buf(static_cast<size_t>(maxlen), '\0');
    const int n = std::vsnprintf(buf.data(), buf.size(), fmt, args);
    if (n < 0)
      return {};
    // vsnprintf returns the length before cutting: for a 10-character result and maxlen 8, n is 10
    // and min(10, 7) keeps 7, dropping the terminator.
    buf.resize(std::min(static_cast<size_t>(n), buf.size() - 1));
    return buf;
  }

  std::string mText;
};
