#pragma once
// Plain records the framework is configured and created with.

#include <cstdint>
#include <cstring>
#include <vector>

namespace iplug {

// Everything a plug-in tells the framework about itself, fixed at build time.
// The fields are in the order the plug-in's constructor fills them.
struct Config
{
  int nParams;
  int nPresets;
  const char* channelIOStr;
  const char* pluginName;
  const char* productName;
  const char* mfrName;
  int vendorVersion; // major << 16 | minor << 8 | patch
  int uniqueID;      // four-character code, first character in the top byte
  int mfrID;         // four-character code
  int latency;       // samples reported before the plug-in reports its own
  bool plugDoesMidiIn;
  bool plugDoesMidiOut;
  bool plugDoesMPE;
  bool plugDoesChunks;
  int plugType; // 0 effect, 1 instrument
  bool plugHasUI;
  int plugWidth;
  int plugHeight;
  int plugMinWidth;
  int plugMaxWidth;
  int plugMinHeight;
  int plugMaxHeight;
  bool plugHostResize;
  const char* bundleID;
};

// Per-instance information handed to the factory. Nothing is carried in this
// build; the host creates every instance the same way.
struct InstanceInfo
{};

// A growable byte buffer for saved state. Values are appended at the end in
// native byte order and read back at an explicit position.
class IByteChunk
{
public:
  IByteChunk() = default;

  // Appends the bytes of one value; returns the new size.
  template <class T>
  int Put(const T* pValue)
  {
    return PutBytes(pValue, static_cast<int>(sizeof(T)));
  }

  // Reads one value at startPos. Returns the position after it, or -1 when
  // startPos is negative or the value would run past the end; then *pValue
  // is left as it was.
  template <class T>
  int Get(T* pValue, int startPos) const
  {
    return GetBytes(pValue, static_cast<int>(sizeof(T)), startPos);
  }

  int PutBytes(const void* pSrc, int nBytes)
  {
    if (pSrc && nBytes > 0)
    {
      const auto* bytes = static_cast<const uint8_t*>(pSrc);
      mBytes.insert(mBytes.end(), bytes, bytes + nBytes);
    }
    return Size();
  }

  int GetBytes(void* pDst, int nBytes, int startPos) const
  {
    if (startPos < 0 || nBytes < 0 || nBytes > Size() - startPos)
      return -1;
    if (nBytes > 0)
      std::memcpy(pDst, mBytes.data() + startPos, static_cast<size_t>(nBytes));
    return startPos + nBytes;
  }

  int PutChunk(const IByteChunk* pChunk) { return pChunk ? PutBytes(pChunk->GetData(), pChunk->Size()) : Size(); }

  void Clear() { mBytes.clear(); }
  int Size() const { return static_cast<int>(mBytes.size()); }
  int Resize(int newSize)
  {
    mBytes.resize(newSize > 0 ? static_cast<size_t>(newSize) : 0u, 0);
    return Size();
  }
  uint8_t* GetData() { return mBytes.data(); }
  const uint8_t* GetData() const { return mBytes.data(); }
  bool IsEqual(const IByteChunk& other) const { return mBytes == other.mBytes; }

private:
  std::vector<uint8_t> mBytes;
};

} // namespace iplug
