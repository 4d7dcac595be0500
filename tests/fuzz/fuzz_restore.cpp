// Restores arbitrary bytes as the plug-in's state chunk, then demands sane
// settings and audio, and that the state written back restores to itself.

#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  using velmora::fuzz::Require;
  velmora::test::HostedInstance instance(48000.0f);
  Require(instance.InitResult() == AAX_SUCCESS, "initialisation failed");

  auto chunk = velmora::test::HostChunk::WithData(std::vector<uint8_t>(data, data + size));
  const AAX_CTypeID id = AAX_FourCC("Vel1");
  Require(instance->SetChunk(id, chunk.Get()) == AAX_SUCCESS, "SetChunk refused the bytes");
  velmora::fuzz::RequireSaneInstance(instance);

  // What the instance now holds survives a save and a restore elsewhere.
  uint32_t bytes = 0;
  Require(instance->GetChunkSize(id, &bytes) == AAX_SUCCESS && bytes == 84, "chunk size", bytes);
  auto saved = velmora::test::HostChunk::WithRoom(bytes);
  Require(instance->GetChunk(id, saved.Get()) == AAX_SUCCESS, "GetChunk failed");
  // A complete state replaces everything, so one instance serves every input.
  static velmora::test::HostedInstance other(48000.0f);
  auto copy = velmora::test::HostChunk::WithData(saved.Data());
  Require(other->SetChunk(id, copy.Get()) == AAX_SUCCESS, "restoring a saved state failed");
  auto again = velmora::test::HostChunk::WithRoom(bytes);
  other->GetChunk(id, again.Get());
  Require(again.Data() == saved.Data(), "a saved state does not restore to itself");
  return 0;
}
