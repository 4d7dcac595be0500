// Feeds a host's parameter updates with arbitrary identifiers and values,
// rendering between them, then demands sane settings and audio.
//
// Input: a sequence of records, each a kind byte, then for the kinds that
// need them an identifier (a length byte and that many bytes, cut at a NUL)
// and an 8-byte double.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"

namespace {

class Reader
{
public:
  Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
  bool Empty() const { return mPos >= mSize; }
  uint8_t Byte() { return mPos < mSize ? mData[mPos++] : 0; }
  double Double()
  {
    double value = 0.0;
    const size_t n = std::min(sizeof value, mSize - std::min(mPos, mSize));
    std::memcpy(&value, mData + mPos, n);
    mPos += n;
    return value;
  }
  std::string Text()
  {
    const size_t length = Byte() % 24;
    std::string text;
    for (size_t i = 0; i < length && !Empty(); ++i)
      text += static_cast<char>(Byte());
    return text.substr(0, text.find('\0'));
  }

private:
  const uint8_t* mData;
  size_t mSize;
  size_t mPos = 0;
};

const char* const kKnownIDs[] = {"MasterBypass", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "10", "01", ""};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  using velmora::fuzz::Require;
  velmora::test::HostedInstance instance(44100.0f);
  Require(instance.InitResult() == AAX_SUCCESS, "initialisation failed");
  Reader in(data, size);
  std::vector<std::vector<float>> io(2, std::vector<float>(32, 0.25f));
  int operations = 0;
  while (!in.Empty() && operations++ < 256)
  {
    const uint8_t kind = in.Byte();
    switch (kind % 6)
    {
      case 0: // an arbitrary identifier
      {
        const std::string id = in.Text();
        instance->UpdateParameterNormalizedValue(id.c_str(), in.Double(), AAX_eUpdateSource_Parameter);
        break;
      }
      case 1: // a known identifier, an arbitrary value
      case 2:
      {
        const char* id = kKnownIDs[in.Byte() % std::size(kKnownIDs)];
        instance->UpdateParameterNormalizedValue(id, in.Double(), AAX_eUpdateSource_Parameter);
        break;
      }
      case 3: // a relative change
      {
        const char* id = kKnownIDs[in.Byte() % std::size(kKnownIDs)];
        instance->UpdateParameterNormalizedRelative(id, in.Double());
        break;
      }
      case 4: // no identifier at all
        Require(instance->UpdateParameterNormalizedValue(nullptr, in.Double(), AAX_eUpdateSource_Parameter) != 0,
                "a null identifier was accepted");
        break;
      default: // a block of audio
        for (auto& channel : io)
          std::fill(channel.begin(), channel.end(), 0.25f);
        instance.Render(io, 32);
        for (const auto& channel : io)
          for (float x : channel)
            Require(std::isfinite(x), "non-finite output", x);
        break;
    }
  }
  // Every host parameter still shows a value.
  for (const char* id : kKnownIDs)
  {
    AAX_CString text;
    if (instance->GetParameterValueString(id, &text, 0) == AAX_SUCCESS)
      Require(text.Length() > 0, "a host parameter shows nothing");
  }
  velmora::fuzz::RequireSaneInstance(instance);
  return 0;
}
