// velmora-host process BUNDLE ...: renders a file (or the built-in demo
// signal) through the plug-in the way a host renders a track.

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "HostAudio.h"
#include "HostAutomation.h"
#include "HostBundle.h"
#include "cmd/Commands.h"
#include "HostError.h"
#include "HostInstance.h"
#include "HostParams.h"
#include "HostState.h"

namespace vhost {
namespace {

struct ProcessOptions
{
  std::string bundle;
  std::string in;
  std::string out;
  int rate = 0;
  int block = 512;
  std::vector<std::string> sets;
  std::string automation;
  bool hostBypass = false;
  std::string format = "float";
  std::string loadState;
  std::string saveState;
};

constexpr int kDemoRate = 48000;
constexpr int kDemoChannels = 2;

std::string DefaultOutputPath(const std::string& in)
{
  if (in.empty())
    return "velmora-demo.wav";
  const size_t slash = in.find_last_of('/');
  const size_t dot = in.find_last_of('.');
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? in.substr(0, dot) : in;
  return stem + ".velmora.wav";
}

class Progress
{
public:
  Progress(size_t total, int rate) : mActive(isatty(STDERR_FILENO) && total > static_cast<size_t>(rate) * 10), mTotal(total) {}
  void Update(size_t done)
  {
    if (!mActive)
      return;
    const auto now = std::chrono::steady_clock::now();
    if (now - mLast < std::chrono::milliseconds(200))
      return;
    mLast = now;
    std::fprintf(stderr, "\rvelmora-host: rendering %3d%% (%zu of %zu frames)", static_cast<int>(100.0 * done / mTotal),
                 done, mTotal);
    std::fflush(stderr);
  }
  // Clears the line, before anything else is printed.
  void Finish()
  {
    if (mActive)
      std::fprintf(stderr, "\r\033[K");
    mActive = false;
  }
  ~Progress() { Finish(); }

private:
  bool mActive;
  size_t mTotal;
  std::chrono::steady_clock::time_point mLast{};
};

int RunProcess(const ProcessOptions& o)
{
  SampleFormat format = SampleFormat::Float;
  if (o.format == "pcm24")
    format = SampleFormat::Pcm24;
  else if (o.format == "pcm16")
    format = SampleFormat::Pcm16;
  else if (o.format != "float")
    throw HostError("bad --format '" + o.format + "' (float, pcm24 or pcm16)");
  if (o.block < 1)
    throw HostError("bad --block " + std::to_string(o.block) + " (a block holds at least 1 frame)");
  if (o.rate < 0 || o.rate > 768000)
    throw HostError("bad --rate " + std::to_string(o.rate) + " (1 to 768000 Hz)");

  const std::string outPath = o.out.empty() ? DefaultOutputPath(o.in) : o.out;
  RequireWritableLocation(outPath, "output file");
  if (!o.saveState.empty())
    RequireWritableLocation(o.saveState, "state file");

  auto bundle = HostBundle::Load(o.bundle);

  AudioBuffer input = o.in.empty() ? MakeDemoSignal(o.rate > 0 ? o.rate : kDemoRate, kDemoChannels)
                                   : ReadAudioFile(o.in);
  const std::string source = o.in.empty() ? "the built-in demo signal" : o.in;
  if (input.Channels() != 1 && input.Channels() != 2)
    throw HostError(source + " has " + std::to_string(input.Channels()) +
                    " channels; the plug-in takes mono or stereo audio");
  const int rate = o.rate > 0 ? o.rate : input.sampleRate;
  if (rate < 1)
    throw HostError(source + " has no usable sample rate");
  std::vector<uint8_t> restoreData;
  if (!o.loadState.empty())
    restoreData = ReadStateFile(o.loadState);

  HostInstance instance(bundle, input.Channels(), rate);
  if (!o.loadState.empty())
  {
    instance.LoadState(restoreData);
    std::printf("restored state from %s: %s\n", o.loadState.c_str(), DescribeRestore(instance, restoreData.size()).c_str());
  }
  for (const auto& assignment : o.sets)
  {
    const ParameterSetting setting = ParseAssignment(instance, assignment);
    instance.SetNormalized(*setting.parameter, setting.normalized);
  }
  std::vector<AutomationEvent> events;
  if (!o.automation.empty())
    events = ReadAutomationFile(instance, o.automation);
  if (o.hostBypass)
    instance.SetHostBypass(true);

  const size_t total = input.Frames();
  const int channels = input.Channels();
  AudioBuffer output;
  output.sampleRate = rate;
  output.channels.assign(static_cast<size_t>(channels), std::vector<float>(total));

  Progress progress(total, rate);
  size_t next = 0;
  size_t pos = 0;
  size_t renderCalls = 0;
  const size_t block = static_cast<size_t>(o.block);
  std::vector<float*> ins(static_cast<size_t>(channels)), outs(static_cast<size_t>(channels));
  while (pos < total)
  {
    while (next < events.size() && static_cast<size_t>(events[next].frame) <= pos)
    {
      ApplyAutomationEvent(instance, events[next]);
      ++next;
    }
    size_t end = std::min((pos / block + 1) * block, total);
    if (next < events.size() && static_cast<size_t>(events[next].frame) < end)
      end = static_cast<size_t>(events[next].frame);
    for (int c = 0; c < channels; ++c)
    {
      ins[static_cast<size_t>(c)] = input.channels[static_cast<size_t>(c)].data() + pos;
      outs[static_cast<size_t>(c)] = output.channels[static_cast<size_t>(c)].data() + pos;
    }
    instance.Render(ins.data(), outs.data(), static_cast<int>(end - pos));
    ++renderCalls;
    pos = end;
    progress.Update(pos);
  }
  progress.Finish();
  for (; next < events.size(); ++next)
    std::fprintf(stderr, "velmora-host: note: automation line %d (frame %lld) lies after the last frame and was not applied\n",
                 events[next].line, static_cast<long long>(events[next].frame));

  WriteAudioFile(outPath, output, format);
  if (!o.saveState.empty())
    WriteStateFile(o.saveState, instance.SaveState());

  const Level in = MeasureLevel(input);
  const Level out = MeasureLevel(output);
  std::printf("processed %s: %zu frames, %d channel%s at %d Hz, %zu render calls of up to %d frames%s\n",
              source.c_str(), total, channels, channels == 1 ? "" : "s", rate, renderCalls, o.block,
              o.hostBypass ? ", host bypass on" : "");
  std::printf("latency reported: %d samples\n", instance.Controller().Latency());
  std::printf("input:  peak %s, RMS %s\n", Decibels(in.peak).c_str(), Decibels(in.rms).c_str());
  std::printf("output: peak %s, RMS %s\n", Decibels(out.peak).c_str(), Decibels(out.rms).c_str());
  std::printf("wrote %s (%s WAV)\n", outPath.c_str(),
              format == SampleFormat::Float ? "32-bit float" : format == SampleFormat::Pcm24 ? "24-bit PCM" : "16-bit PCM");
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
    auto o = std::make_shared<ProcessOptions>();
    sub.add_option("bundle", o->bundle, "Plug-in bundle (NAME.aaxplugin)")->required();
    sub.add_option("--in", o->in, "Input audio file (any format libsndfile reads; mono or stereo). "
                                  "Without it, a built-in stereo demo signal of 4 seconds");
    sub.add_option("--out", o->out, "Output WAV file (default: INPUT.velmora.wav, or velmora-demo.wav)");
    sub.add_option("--rate", o->rate, "Sample rate in Hz the plug-in runs at (default: the input's, 48000 for the demo)");
    sub.add_option("--block", o->block, "Host block size in frames (default 512)");
    sub.add_option("--set", o->sets, "NAME=VALUE: a parameter by name (any case, _ for a blank) in its units "
                                     "or one of its display texts; repeatable")
      ->allow_extra_args(false);
    sub.add_option("--automation", o->automation, "File of lines FRAME NAME VALUE; each change applies from that frame "
                                                   "(NAME HOST_BYPASS, value 0 or 1, switches the host bypass)");
    sub.add_flag("--host-bypass", o->hostBypass, "Bypass the effect as the host does (input delayed by the latency)");
    sub.add_option("--format", o->format, "Output samples: float (default), pcm24 or pcm16");
    sub.add_option("--load-state", o->loadState, "Restore this state file before rendering");
    sub.add_option("--save-state", o->saveState, "Save the state after rendering to this file");
    return [o] { return RunProcess(*o); };
  }};
}

} // namespace vhost
