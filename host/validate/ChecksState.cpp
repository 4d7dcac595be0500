// Checks of the saved state: round trips, malformed chunks and restores
// while audio renders.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HostBundle.h"
#include "HostParams.h"
#include "HostProduct.h"
#include "HostState.h"
#include "validate/CheckSupport.h"
#include "validate/Checks.h"

namespace vhost::checks {

namespace {

// The text doubles as the comparison key in CheckStateRoundTrip: two parts count as equal there
// when width, height and the printed scale agree.
std::string EditorPartText(const EditorPart& part)
{
  return std::to_string(part.width) + " x " + std::to_string(part.height) + " at " + Num(part.Scale());
}

} // namespace

// Set 0 keeps the defaults; each later set takes random values and an editor part written into the
// saved bytes. Every set gets new instances, so nothing carries over from the one before.
std::string CheckStateRoundTrip(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  const int sets = ctx.Count(50) + 1;
  for (int s = 0; s < sets; ++s)
  {
    HostInstance first(bundle, 2, 48000.0);
    if (s > 0)
      ApplySet(first, RandomSet(first, rng));
    std::string where = (s == 0 ? std::string("default settings") : "settings " + DescribeSettings(first));
    auto saved = first.SaveState();
    // The state is the editor part followed by one fixed-size value per parameter, the same layout
    // AwkwardChunk walks when it overwrites values.
    const size_t expected = product::kEditorPartBytes + product::kValueBytes * first.Parameters().size();
    if (saved.size() != expected)
      Fail(where + ": the state is " + std::to_string(saved.size()) + " bytes, not " + std::to_string(expected));
    if (s > 0)
    {
      // An editor last seen at another size and scale, as a session remembers it.
      EditorPart part = *ReadEditorPart(saved);
      // Gives half the normal size up to just under twice it: a normal width of 800 would yield
      // 400 + (0 to 1199), so 400 to 1599.
      part.width = product::kEditorWidth / 2 + static_cast<int32_t>(rng() % (product::kEditorWidth * 3 / 2));
      part.height = product::kEditorHeight / 2 + static_cast<int32_t>(rng() % (product::kEditorHeight * 3 / 2));
      // Steps of 0.01 from 0.5 (remainder 0) to 2.0 (remainder 150).
      part.SetScale(0.5f + static_cast<float>(rng() % 151) / 100.0f);
      WriteEditorPart(saved, part);
      // The edited part exists only in the bytes so far; loading it back gives this instance the
      // same state as the fresh one before their displays are compared.
      first.LoadState(saved);
      where += ", editor " + EditorPartText(part);
    }
    HostInstance fresh(bundle, 2, 48000.0);
    fresh.LoadState(saved);
    const auto again = fresh.SaveState();
    const EditorPart savedPart = *ReadEditorPart(saved), restoredPart = *ReadEditorPart(again);
    // Compared ahead of the whole chunk so that a lost editor part is reported with its values;
    // the byte comparison below can only say that something differs.
    if (EditorPartText(savedPart) != EditorPartText(restoredPart))
      Fail(where + ": saved, restored into a fresh instance and saved again, the editor part comes back as " +
           EditorPartText(restoredPart));
    if (again != saved)
      Fail(where + ": saved, restored into a fresh instance and saved again, the state differs");
    // Equal bytes do not prove that the host is shown the restored values, so the display texts
    // are compared as well.
    for (const auto& parameter : first.Parameters())
      if (first.HostDisplay(parameter) != fresh.HostDisplay(parameter))
        Fail(where + ": after the restore " + parameter.name + " shows \"" +
             fresh.HostDisplay(*fresh.FindParameter(parameter.name)) + "\", not \"" + first.HostDisplay(parameter) +
             "\"");
    first.LoadState(saved);
    if (first.SaveState() != saved)
      Fail(where + ": restoring an instance's own state changes it");
  }
  return std::to_string(sets) +
         " states (defaults, and random sets with random editor sizes) survive save, restore into a fresh instance "
         "and save byte for byte";
}

namespace {

// A chunk of the right shape whose values are awkward: non-finite, huge,
// subnormal, negative zero, just outside the bounds, or plain random.
std::vector<uint8_t> AwkwardChunk(const std::vector<uint8_t>& valid, Rng& rng)
{
  // Starting from a valid state keeps the length right, so the restore gets as far as the values
  // instead of stopping at a size test.
  std::vector<uint8_t> chunk = valid;
  // Some entries aim at rounding and integer conversion: 0.49999999999999994 is the largest double
  // below 0.5, where adding 0.5 and truncating gives 1, and 2147483648.0 and -2147483649.0 lie one
  // step outside the 32-bit range.
  const double awkward[] = {
    std::nan(""),        -std::nan(""), INFINITY, -INFINITY, 1e308, -1e308, 4.9e-324, -0.0,   -0.5,
    0.49999999999999994, 0.5,           1.5,      2.5,       3.5,   64.05,  19.95,    -18.05, 18.05,
    2147483648.0,        -2147483649.0, 1e19};
  std::uniform_int_distribution<size_t> pick(0, std::size(awkward) - 1);
  std::uniform_real_distribution<double> wide(-1e6, 1e6);
  // The bound keeps each write inside the chunk, provided a value slot holds a whole double.
  for (size_t offset = product::kEditorPartBytes; offset + product::kValueBytes <= chunk.size();
       offset += product::kValueBytes)
  {
    const double value = (rng() % 3 == 0) ? wide(rng) : awkward[pick(rng)];
    std::memcpy(chunk.data() + offset, &value, sizeof value);
  }
  // The editor part: random, zero or sensible.
  EditorPart part;
  // Any 32-bit pattern may come out, negative sizes included; the scale is NaN half the time and
  // otherwise lies between -1e6 and 1e6.
  part.width = static_cast<int32_t>(rng());
  part.height = static_cast<int32_t>(rng());
  part.SetScale((rng() % 2) ? std::nanf("") : static_cast<float>(wide(rng)));
  WriteEditorPart(chunk, part);
  return chunk;
}

} // namespace

// One instance takes all the chunks in turn, so each restore also meets whatever the previous one
// left behind. Malformed bytes must be accepted and made harmless, not refused; only the wrong
// identifier at the end has to be rejected.
std::string CheckMalformedState(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  HostInstance instance(bundle, 2, 48000.0);
  ApplySet(instance, RandomSet(instance, rng));
  const std::vector<uint8_t> valid = instance.SaveState();
  int restores = 0;

  auto restore = [&](const std::vector<uint8_t>& bytes, const std::string& what) {
    instance.LoadState(bytes); // a failure result throws
    RequireSaneState(instance, "after restoring " + what);
    RequireCleanAudio(instance, rng, "after restoring " + what, 32);
    ++restores;
  };

  restore({}, "an empty chunk");
  // Every cut length is tried, so the end falls inside the editor part, inside a value and exactly
  // between two values.
  for (size_t n = 1; n < valid.size(); ++n)
    restore(std::vector<uint8_t>(valid.begin(), valid.begin() + static_cast<long>(n)),
            "the first " + std::to_string(n) + " bytes of a state");
  for (size_t extra : {1u, 7u, 100u, 4000u})
  {
    auto longer = valid;
    const auto tail = RandomBytes(rng, extra);
    longer.insert(longer.end(), tail.begin(), tail.end());
    restore(longer, "a state with " + std::to_string(extra) + " bytes more");
  }
  const int randoms = ctx.Count(5000);
  std::uniform_int_distribution<size_t> length(0, 200);
  for (int i = 0; i < randoms; ++i)
    restore(RandomBytes(rng, length(rng)), "random chunk " + std::to_string(i + 1));
  const int awkward = ctx.Count(2000);
  for (int i = 0; i < awkward; ++i)
  {
    const auto chunk = AwkwardChunk(valid, rng);
    // The whole chunk goes into the failure message as hex, so a failing case can be rebuilt from
    // the report alone.
    std::ostringstream hex;
    for (uint8_t b : chunk)
    {
      char two[4];
      std::snprintf(two, sizeof two, "%02x", b);
      hex << two;
    }
    restore(chunk, "the chunk " + hex.str());
  }
  restore(RandomBytes(rng, 1 << 20), "1 MB of random bytes");

  // The host's record with a negative byte count, and a wrong chunk identifier.
  AAX_IEffectParameters* plug = instance.Interface();
  AAX_CTypeID chunkID = 0;
  plug->GetChunkIDFromIndex(0, &chunkID);
  // Flips the lowest bit in each of the four bytes, so the result differs from the real identifier
  // whatever that is.
  const AAX_CTypeID wrongID = chunkID ^ 0x01010101u;
  int32_t changesBefore = 0, changesAfter = 0;
  // A byte vector cannot have a negative length, so these records are built by hand and passed
  // straight to SetChunk. INT32_MIN is included because negating it overflows.
  for (int32_t size : {-1, -84, INT32_MIN})
  {
    std::vector<unsigned char> record(AAX_SPlugInChunk::HeaderSize() + 84, 0xA5);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
    chunk->fSize = size;
    chunk->fChunkID = chunkID;
    if (plug->SetChunk(chunkID, chunk) != AAX_SUCCESS)
      Fail("a restore with the byte count " + std::to_string(size) + " failed");
    RequireSaneState(instance, "after a restore with the byte count " + std::to_string(size));
    ++restores;
  }
  {
    // The payload is a complete valid state, so applying it despite the identifier would show
    // wherever it differs from the state held now.
    std::vector<unsigned char> record(AAX_SPlugInChunk::HeaderSize() + valid.size(), 0);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
    chunk->fSize = static_cast<int32_t>(valid.size());
    std::memcpy(record.data() + AAX_SPlugInChunk::HeaderSize(), valid.data(), valid.size());
    const auto before = instance.SaveState();
    plug->GetNumberOfChanges(&changesBefore);
    if (plug->SetChunk(wrongID, chunk) != AAX_ERROR_INVALID_CHUNK_ID)
      Fail("a restore with a wrong chunk identifier did not fail with AAX_ERROR_INVALID_CHUNK_ID");
    plug->GetNumberOfChanges(&changesAfter);
    // The change counter must stand still too: a refused restore that still counted as a change
    // would pass a comparison of the bytes alone.
    if (instance.SaveState() != before || changesAfter != changesBefore)
      Fail("a restore with a wrong chunk identifier changed the state");
  }
  return std::to_string(restores) +
         " restores of empty, truncated, overlong, random and awkward chunks and 1 MB of random bytes: "
         "every one leaves finite in-range values and clean audio";
}

// The chunks are all prepared beforehand on a separate donor instance, so the second thread does
// nothing but restore and its calls follow each other closely while audio renders.
std::string CheckStateWhileRendering(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  HostInstance instance(bundle, 2, 48000.0);
  HostInstance donor(bundle, 2, 48000.0);
  const int restores = ctx.Count(400);
  std::vector<std::vector<uint8_t>> chunks;
  for (int i = 0; i < restores; ++i)
  {
    // Every third chunk is 0 to 119 random bytes; the other two are genuine states, so restores
    // alternate between real changes of settings and malformed input.
    if (i % 3 == 2)
      chunks.push_back(RandomBytes(rng, rng() % 120));
    else
    {
      ApplySet(donor, RandomSet(donor, rng));
      chunks.push_back(donor.SaveState());
    }
  }
  const int blocks = RenderWhile(instance, rng(), 100, [&](const RenderProgress&) {
    for (const auto& chunk : chunks)
      instance.LoadState(chunk);
  });
  RequireSaneState(instance, "after the restores");
  RequireCleanAudio(instance, rng, "after the restores");
  return std::to_string(restores) + " restores from a second thread while " + std::to_string(blocks) +
         " blocks rendered";
}

// Two new instances per set receive the same values by different routes, one through its
// parameters and one through a state, and must then render the same signal identically. This
// catches a restore that updates the values but not the processing behind them.
std::string CheckRestoreSoundsAsSet(CheckContext& ctx)
{
  Rng rng(ctx.Seed());
  auto bundle = HostBundle::Load(ctx.Options().bundle);
  const Buffers signal = LoudTestSignal(rng());
  const int randoms = ctx.Count(12);
  HostInstance probe(bundle, 2, kLoudSignalRate);
  const size_t count = probe.Parameters().size();
  // Each parameter alone at the end of its range farthest from its default,
  // then random sets.
  std::vector<std::vector<double>> sets;
  for (size_t p = 0; p < count; ++p)
  {
    std::vector<double> set;
    for (const auto& parameter : probe.Parameters())
      set.push_back(parameter.defaultNormalized);
    // A default of 0.3 goes to 1.0 and one of 0.8 to 0.0; exactly 0.5 goes to 0.0.
    set[p] = probe.Parameters()[p].defaultNormalized < 0.5 ? 1.0 : 0.0;
    sets.push_back(set);
  }
  for (int i = 0; i < randoms; ++i)
    sets.push_back(RandomSet(probe, rng));

  for (const auto& set : sets)
  {
    HostInstance direct(bundle, 2, kLoudSignalRate);
    ApplySet(direct, set);
    const std::string where = "settings " + DescribeSettings(direct);
    HostInstance restored(bundle, 2, kLoudSignalRate);
    // The state is taken before either instance renders, so both start the signal without any
    // audio history.
    restored.LoadState(direct.SaveState());
    const Rendered want = RenderSignal(direct, signal, where + " set directly");
    const Rendered got = RenderSignal(restored, signal, where + " restored");
    // Checked before the samples, since another latency would shift the output and the first
    // differing sample would hide the cause.
    if (got.latency != want.latency)
      Fail(where + ": restored, the instance reports a latency of " + std::to_string(got.latency) +
           " samples; set directly, " + std::to_string(want.latency));
    if (!got.out.SameBits(want.out))
      Fail(where +
           ": restored from a state, the instance renders a loud signal differently from one given the same "
           "values directly (" +
           got.out.FirstDifference(want.out) + ")");
  }
  return std::to_string(sets.size()) + " settings (each parameter alone, and random sets): an instance restored from "
                                       "the state renders a loud signal bit for bit as one given the values directly";
}

} // namespace vhost::checks
