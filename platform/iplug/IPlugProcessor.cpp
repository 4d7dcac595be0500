/*
 * Moves audio either through ProcessBlock or, for a bypassed effect, through a ring that delays it
 * by the latency. PassThroughBuffers and FeedPassThroughLine share the ring and its position, so a
 * block must go through just one of them, or its input enters the ring twice. SetLatency sizes and
 * clears the ring, which drops the samples still in it.
 */
#include "iplug/IPlugProcessor.h"

#include <algorithm>

namespace iplug {

IPlugProcessor::IPlugProcessor(const Config& config)
{
  int nInBuses = 0, nOutBuses = 0;
  ParseChannelIOStr(config.channelIOStr, mIOConfigs, mMaxNInChans, mMaxNOutChans, nInBuses, nOutBuses);
  for (auto& line : mDelay)
    line.reserve(kMaxPassThroughLatency);
  // Derived parts do not exist yet, so even an unqualified call would run this class's version;
  // the qualifier makes that plain.
  IPlugProcessor::SetLatency(std::clamp(config.latency, 0, kMaxPassThroughLatency));
}

IPlugProcessor::~IPlugProcessor() = default;

void IPlugProcessor::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
  // An effect that does not override processing passes its input on.
  for (int c = 0; c < kMaxChannels; ++c)
    if (inputs[c] != outputs[c])
      std::copy(inputs[c], inputs[c] + std::max(nFrames, 0), outputs[c]);
}

void IPlugProcessor::SetLatency(int samples)
{
  mLatency = samples;
  const int lineLength = std::clamp(samples, 0, kMaxPassThroughLatency);
  for (auto& line : mDelay)
  {
    line.resize(static_cast<size_t>(lineLength)); // within the reserved capacity
    std::fill(line.begin(), line.end(), 0.0);
  }
  mDelayPos = 0;
}

void IPlugProcessor::ProcessBuffers(double** inputs, double** outputs, int nFrames)
{
  ProcessBlock(inputs, outputs, nFrames);
}

void IPlugProcessor::PassThroughBuffers(double** inputs, double** outputs, int nFrames)
{
  // SetLatency gives both lines the same length, so channel 0 speaks for both.
  const int length = static_cast<int>(mDelay[0].size());
  if (length == 0)
  {
    for (int c = 0; c < kMaxChannels; ++c)
      if (inputs[c] != outputs[c])
        std::copy(inputs[c], inputs[c] + std::max(nFrames, 0), outputs[c]);
    return;
  }
  int pos = mDelayPos;
  for (int i = 0; i < nFrames; ++i)
  {
    for (int c = 0; c < kMaxChannels; ++c)
    {
      const double in = inputs[c][i]; // read before the write: in and out may alias
      // The slot holds the sample stored length frames ago: with length 3, frame 0 goes into slot
      // 0 and comes out at frame 3, when pos is back at 0.
      outputs[c][i] = mDelay[c][static_cast<size_t>(pos)];
      mDelay[c][static_cast<size_t>(pos)] = in;
    }
    if (++pos == length)
      pos = 0;
  }
  mDelayPos = pos;
}

void IPlugProcessor::FeedPassThroughLine(double** inputs, int nFrames)
{
  const int length = static_cast<int>(mDelay[0].size());
  if (length == 0 || nFrames <= 0)
    return;
  int pos = mDelayPos;
  for (int i = 0; i < nFrames; ++i)
  {
    // Same write and advance as in PassThroughBuffers, so that method can take over at any block
    // boundary without a jump in the delay.
    for (int c = 0; c < kMaxChannels; ++c)
      mDelay[c][static_cast<size_t>(pos)] = inputs[c][i];
    if (++pos == length)
      pos = 0;
  }
  mDelayPos = pos;
}

} // namespace iplug
