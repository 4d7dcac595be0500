// velmora-host process BUNDLE ...: renders a file (or the built-in demo
// signal) through the plug-in the way a host renders a track. The audio is
// read, rendered and written one block at a time, so memory does not grow
// with the file.

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HostAudio.h"
#include "HostAutomation.h"
#include "HostError.h"
#include "HostInstance.h"
#include "HostSafeFile.h"
#include "HostSetup.h"
#include "HostState.h"
#include "cmd/Commands.h"

namespace vhost {
namespace {

// The command line's values, filled while options are parsed and read by RunProcess afterwards. An
// empty string means that the file or option was not given.
struct ProcessOptions
{
  std::string bundle;
  std::string in;
  std::string out;
  // 0 means that --rate was not given: the demo signal then uses kDemoRate, and a file's own rate
  // is taken without a comparison.
  int rate = 0;
  int block = 512;
  std::vector<std::string> sets;
  std::string automation;
  bool hostBypass = false;
  bool noLatencyCompensation = false;
  std::string format = "float";
  std::string loadState;
  std::string saveState;
};

constexpr int kDemoRate = 48000;
constexpr int kDemoChannels = 2;
// Bounds both the --rate option and the rate a file reports, so RunProcess checks again after
// opening the source.
constexpr int kMaxRate = 768000;
constexpr int kMaxBlock = 65536;

// Puts the default output beside the input by swapping its extension: "dir/take.wav" gives
// "dir/take.velmora.wav". A dot counts only after the last slash, so "a.b/take" keeps its
// directory whole and gives "a.b/take.velmora.wav".
std::string DefaultOutputPath(const std::string& in)
{
  if (in.empty())
    return "velmora-demo.wav";
  const size_t slash = in.find_last_of('/');
  const size_t dot = in.find_last_of('.');
  const std::string stem =
    dot != std::string::npos && (slash == std::string::npos || dot > slash) ? in.substr(0, dot) : in;
  return stem + ".velmora.wav";
}

// Where the audio comes from, a block at a time.
class AudioSource
{
public:
  virtual ~AudioSource() = default;
  virtual std::string Name() const = 0;
  virtual int Channels() const = 0;
  virtual int SampleRate() const = 0;
  // The length it announces, or -1.
  virtual int64_t ExpectedFrames() const = 0;
  // Up to frames frames, interleaved; 0 at the end.
  virtual size_t Read(float* interleaved, size_t frames) = 0;
  // Throws HostError when the audio ended before its announced length.
  virtual void RequireComplete() const {}
};

// Hands each call to its reader. Unlike DemoSource it overrides RequireComplete, because a file
// can end before the length it announced.
class FileSource final : public AudioSource
{
public:
  explicit FileSource(const std::string& path) : mReader(path) {}
  std::string Name() const override { return mReader.Path(); }
  int Channels() const override { return mReader.Channels(); }
  int SampleRate() const override { return mReader.SampleRate(); }
  int64_t ExpectedFrames() const override { return mReader.ExpectedFrames(); }
  size_t Read(float* interleaved, size_t frames) override { return mReader.Read(interleaved, frames); }
  void RequireComplete() const override { mReader.RequireComplete(); }

private:
  AudioFileReader mReader;
};

// Holds the whole signal in memory, one vector per channel, so the announced length is exact and
// the empty RequireComplete of the base class is enough.
class DemoSource final : public AudioSource
{
public:
  explicit DemoSource(int rate) : mAudio(MakeDemoSignal(rate, kDemoChannels)) {}
  std::string Name() const override { return "the built-in demo signal"; }
  int Channels() const override { return mAudio.Channels(); }
  int SampleRate() const override { return mAudio.sampleRate; }
  int64_t ExpectedFrames() const override { return static_cast<int64_t>(mAudio.Frames()); }
  size_t Read(float* interleaved, size_t frames) override
  {
    // mPos never passes the frame count, so the unsigned subtraction cannot wrap; at the end it
    // yields 0, which is how Read reports the end.
    const size_t n = std::min(frames, mAudio.Frames() - mPos);
    const size_t channels = mAudio.channels.size();
    for (size_t i = 0; i < n; ++i)
      for (size_t c = 0; c < channels; ++c)
        interleaved[i * channels + c] = mAudio.channels[c][mPos + i];
    mPos += n;
    return n;
  }

private:
  AudioBuffer mAudio;
  size_t mPos = 0;
};

// A progress line on stderr that rewrites itself in place. Its destructor clears the line too, so
// it also goes away when rendering throws.
class Progress
{
public:
  // Active only when stderr is a terminal and the audio is longer than ten seconds: at 48000 Hz,
  // 480000 frames show nothing and 480001 do. An unknown length of -1 fails the test as well,
  // which keeps Update from dividing by a total of zero or less.
  Progress(int64_t total, int rate)
    : mActive(isatty(STDERR_FILENO) && total > static_cast<int64_t>(rate) * 10), mTotal(total)
  {
  }
  void Update(int64_t done)
  {
    if (!mActive)
      return;
    const auto now = std::chrono::steady_clock::now();
    // Run calls this after each render call, so drawing is held to once in 200 ms to keep terminal
    // output from slowing the rendering.
    if (now - mLast < std::chrono::milliseconds(200))
      return;
    mLast = now;
    // The percentage is capped because done also counts the silent tail: with 480000 input frames
    // and a latency of 512 it reaches 480512. The frame count beside it is not capped.
    std::fprintf(stderr, "\rvelmora-host: rendering %3d%% (%lld of %lld frames)",
                 static_cast<int>(100.0 * static_cast<double>(std::min(done, mTotal)) / static_cast<double>(mTotal)),
                 static_cast<long long>(done), static_cast<long long>(mTotal));
    std::fflush(stderr);
  }
  // Clears the line, before anything else is printed.
  void Finish()
  {
    if (mActive)
      std::fprintf(stderr, "\r\033[K");
    // Makes a second call, such as the destructor's, do nothing, and silences later updates.
    mActive = false;
  }
  ~Progress() { Finish(); }

private:
  bool mActive;
  int64_t mTotal;
  std::chrono::steady_clock::time_point mLast{};
};

// Any name other than the two PCM ones gives float; the check on --format is what turns unknown
// names away before they get here.
SampleFormat FormatNamed(const std::string& name)
{
  return name == "pcm24" ? SampleFormat::Pcm24 : name == "pcm16" ? SampleFormat::Pcm16 : SampleFormat::Float;
}

// The instance run over the source in blocks of the host's block size on
// the input's timeline: automation applies from its frame, and a render call
// ends where the next change begins. When aligning, the latency the plug-in
// reports before its first block is compensated as a host's bounce does: the
// first L output frames are dropped and L frames of silence are rendered
// past the end of the input, so the output lines up with the input and is
// as long.
class BlockRenderer
{
public:
  // Keeps references to the instance and the events, so both must outlive the renderer. The
  // buffers hold one full block per channel and are never resized; Run therefore must not ask for
  // more than block frames at once.
  BlockRenderer(HostInstance& instance, const std::vector<AutomationEvent>& events, size_t block, bool align)
    : mInstance(instance), mEvents(events), mBlock(block), mAlign(align),
      mChannels(static_cast<size_t>(instance.Channels())), mInterleavedIn(block * mChannels),
      mInterleavedOut(block * mChannels), mIn(mChannels, std::vector<float>(block)),
      mOut(mChannels, std::vector<float>(block))
  {
  }

