// The saved state: one 84-byte chunk 'Vel1' (editor width, height, scale,
// then the nine parameter values), written afresh on every request and
// restored from whatever the host hands back.

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/FakeHost.h"
#include "support/VelmoraTestAccess.h"

namespace {

using velmora::test::FakeAutomation;
using velmora::test::HostChunk;
using velmora::test::HostedInstance;
using Bytes = std::vector<uint8_t>;
using Values = std::array<double, kNumParams>;

constexpr AAX_CTypeID kVel1 = AAX_FourCC("Vel1");
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds the expected layout by hand, independently of the plug-in's own writer: width at 0,
// height at 4, scale at 8, then the doubles from 12. With nine parameters that makes 12 + 72 = 84
// bytes.
Bytes StateBytes(int32_t width, int32_t height, float scale, const Values& values)
{
  Bytes b(12 + 8 * kNumParams);
  std::memcpy(&b[0], &width, 4);
  std::memcpy(&b[4], &height, 4);
  std::memcpy(&b[8], &scale, 4);
  for (int i = 0; i < kNumParams; ++i)
    std::memcpy(&b[12 + 8 * static_cast<size_t>(i)], &values[static_cast<size_t>(i)], 8);
  return b;
}

// Asks for the size first because it decides how much room the record gets. The checks are EXPECT
// because gtest's ASSERT macros return without a value and so don't compile in a function that
// returns one.
Bytes Save(HostedInstance& host)
{
  uint32_t size = 0;
  EXPECT_EQ(host->GetChunkSize(kVel1, &size), AAX_SUCCESS);
  HostChunk chunk = HostChunk::WithRoom(size);
  EXPECT_EQ(host->GetChunk(kVel1, chunk.Get()), AAX_SUCCESS);
  EXPECT_EQ(static_cast<uint32_t>(chunk.Get()->fSize), size);
  return chunk.Data();
}

AAX_Result Restore(HostedInstance& host, const Bytes& data)
{
  HostChunk chunk = HostChunk::WithData(data);
  return host->SetChunk(kVel1, chunk.Get());
}

Values ParamValues(Velmora& plug)
{
  Values v{};
  for (int i = 0; i < kNumParams; ++i)
    v[static_cast<size_t>(i)] = plug.GetParam(i)->Value();
  return v;
}

void SetValues(Velmora& plug, const Values& v)
{
  for (int i = 0; i < kNumParams; ++i)
    plug.GetParam(i)->Set(v[static_cast<size_t>(i)]);
}

// The count starts at -1, so a call that writes nothing can't pass for a real count of zero.
int32_t Changes(HostedInstance& host)
{
  int32_t n = -1;
  host->GetNumberOfChanges(&n);
  return n;
}

// The restore ran every parameter's hook: the settings are what the current
// values imply, although they held the sentinel before.
void ExpectHooksRan(Velmora& plug)
{
  // A copy, taken before the hooks run again below. If the restore had skipped a hook, running it
  // now would replace a sentinel field and the two readings would differ.
  const VelmoraSettings after = VelmoraTestAccess::Settings(plug);
  for (int i = 0; i < kNumParams; ++i)
    plug.OnParamChange(i);
  EXPECT_EQ(after, VelmoraTestAccess::Settings(plug));
  // The comparison above can't notice a field that no hook writes, since it would hold the
  // sentinel in both readings. These checks close that gap field by field.
  EXPECT_NE(after.drive, kSentinelSettings.drive);
  EXPECT_NE(after.outputGain, kSentinelSettings.outputGain);
  EXPECT_NE(after.shelfQ, kSentinelSettings.shelfQ);
  EXPECT_NE(after.engaged, kSentinelSettings.engaged);
  EXPECT_NE(after.hpfQ, kSentinelSettings.hpfQ);
  EXPECT_NE(after.lpfQ, kSentinelSettings.lpfQ);
  EXPECT_NE(after.pad, kSentinelSettings.pad);
  EXPECT_NE(after.phase, kSentinelSettings.phase);
  EXPECT_NE(after.latencySamples, kSentinelSettings.latencySamples);
}

// A state different from the defaults in every parameter, and another one.
const Values kSource = {50.0, 6.5, 3, 0, 1, 1, 1, 1, 1};
const Values kTarget = {30.0, -3.0, 1, 1, 0, 0, 0, 0, 0};
// 0.0 brought into each parameter's range.
const Values kZeroInRange = {20.0, 0.0, 0, 0, 0, 0, 0, 0, 0};

TEST(SavedState, DefaultChunkBytes)
{
  HostedInstance host;
  const Bytes bytes = Save(host);
  ASSERT_EQ(bytes.size(), 84u);
  for (size_t i = 0; i < bytes.size(); ++i)
  {
    // Two defaults are non-zero, stored low byte first. Parameter 0 fills bytes 12 to 19 with
    // 20.0, which is 0x4034000000000000, so 0x34 and 0x40 land at 18 and 19. Parameter 3 fills 36
    // to 43 with 1.0, 0x3FF0000000000000, so 0xF0 and 0x3F land at 42 and 43. The editor part is
    // zero because no size has been remembered yet.
    uint8_t expected = 0;
    if (i == 18)
      expected = 0x34;
    if (i == 19 || i == 43)
      expected = i == 19 ? 0x40 : 0x3F;
    if (i == 42)
      expected = 0xF0;
    EXPECT_EQ(bytes[i], expected) << "byte " << i;
  }
}

TEST(SavedState, GetChunkWritesOnlySizeAndData)
{
  HostedInstance host;
  HostChunk chunk = HostChunk::WithRoom(84);
  // Distinct marker values, so that a header field overwritten by GetChunk shows up below. The
  // name is copied with its terminator, which the string comparison needs.
  chunk.Get()->fVersion = 7;
  chunk.Get()->fManufacturerID = 11;
  chunk.Get()->fChunkID = 13;
  std::memcpy(chunk.Get()->fName, "name", 5);
  ASSERT_EQ(host->GetChunk(kVel1, chunk.Get()), AAX_SUCCESS);
  EXPECT_EQ(chunk.Get()->fSize, 84);
  EXPECT_EQ(chunk.Get()->fVersion, 7);
  EXPECT_EQ(chunk.Get()->fManufacturerID, 11u);
  EXPECT_EQ(chunk.Get()->fChunkID, 13u);
  EXPECT_STREQ(reinterpret_cast<const char*>(chunk.Get()->fName), "name");
}

TEST(SavedState, ChunkIdentifiersAndIndices)
{
  HostedInstance host;
  int32_t count = 0;
  EXPECT_EQ(host->GetNumberOfChunks(&count), AAX_SUCCESS);
  EXPECT_EQ(count, 1);

  AAX_CTypeID id = 99;
  EXPECT_EQ(host->GetChunkIDFromIndex(0, &id), AAX_SUCCESS);
  EXPECT_EQ(id, kVel1);
  for (int32_t index : {1, -1, 2})
  {
    // Set again for every index: a refused call has to write 0, not leave the old value in place.
    id = 99;
    EXPECT_EQ(host->GetChunkIDFromIndex(index, &id), AAX_ERROR_INVALID_CHUNK_INDEX);
    EXPECT_EQ(id, 0u);
  }

  const AAX_CTypeID wrongIDs[] = {AAX_FourCC("Vel2"), AAX_FourCC("Drwk"), 0u};
  for (AAX_CTypeID wrong : wrongIDs)
  {
    // The two calls treat their output differently on a wrong identifier: GetChunkSize zeroes the
    // size, while GetChunk leaves the record as it was.
    uint32_t size = 99;
    EXPECT_EQ(host->GetChunkSize(wrong, &size), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ(size, 0u);
    HostChunk chunk = HostChunk::WithRoom(84);
    EXPECT_EQ(host->GetChunk(wrong, chunk.Get()), AAX_ERROR_INVALID_CHUNK_ID);
    EXPECT_EQ(chunk.Get()->fSize, 84); // untouched
  }
}

TEST(SavedState, WrongIdentifierRestoresNothing)
{
  HostedInstance host;
  Velmora& plug = host.Plug();
  SetValues(plug, kTarget);
  // Set after the values, so that the sentinel is what the settings hold when the restore begins,
  // whatever setting the values may have done.
  VelmoraTestAccess::SetSettings(plug, kSentinelSettings);
  const int32_t changes = Changes(host);

  HostChunk chunk = HostChunk::WithData(StateBytes(1043, 243, 1.5f, kSource));
  EXPECT_EQ(host->SetChunk(AAX_FourCC("Vel2"), chunk.Get()), AAX_ERROR_INVALID_CHUNK_ID);
  // The identifier is right here, so it is the missing record that is refused, with an error code
  // of its own.
  EXPECT_EQ(host->SetChunk(kVel1, nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(ParamValues(plug), kTarget);
  EXPECT_EQ(VelmoraTestAccess::Settings(plug), kSentinelSettings); // no hook ran
  EXPECT_EQ(plug.GetLastWidth(), 0);
  EXPECT_EQ(Changes(host), changes);
}

// 0 to 11 bytes: no parameter changes, yet every hook runs; the remembered
// editor size becomes what could be read.
TEST(SavedState, ChunksShorterThanTheEditorPart)
{
  const Bytes full = StateBytes(1043, 243, 1.5f, kSource);
  for (size_t n = 0; n < 12; ++n)
  {
    SCOPED_TRACE(std::to_string(n) + " bytes");
    HostedInstance host;
    Velmora& plug = host.Plug();
    SetValues(plug, kTarget);
    // These numbers match neither the chunk's contents nor zero, so an old size that survived the
    // restore would be noticed.
    plug.SetLastSize(7, 8, 9.0f);
    VelmoraTestAccess::SetSettings(plug, kSentinelSettings);
    const int32_t changes = Changes(host);

    EXPECT_EQ(Restore(host, Bytes(full.begin(), full.begin() + static_cast<long>(n))), AAX_SUCCESS);

    EXPECT_EQ(ParamValues(plug), kTarget);
    ExpectHooksRan(plug);
    // A field counts as soon as its four bytes are complete. With 6 bytes the width is 1043 and
    // the height 0; the scale would need 12 bytes, so it is 0 for every length in this loop.
    EXPECT_EQ(plug.GetLastWidth(), n >= 4 ? 1043 : 0);
    EXPECT_EQ(plug.GetLastHeight(), n >= 8 ? 243 : 0);
    EXPECT_EQ(plug.GetLastScale(), 0.0f);
    // The whole restore counts as one change, even though all the hooks ran.
    EXPECT_EQ(Changes(host), changes + 1);
  }
}

// 12 + 8k bytes (and a partial value after them): parameters before k are
// restored, parameter k becomes 0.0 brought into range, the rest keep theirs.
TEST(SavedState, ChunksThatEndInTheParameterPart)
{
  const Bytes full = StateBytes(1043, 243, 1.5f, kSource);
  for (int k = 0; k < kNumParams; ++k)
    for (size_t extra : {0u, 5u})
    {
      SCOPED_TRACE("k = " + std::to_string(k) + ", extra " + std::to_string(extra));
      HostedInstance host;
      Velmora& plug = host.Plug();
      SetValues(plug, kTarget);
      VelmoraTestAccess::SetSettings(plug, kSentinelSettings);

      // For k = 2 and extra = 5 this is 33 bytes: two whole values and five bytes of the third,
      // too few for a double. The longest case is 12 + 64 + 5 = 81 bytes, so the chunk is
      // incomplete throughout.
      const size_t n = 12 + 8 * static_cast<size_t>(k) + extra;
      EXPECT_EQ(Restore(host, Bytes(full.begin(), full.begin() + static_cast<long>(n))), AAX_SUCCESS);

      Values expected = kTarget;
      for (int i = 0; i < k; ++i)
        expected[static_cast<size_t>(i)] = kSource[static_cast<size_t>(i)];
      // The boundary with the previous test is sharp. At 11 bytes parameter 0 keeps its 30.0; at
      // exactly 12 the editor part is complete, reading moves on to the parameters, and parameter
      // 0 drops to 20.0.
      expected[static_cast<size_t>(k)] = kZeroInRange[static_cast<size_t>(k)];
      EXPECT_EQ(ParamValues(plug), expected);
      ExpectHooksRan(plug);
      EXPECT_EQ(plug.GetLastWidth(), 1043);
      EXPECT_EQ(plug.GetLastScale(), 1.5f);
      if (k == kBypass)
      {
        // The missing value reads as 0.0, which is in range here, so the result is neither the 1.0
        // held before nor the default of 1.0.
        EXPECT_EQ(VelmoraTestAccess::Settings(plug).engaged, 0); // the dry signal
      }
    }
}

TEST(SavedState, CompleteAndLongerChunks)
{
  Bytes data = StateBytes(1043, 243, 1.5f, kSource);
  for (size_t junk : {0u, 1u, 16u, 1000u})
  {
    SCOPED_TRACE(junk);
    Bytes withJunk = data;
    withJunk.resize(data.size() + junk, 0xAB);
    HostedInstance host;
    EXPECT_EQ(Restore(host, withJunk), AAX_SUCCESS);
    EXPECT_EQ(ParamValues(host.Plug()), kSource);
    // Saving gives back the 84 bytes without the junk: what follows the last parameter is neither
    // kept nor written out again.
    EXPECT_EQ(Save(host), data);
  }
}

TEST(SavedState, DirectHooksReturnThePositionAfterTheData)
{
  Velmora plug{iplug::InstanceInfo{}};
  const Bytes data = StateBytes(1, 2, 3.0f, kSource);
  iplug::IByteChunk chunk;
  chunk.PutBytes("pre", 3);
  chunk.PutBytes(data.data(), static_cast<int>(data.size()));
  // The state starts behind the 3-byte prefix, so the returned position is 3 + 84 = 87.
  EXPECT_EQ(plug.UnserializeState(chunk, 3), 87);
  EXPECT_EQ(ParamValues(plug), kSource);

  iplug::IByteChunk shortChunk;
  shortChunk.PutBytes(data.data(), 40);
  // 40 bytes hold the editor part, three values and 4 bytes of a fourth. The direct hook reports
  // that as -1, whereas SetChunk answers AAX_SUCCESS for chunks cut short in the same way.
  EXPECT_EQ(plug.UnserializeState(shortChunk, 0), -1);
  EXPECT_EQ(plug.UnserializeState(chunk, -1), -1);

  iplug::IByteChunk out;
  EXPECT_TRUE(plug.SerializeState(out));
  EXPECT_EQ(out.Size(), 84);
}

// One parameter's value as it stands in the chunk and as it must read after the restore. The other
// eight come from kSource and have to arrive unchanged.
struct RangeCase
{
  int idx;
  double stored;
  double restored;
};

// Stepped parameters go to the nearest whole step and then stay within their limits: 2.5 gives 3,
// 1.4999 gives 1. A NaN compares false with both limits, so clamping alone can't place it; it
// takes the default, which for kBypass is 1.0 and not the lower limit.
const RangeCase kRangeCases[] = {
  {kBoost, 100.0, 64.0},
  {kBoost, -5.0, 20.0},
  {kBoost, 33.333, 33.333}, // not rounded to the 0.1 step
  {kBoost, std::numeric_limits<double>::infinity(), 64.0},
  {kOutput, -40.0, -18.0},
  {kOutput, -std::numeric_limits<double>::infinity(), -18.0},
  {kMode, 2.5, 3.0},
  {kMode, 7.0, 3.0},
  {kMode, -0.5, 0.0},
  {kMode, 1.4999, 1.0},
  {kBypass, 0.5, 1.0},
  {kBypass, 0.4, 0.0},
  {kOversampling, 1e300, 1.0},
  {kBoost, kNaN, 20.0}, // NaN: the default
  {kOutput, kNaN, 0.0},
  {kBypass, kNaN, 1.0},
  {kMode, -kNaN, 0.0},
};

TEST(SavedState, RestoredValuesAreBroughtIntoRange)
{
  for (const RangeCase& c : kRangeCases)
  {
    SCOPED_TRACE(std::to_string(c.idx) + ": " + std::to_string(c.stored));
    HostedInstance host;
    Values values = kSource;
    values[static_cast<size_t>(c.idx)] = c.stored;
    ASSERT_EQ(Restore(host, StateBytes(0, 0, 0.0f, values)), AAX_SUCCESS);
    Values expected = kSource;
    expected[static_cast<size_t>(c.idx)] = c.restored;
    EXPECT_EQ(ParamValues(host.Plug()), expected); // reading went on after a NaN
    const VelmoraSettings s = VelmoraTestAccess::Settings(host.Plug());
    // Infinities and NaN in the chunk must not reach the gains derived from the parameters, where
    // they would spoil the audio.
    EXPECT_TRUE(std::isfinite(s.drive) && std::isfinite(s.outputGain));
  }
}

// With no editor open, the editor part is remembered as read, limits or not,
// and written back byte for byte, a scale that is not a number included
// (quiet, signalling, negative, with a payload).
TEST(SavedState, RememberedEditorPartComesBackByteForByte)
{
  // The scale is held as raw bits because a NaN is unequal to itself, and a float comparison
  // couldn't tell one payload from another.
  struct EditorCase
  {
    int32_t width, height;
    uint32_t scaleBits;
  };
  const EditorCase cases[] = {
    {1043, 243, 0x3FC00000u}, // 1.5
    {5000, -3, 0x40F00000u},  // 7.5
    {0, 0, 0u},
    {1, 1, 0x7F800000u},      // infinity
    {1043, 243, 0x7FC00000u}, // quiet NaN
    {1043, 243, 0x7F800001u}, // signalling NaN
    {1043, 243, 0xFFC12345u}, // negative NaN with a payload
  };
  for (const EditorCase& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " @ bits " + std::to_string(c.scaleBits));
    HostedInstance host;
    const Bytes data = StateBytes(c.width, c.height, std::bit_cast<float>(c.scaleBits), kSource);
    ASSERT_EQ(Restore(host, data), AAX_SUCCESS);
    EXPECT_EQ(host.Plug().GetLastWidth(), c.width);
    EXPECT_EQ(host.Plug().GetLastHeight(), c.height);
    // This holds only while the scale is copied as a float. Arithmetic on it would turn the
    // signalling 0x7F800001 into the quiet 0x7FC00001.
    EXPECT_EQ(std::bit_cast<uint32_t>(host.Plug().GetLastScale()), c.scaleBits);
    EXPECT_EQ(Save(host), data);
  }
}

TEST(SavedState, EditorClosedAtAScaleIsSavedWithIt)
{
  HostedInstance host;
  host.Plug().SetLastSize(1043, 243, 1.5f); // what closing the editor leaves
  const Bytes bytes = Save(host);
  // Low byte first: 1043 is 0x0413, 243 is 0xF3, and 1.5f is 0x3FC00000.
  const uint8_t expected[12] = {0x13, 0x04, 0, 0, 0xF3, 0, 0, 0, 0, 0, 0xC0, 0x3F};
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 12), Bytes(expected, expected + 12));
}

TEST(SavedState, SaveAndRestoreIntoAFreshInstance)
{
  HostedInstance a;
  // Normalised values from 0.3 to 0.86, different for each parameter, so that two swapped
  // parameters are likely to show.
  for (int i = 0; i < kNumParams; ++i)
    a.SetNormalized(i, 0.3 + 0.07 * i);
  a.Plug().SetLastSize(900, 200, 0.75f);
  const Bytes saved = Save(a);

  HostedInstance b;
  ASSERT_EQ(Restore(b, saved), AAX_SUCCESS);
  EXPECT_EQ(Save(b), saved);
  EXPECT_EQ(ParamValues(b.Plug()), ParamValues(a.Plug()));
  // The two instances got here by different routes, one by single host changes and the other by a
  // restore, and must end with the same settings.
  EXPECT_EQ(VelmoraTestAccess::Settings(b.Plug()), VelmoraTestAccess::Settings(a.Plug()));
}

// After a restore every value goes back to the host parameter of its
// identifier, in index order, as a normalised value.
TEST(SavedState, RestoredValuesGoBackToTheHost)
{
  // Declared before the host so that it is destroyed after it; the controller keeps a plain
  // pointer to it.
  FakeAutomation automation;
  HostedInstance host(44100.0f, &automation);
  ASSERT_EQ(Restore(host, StateBytes(0, 0, 0.0f, kSource)), AAX_SUCCESS);

  const auto requests = automation.Requests();
  // One request per parameter and nothing else: a restore sends no touch or release.
  ASSERT_EQ(requests.size(), static_cast<size_t>(kNumParams));
  for (int i = 0; i < kNumParams; ++i)
  {
    const iplug::IParam& p = *host.Plug().GetParam(i);
    // Host identifiers count from 1, parameter indices from 0.
    const std::string id = std::to_string(i + 1);
    EXPECT_EQ(requests[static_cast<size_t>(i)].kind, "set");
    EXPECT_EQ(requests[static_cast<size_t>(i)].id, id);
    EXPECT_EQ(requests[static_cast<size_t>(i)].value, p.GetNormalized());
    // FakeAutomation records requests without answering them, so the restore itself must have
    // updated the value that the host reads here.
    EXPECT_EQ(host.HostNormalized(id.c_str()), p.GetNormalized());
  }
  EXPECT_EQ(host.HostDisplay("1"), "50.00dB");
  EXPECT_EQ(host.HostDisplay("2"), "6.50dB");
  EXPECT_EQ(host.HostDisplay("3"), "3");
}

TEST(SavedState, CompareActiveChunk)
{
  HostedInstance host;
  HostChunk same = HostChunk::WithData(Save(host));
  // Neither true nor false, so a call that leaves the result unwritten fails the check.
  AAX_CBoolean equal = -1;
  EXPECT_EQ(host->CompareActiveChunk(same.Get(), &equal), AAX_SUCCESS);
  EXPECT_EQ(equal, 1);
  // Changing one parameter is enough to make the same saved chunk differ from the current state.
  host.SetNormalized(kPad, 1.0);
  EXPECT_EQ(host->CompareActiveChunk(same.Get(), &equal), AAX_SUCCESS);
  EXPECT_EQ(equal, 0);
}

// The framework's half of a restore: every value is stored before the first
// hook runs, and the hooks run in index order, each followed by the editor's.
class RecordingPlugin : public iplug::IPluginBase
{
public:
  RecordingPlugin() : iplug::IPluginBase(3, 0)
  {
    for (int i = 0; i < 3; ++i)
      GetParam(i)->InitDouble("P", 0.0, -10.0, 10.0, 0.5);
  }
  // Records the values of all parameters at the moment of the call. If storing and hooks were
  // interleaved, the first entry would read "change 0 1 0 0" instead of "change 0 1 2 3".
  void OnParamChange(int idx) override { calls.push_back("change " + std::to_string(idx) + Snapshot()); }
  void OnParamChangeUI(int idx, iplug::EParamSource source) override
  {
    calls.push_back("ui " + std::to_string(idx) + (source == iplug::kPresetRecall ? " restore" : " other"));
  }
  std::string Snapshot() const
  {
    std::string s;
    // The cast drops fractions, so the values used with this class should be whole numbers.
    for (int i = 0; i < NParams(); ++i)
      s += " " + std::to_string(static_cast<int>(GetParam(i)->Value()));
    return s;
  }
  std::vector<std::string> calls;
};

TEST(SavedState, ValuesAreStoredBeforeTheHooksRunInOrder)
{
  RecordingPlugin plug;
  iplug::IByteChunk chunk;
  for (double v : {1.0, 2.0, 3.0})
    chunk.Put(&v);
  EXPECT_EQ(plug.UnserializeParams(chunk, 0), 24);
  const std::vector<std::string> expected = {"change 0 1 2 3", "ui 0 restore",   "change 1 1 2 3",
                                             "ui 1 restore",   "change 2 1 2 3", "ui 2 restore"};
  EXPECT_EQ(plug.calls, expected);

  plug.calls.clear();
  // Three parameters with two hooks each give the six calls, and the values from the first restore
  // stay.
  EXPECT_EQ(plug.UnserializeParams(chunk, -1), -1); // nothing read, hooks still run
  EXPECT_EQ(plug.calls.size(), 6u);
  EXPECT_EQ(plug.Snapshot(), " 1 2 3");
}

} // namespace
