#pragma once
// The audio-processing half of the framework's plug-in base: sample rate,
// block size, latency and the bypass delay line, and the entry through which
// the API layer hands buffers to the plug-in's ProcessBlock.

#include <vector>

#include "iplug/IPlugChannelIO.h"
#include "iplug/IPlugStructs.h"
#include "wdl/ptrlist.h"

namespace iplug {

class IPlugProcessor
{
public:
  // The longest latency the bypass delay line holds without allocating.
  // SetLatency runs on the audio thread, so the line's memory is reserved up
  // front and a latency change only moves within it.
  static constexpr int kMaxPassThroughLatency = 16384;
  static constexpr int kMaxChannels = 2;

  explicit IPlugProcessor(const Config& config);
  virtual ~IPlugProcessor();

  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;

  // Hooks the plug-in overrides.
  virtual void ProcessBlock(double** inputs, double** outputs, int nFrames);
  virtual void OnReset() {}

  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  int GetLatency() const { return mLatency; }

  // Stores the latency and resizes (and zeroes) the bypass delay line to that
  // many samples per channel. The API layer overrides it to tell the host first.
  virtual void SetLatency(int samples);

  void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
  void SetBlockSize(int blockSize) { mBlockSize = blockSize; }

  // Parses a channel string such as "1-1 2-2" into one configuration per
  // space-separated entry. Returns the number of configurations; the four
  // outputs receive the largest channel and bus counts of any configuration.
  static int ParseChannelIOStr(const char* IOStr, WDL_PtrList<IOConfig>& channelIOList, int& totalNInChans,
                               int& totalNOutChans, int& totalNInBuses, int& totalNOutBuses);

  // The channel configurations parsed from the configuration record, and the
  // largest channel counts of any of them.
  int NIOConfigs() const { return mIOConfigs.GetSize(); }
  const IOConfig* GetIOConfig(int idx) const { return mIOConfigs.Get(idx); }
  int MaxNChannels(ERoute direction) const { return direction == kInput ? mMaxNInChans : mMaxNOutChans; }

  // Calls ProcessBlock with two input and two output channel pointers.
  void ProcessBuffers(double** inputs, double** outputs, int nFrames);

  // Copies the input to the output through the bypass delay line, delayed by
  // the reported latency. Used while the host bypasses the effect.
  void PassThroughBuffers(double** inputs, double** outputs, int nFrames);

  // Runs the input through the bypass delay line and drops what comes out.
  // The API layer calls it for every processed block, so that when the host
  // bypass comes on the first samples out are the input of just before, not
  // what was left in the line when the bypass last went off.
  void FeedPassThroughLine(double** inputs, int nFrames);

private:
  WDL_PtrList_DeleteOnDestroy<IOConfig> mIOConfigs;
  int mMaxNInChans = 0;
  int mMaxNOutChans = 0;

  double mSampleRate = 48000.0;
  int mBlockSize = 512;
  int mLatency = 0;

  // One ring per channel, mLatency samples long, mDelayPos the next slot.
  std::vector<double> mDelay[kMaxChannels];
  int mDelayPos = 0;
};

} // namespace iplug