  // Meant for one call per renderer, since the event index and the counters carry on from where
  // they stand. Input of N frames with latency L is rendered as N + L frames, of which the first L
  // are dropped. With N = 1000, L = 700 and blocks of 512, the calls take 512, 488, 24, 512 and
  // 164 frames; the first two drop 512 and 188, and 300 + 700 = 1000 frames are written.
  void Run(AudioSource& source, AudioFileWriter& writer, LevelMeter& inMeter, LevelMeter& outMeter, Progress& progress)
  {
    std::vector<float*> ins(mChannels), outs(mChannels);
    for (size_t c = 0; c < mChannels; ++c)
    {
      ins[c] = mIn[c].data();
      outs[c] = mOut[c].data();
    }
    if (mAlign)
    {
      // Changes at frame 0 belong to the first block, whose latency counts.
      for (; mNext < mEvents.size() && mEvents[mNext].frame == 0; ++mNext)
        ApplyAutomationEvent(mInstance, mEvents[mNext]);
      // A call of zero frames lets the latency be read after the changes at frame 0 without using
      // up any input. It is not counted in mRenderCalls.
      mInstance.Render(ins.data(), outs.data(), 0);
      mLatency = mInstance.Controller().Latency();
    }
    // Without alignment mLatency is still 0, so nothing is dropped and no tail is rendered; the
    // same loop serves both modes.
    uint64_t toDrop = static_cast<uint64_t>(mLatency), tailLeft = static_cast<uint64_t>(mLatency);
    int32_t current = mLatency;
    uint64_t pos = 0;
    bool inputDone = false;
    for (;;)
    {
      // Finds the end of the changes that are due at pos without applying them yet. The scan stops
      // at the first later frame, so the events must be in frame order.
      size_t due = mNext;
      while (due < mEvents.size() && static_cast<uint64_t>(mEvents[due].frame) <= pos)
        ++due;
      // Runs to the next multiple of the block size, so a split block does not shift those after
      // it. With blocks of 512 and a change at frame 700, the calls cover 512 to 700 (188 frames)
      // and 700 to 1024 (324 frames). The result is at least 1, as the next change lies beyond
      // pos.
      size_t want = mBlock - static_cast<size_t>(pos % mBlock);
      if (!inputDone && due < mEvents.size())
        want = std::min<uint64_t>(want, static_cast<uint64_t>(mEvents[due].frame) - pos);

      size_t n = 0;
      if (!inputDone)
      {
        n = source.Read(mInterleavedIn.data(), want);
        // A short read counts as the end, so a source must fill the whole request while it still
        // has audio. Input that ends exactly on a request is noticed one pass later, by a read of
        // 0 frames.
        inputDone = n < want;
        inMeter.Add(mInterleavedIn.data(), n * mChannels);
        mInputFrames += n;
      }
      // Changes are applied only once there are input frames for them to act on. One placed at
      // frame 1000 of a 1000-frame input finds n at 0 here, stays unapplied and is reported by
      // RunProcess.
      if (n > 0)
      {
        for (; mNext < due; ++mNext)
          ApplyAutomationEvent(mInstance, mEvents[mNext]);
      }
      else
      {
        // The input is used up, so the tail continues on the same block grid. As want is never 0,
        // n is 0 only when no tail is left, and that is the loop's only exit.
        n = static_cast<size_t>(std::min<uint64_t>(want, tailLeft));
        if (n == 0)
          break;
        tailLeft -= n;
        // The buffer still holds the last input read, which would otherwise be rendered again as
        // the tail.
        std::fill(mInterleavedIn.begin(), mInterleavedIn.begin() + static_cast<std::ptrdiff_t>(n * mChannels), 0.0f);
      }

      for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < mChannels; ++c)
          mIn[c][i] = mInterleavedIn[i * mChannels + c];
      mInstance.Render(ins.data(), outs.data(), static_cast<int>(n));
      ++mRenderCalls;
      const int32_t latency = mInstance.Controller().Latency();
      // Remembering the new value gives one warning per change rather than one per block. The drop
      // and tail counts stay as they were set from the first latency.
      if (mAlign && latency != current)
      {
        std::fprintf(stderr,
                     "velmora-host: warning: the plug-in's latency changed from %d to %d samples in the block at "
                     "frame %llu; the output after it is not re-aligned\n",
                     current, latency, static_cast<unsigned long long>(pos));
        current = latency;
      }
      for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < mChannels; ++c)
          mInterleavedOut[i * mChannels + c] = mOut[c][i];
      // A latency longer than a block is dropped over several calls; until it is used up a call
      // may write no frames at all. The meter and the output count leave out the same frames as
      // the writer.
      const size_t skip = static_cast<size_t>(std::min<uint64_t>(toDrop, n));
      toDrop -= skip;
      writer.Write(mInterleavedOut.data() + skip * mChannels, n - skip);
      outMeter.Add(mInterleavedOut.data() + skip * mChannels, (n - skip) * mChannels);
      mOutputFrames += n - skip;
      pos += n;
      progress.Update(static_cast<int64_t>(pos));
    }
  }

