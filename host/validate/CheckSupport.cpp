/*
 * Gives the checks their common tools: buffers compared bit by bit, random but repeatable
 * settings, and renders that reject unclean output. Faults all go through Fail, whose exception
 * ends the check at the first one. Random data is drawn from a generator the caller passes or
 * seeds, so the order of the draws is part of what a seed repeats. Faults on the audio thread take
 * a detour: they are stored in RenderProgress and thrown again on the thread that does the other
 * work.
 */
#include "validate/CheckSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "HostParams.h"
#include "HostProduct.h"
#include "aax/AAX_CString.h"

namespace vhost::checks {

// Never returns, so callers need no return or else after it.
void Fail(const std::string& reason)
{
  throw CheckFailure(reason);
}

std::string Num(double value)
{
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// Each channel gets at least one sample, so a block of 0 frames still has real storage behind its
// pointers, while mFrames stays 0. Moving a Buffers keeps mPointers right, because the vectors
// hand over their storage.
Buffers::Buffers(int channels, int frames) : mFrames(frames), mData(static_cast<size_t>(channels))
{
  for (auto& channel : mData)
    channel.assign(static_cast<size_t>(std::max(frames, 1)), 0.0f);
  for (auto& channel : mData)
    mPointers.push_back(channel.data());
}

// Draws one channel after the other, so the same seed gives different noise for another channel
// count or length.
void Buffers::FillNoise(Rng& rng, float amplitude)
{
  std::uniform_real_distribution<float> noise(-amplitude, amplitude);
  for (auto& channel : mData)
    for (int i = 0; i < mFrames; ++i)
      channel[static_cast<size_t>(i)] = noise(rng);
}

void Buffers::Fill(float value)
{
  for (auto& channel : mData)
    std::fill(channel.begin(), channel.end(), value);
}

// Compares representations, not values: 0.0 and -0.0 differ, and two NaNs with the same bits are
// equal. The other buffer must have at least as many channels and frames.
bool Buffers::SameBits(const Buffers& other) const
{
  for (int c = 0; c < Channels(); ++c)
    if (std::memcmp(Channel(c), other.Channel(c), sizeof(float) * static_cast<size_t>(std::max(mFrames, 0))) != 0)
      return false;
  return true;
}

// Uses the same bitwise test as SameBits, so a difference of only the sign of zero is found too.
// Channels are counted from 1, samples from 0.
std::string Buffers::FirstDifference(const Buffers& other) const
{
  for (int c = 0; c < Channels(); ++c)
    for (int i = 0; i < mFrames; ++i)
      if (std::memcmp(&Channel(c)[i], &other.Channel(c)[i], sizeof(float)) != 0)
        return "channel " + std::to_string(c + 1) + ", sample " + std::to_string(i) + ": " + Num(Channel(c)[i]) +
               " vs " + Num(other.Channel(c)[i]);
  return {};
}

void RenderChecked(HostInstance& instance, Buffers& in, Buffers& out, const std::string& where)
{
  instance.Render(in.Pointers(), out.Pointers(), in.Frames());
  const std::string bad = FirstNonNormalSample(out.Pointers(), out.Channels(), out.Frames());
  if (!bad.empty())
    Fail(where + ": output " + bad);
}

std::vector<double> RandomSet(const HostInstance& instance, Rng& rng)
{
  std::vector<double> set;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (const auto& parameter : instance.Parameters())
  {
    const double pick = unit(rng);
    set.push_back(pick < 0.2 ? 0.0 : pick < 0.4 ? 1.0 : pick < 0.5 ? parameter.defaultNormalized : unit(rng));
  }
  return set;
}

// Pairs values with parameters by position. Parameters beyond the end of a shorter set keep their
// values.
void ApplySet(HostInstance& instance, const std::vector<double>& set)
{
  const auto& parameters = instance.Parameters();
  for (size_t i = 0; i < parameters.size() && i < set.size(); ++i)
    instance.SetNormalized(parameters[i], set[i]);
}

std::string DescribeSettings(const HostInstance& instance)
{
  std::string text;
  for (const auto& parameter : instance.Parameters())
    text += (text.empty() ? "" : " ") + FoldName(parameter.name) + "=" + Num(instance.Value(parameter));
  return "[" + text + "]";
}

// The plug-in itself converts the value to the normalised scale, so no assumption about a
// parameter's curve is made here.
void SetValue(HostInstance& instance, const std::string& name, double value)
{
  const HostParameter& parameter = RequireParameter(instance, name);
  double normalized = 0.0;
  if (instance.Interface()->GetParameterNormalizedFromValue(parameter.id.c_str(), value, &normalized) != AAX_SUCCESS)
    Fail("the plug-in cannot map " + parameter.name + " = " + Num(value));
  instance.SetNormalized(parameter, normalized);
}

std::string MasterBypassID(const HostInstance& instance)
{
  AAX_CString id;
  instance.Interface()->GetMasterBypassParameter(&id);
  return id.StdString();
}

std::vector<std::string> PluginParameterIDs(const HostInstance& instance)
{
  std::vector<std::string> ids;
  for (const auto& parameter : instance.Parameters())
    ids.push_back(parameter.id);
  return ids;
}

std::vector<std::string> AllParameterIDs(const HostInstance& instance)
{
  std::vector<std::string> ids = PluginParameterIDs(instance);
  ids.push_back(MasterBypassID(instance));
  return ids;
}

void RequireSaneState(const HostInstance& instance, const std::string& where)
{
  const std::vector<uint8_t> state = instance.SaveState();
  constexpr size_t kEditorBytes = product::kEditorPartBytes;
  const auto& parameters = instance.Parameters();
  // The exact size is settled first, which keeps the reads in the loop below inside the chunk.
  if (state.size() != kEditorBytes + product::kValueBytes * parameters.size())
    Fail(where + ": the state is " + std::to_string(state.size()) + " bytes, not " +
         std::to_string(kEditorBytes + product::kValueBytes * parameters.size()));
  for (size_t i = 0; i < parameters.size(); ++i)
  {
    double value = 0.0;
    std::memcpy(&value, state.data() + kEditorBytes + product::kValueBytes * i, sizeof value);
    // The bounds are sorted because a parameter may run from a higher to a lower value.
    const double lo = std::min(parameters[i].minValue, parameters[i].maxValue);
    const double hi = std::max(parameters[i].minValue, parameters[i].maxValue);
    if (!std::isfinite(value) || value < lo || value > hi)
      Fail(where + ": " + parameters[i].name + " holds " + Num(value) + ", outside " + Num(lo) + ".." + Num(hi));
    // The test below is written as a negation so that a NaN, which fails both comparisons, is
    // rejected too.
    const double normalized = instance.Normalized(parameters[i]);
    if (!(normalized >= 0.0 && normalized <= 1.0))
      Fail(where + ": the host parameter of " + parameters[i].name + " holds " + Num(normalized));
  }
}

void RequireCleanAudio(HostInstance& instance, Rng& rng, const std::string& where, int frames)
{
  Buffers in(instance.Channels(), frames), out(instance.Channels(), frames);
  in.FillNoise(rng);
  RenderChecked(instance, in, out, where);
}

std::vector<uint8_t> RandomBytes(Rng& rng, size_t n)
{
  std::vector<uint8_t> bytes(n);
  for (auto& b : bytes)
    b = static_cast<uint8_t>(rng());
  return bytes;
}

// The peaks add up to at most 0.5 + 0.45 = 0.95, just under full scale. At 30 Hz a sine cycle is
// 1600 samples, so the 24000 frames hold 15 whole cycles.
Buffers LoudTestSignal(uint64_t seed)
{
  constexpr float kNoiseAmplitude = 0.5f;
  constexpr double kSineAmplitude = 0.45;
  Rng rng(seed);
  Buffers signal(2, kLoudSignalFrames);
  signal.FillNoise(rng, kNoiseAmplitude);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kLoudSignalFrames; ++i)
      signal.Channel(c)[i] +=
        static_cast<float>(kSineAmplitude * std::sin(2.0 * M_PI * kLoudSignalSineHz * i / kLoudSignalRate));
  return signal;
}

Rendered RenderSignal(HostInstance& instance, const Buffers& signal, const std::string& where)
{
  const int frames = signal.Frames();
  // A latency of -1 marks "not read yet"; the first block replaces it.
  Rendered rendered{Buffers(signal.Channels(), frames), -1};
  constexpr int kBlock = 512;
  for (int done = 0; done < frames; done += kBlock)
  {
    // The last block may be shorter: 24000 frames make 46 blocks of 512 and one of 448.
    const int n = std::min(kBlock, frames - done);
    std::vector<float*> in, out;
    for (int c = 0; c < signal.Channels(); ++c)
    {
      in.push_back(const_cast<float*>(signal.Channel(c)) + done);
      out.push_back(rendered.out.Channel(c) + done);
    }
    instance.Render(in.data(), out.data(), n);
    if (rendered.latency < 0)
      rendered.latency = instance.Controller().Latency();
  }
  // Tested once over the whole output, so a reported position counts from the start of the signal
  // rather than of a block.
  const std::string bad = FirstNonNormalSample(rendered.out.Pointers(), rendered.out.Channels(), frames);
  if (!bad.empty())
    Fail(where + ": output " + bad);
  return rendered;
}

int RenderProgress::Blocks() const
{
  // The flag is read before the text. The audio thread writes mFailure first and sets mFailed
  // after it, so a true flag means the text is complete.
  if (mFailed.load())
    FailFromAudioThread(mFailure);
  return mBlocks.load();
}

void FailFromAudioThread(const std::string& failure)
{
  Fail("while the other thread worked, the audio thread's " + failure);
}

} // namespace vhost::checks