  uint64_t InputFrames() const { return mInputFrames; }
  uint64_t OutputFrames() const { return mOutputFrames; }
  size_t RenderCalls() const { return mRenderCalls; }
  int32_t CompensatedLatency() const { return mLatency; }
  // The changes at or after the end of the input, which never applied.
  size_t FirstUnapplied() const { return mNext; }

private:
  HostInstance& mInstance;
  const std::vector<AutomationEvent>& mEvents;
  size_t mBlock;
  bool mAlign;
  // Must stay declared before the buffers: members are initialised in declaration order, and the
  // buffer sizes are computed from it.
  size_t mChannels;
  std::vector<float> mInterleavedIn, mInterleavedOut;
  std::vector<std::vector<float>> mIn, mOut;
  // First event not yet applied; it only moves forward, so no change is applied twice.
  size_t mNext = 0;
  int32_t mLatency = 0;
  uint64_t mInputFrames = 0;
  uint64_t mOutputFrames = 0;
  size_t mRenderCalls = 0;
};

// Checks names and formats first, then opens the source, prepares the plug-in and reads the
// automation, and only then opens the output. An error in any of those steps is thrown before a
// frame is rendered.
int RunProcess(const ProcessOptions& o)
{
  const SampleFormat format = FormatNamed(o.format);
  const std::string outPath = o.out.empty() ? DefaultOutputPath(o.in) : o.out;

  // Every file the command names, checked before any work.
  RequireDistinctFiles({{"--in", o.in},
                        {"--out", outPath},
                        {"--automation", o.automation},
                        {"--load-state", o.loadState},
                        {"--save-state", o.saveState}},
                       {{"--load-state", "--save-state"}});
  const OutputTarget outTarget(outPath, "output file");
  // The temporary is built only for its checks, so an unusable state path fails now rather than
  // after a long render. The file itself is written at the end.
  if (!o.saveState.empty())
    OutputTarget(o.saveState, "state file");
  const OutputFormat container = ChooseOutputFormat(outPath);

  std::unique_ptr<AudioSource> source;
  if (o.in.empty())
    source = std::make_unique<DemoSource>(o.rate > 0 ? o.rate : kDemoRate);
  else
    source = std::make_unique<FileSource>(o.in);
  const std::string name = source->Name();
  const int channels = source->Channels();
  if (channels != 1 && channels != 2)
    throw HostError(name + " has " + std::to_string(channels) + " channels; the plug-in takes mono or stereo audio");
  const int rate = source->SampleRate();
  if (rate < 1 || rate > kMaxRate)
    throw HostError(name + " has no usable sample rate (" + std::to_string(rate) + " Hz)");
  if (!o.in.empty() && o.rate > 0 && o.rate != rate)
    throw HostError("--rate " + std::to_string(o.rate) + " is not the sample rate of " + name + " (" +
                    std::to_string(rate) + " Hz); the host does not resample, so leave --rate out");
  // Refuses output too large for the container before rendering starts. A source of unknown length
  // (-1) skips this check.
  if (source->ExpectedFrames() >= 0)
    RequireFits(container, format, channels, static_cast<uint64_t>(source->ExpectedFrames()), outPath);

  // The instance is set up with the source's own channel count and rate, which is why the source
  // is opened and checked first.
  PreparedInstance prepared = PrepareInstance({o.bundle, channels, static_cast<double>(rate), o.loadState, o.sets});
  HostInstance& instance = *prepared.instance;
  if (!o.loadState.empty())
    std::printf("restored state from %s: %s\n", o.loadState.c_str(), prepared.restored.c_str());
  std::vector<AutomationEvent> events;
  // Needs the prepared instance, and must come before the renderer, which keeps a reference to
  // this vector.
  if (!o.automation.empty())
    events = ReadAutomationFile(instance, o.automation);
  // Sets the bypass for the start only; a HOST_BYPASS line in the automation can switch it again
  // while rendering.
  if (o.hostBypass)
    instance.SetHostBypass(true);

  SafeOutputFile outFile(outTarget);
  AudioFileWriter writer(outFile, container, format, rate, channels);
  LevelMeter inMeter, outMeter;
  BlockRenderer renderer(instance, events, static_cast<size_t>(o.block), !o.noLatencyCompensation);
  {
    // The inner scope ends the progress line before the notes and the summary are printed.
    Progress progress(source->ExpectedFrames(), rate);
    renderer.Run(*source, writer, inMeter, outMeter, progress);
  }
  // Has to come before Commit: when the input broke off early this throws, and the output rendered
  // so far is not committed.
  source->RequireComplete();
  for (size_t next = renderer.FirstUnapplied(); next < events.size(); ++next)
    std::fprintf(stderr,
                 "velmora-host: note: automation line %d (frame %lld) lies after the last frame and was not applied\n",
                 events[next].line, static_cast<long long>(events[next].frame));

  // The writer must complete its file before Commit puts it in place. The state is saved after
  // that, so it holds what automation changed, and a failure to save it leaves the audio output
  // already committed.
  writer.Finish();
  outFile.Commit();
  if (!o.saveState.empty())
    WriteStateFile(o.saveState, instance.SaveState());

  std::printf("processed %s: %llu frames, %d channel%s at %d Hz, %zu render calls of up to %d frames%s\n", name.c_str(),
              static_cast<unsigned long long>(renderer.InputFrames()), channels, channels == 1 ? "" : "s", rate,
              renderer.RenderCalls(), o.block, o.hostBypass ? ", host bypass on" : "");
  // Asks again after the render, so this can differ from the compensated latency printed below,
  // which was read before the first block.
  std::printf("latency reported: %d samples\n", instance.Controller().Latency());
  if (o.noLatencyCompensation)
    std::printf("output not aligned: the plug-in's raw output, %llu frames\n",
                static_cast<unsigned long long>(renderer.OutputFrames()));
  else
    std::printf("output aligned to the input: %d frames of latency compensated, %llu frames\n",
                renderer.CompensatedLatency(), static_cast<unsigned long long>(renderer.OutputFrames()));
  std::printf("input:  %s\n", inMeter.Summary().c_str());
  std::printf("output: %s\n", outMeter.Summary().c_str());
  std::printf("wrote %s (%s)\n", outPath.c_str(), writer.Description().c_str());
  if (!o.saveState.empty())
    std::printf("saved state to %s\n", o.saveState.c_str());
  return 0;
}

} // namespace

CommandInfo ProcessCommand()
{
  return CommandInfo{
    "process", "Render an audio file (or the built-in demo signal) through the plug-in",
    [](CLI::App& sub) -> CommandRun {
      // The options are bound to the fields of this object by reference, so it must live through
      // parsing. The returned function shares ownership and keeps it alive until the command has
      // run.
      auto o = std::make_shared<ProcessOptions>();
      sub.add_option("bundle", o->bundle, "Plug-in bundle (NAME.aaxplugin)")->required();
      sub.add_option("--in", o->in,
                     "Input audio file (any format libsndfile reads; mono or stereo). A file that "
                     "ends before its header says, or cannot be decoded to its end, is refused and "
                     "nothing is written. Without --in, a built-in stereo demo signal of 4 seconds");
      sub.add_option("--out", o->out,
                     "Output file: WAV (RF64 when it passes 4 GiB), or AIFF for .aif/.aiff (at most "
                     "4 GiB) (default: INPUT.velmora.wav, or velmora-demo.wav). Written completely "
                     "or not at all; only a regular file is replaced");
      sub
        .add_option("--rate", o->rate,
                    "Sample rate in Hz of the built-in demo signal (default 48000). With --in, "
                    "only the input's own rate is accepted")
        ->check(CLI::Range(1, kMaxRate));
      sub.add_option("--block", o->block, "Host block size in frames, 1 to 65536 (default 512)")
        ->check(CLI::Range(1, kMaxBlock));
      // Each --set takes exactly one value. Without allow_extra_args(false) a list option goes on
      // taking the words after it, and in "--set A=1 NAME.aaxplugin" the bundle would be taken as
      // a second setting.
      sub
        .add_option("--set", o->sets,
                    "NAME=VALUE: a parameter by name (any case, _ for a blank) in its units "
                    "or one of its display texts; repeatable")
        ->allow_extra_args(false);
      sub.add_option("--automation", o->automation,
                     "File of lines FRAME NAME VALUE; each change applies from that "
                     "input frame (NAME HOST_BYPASS, value 0 or 1, switches the host "
                     "bypass)");
      sub.add_flag("--host-bypass", o->hostBypass, "Bypass the effect as the host does (input delayed by the latency)");
      sub.add_flag("--no-latency-compensation", o->noLatencyCompensation,
                   "Write the plug-in's raw output, delayed by its latency. By default the latency reported for "
                   "the first block is compensated: the output lines up with the input and has as many frames");
      sub.add_option("--format", o->format, "Output samples: float (default), pcm24 or pcm16")
        ->check(CLI::IsMember({"float", "pcm24", "pcm16"}));
      sub.add_option("--load-state", o->loadState, "Restore this state file before rendering");
      sub.add_option("--save-state", o->saveState,
                     "Save the state after rendering to this file (it may be the "
                     "--load-state file)");
      return [o] { return RunProcess(*o); };
    }};
}

} // namespace vhost
