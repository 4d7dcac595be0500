// ProcessBlock on stereo blocks of 512 frames at 48 kHz, oversampling off and
// on, next to the plain per-sample reading of the same chain. Reports the
// time per stereo frame (per_frame) and the real-time factor (realtime:
// seconds of stereo audio per second of one core).

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "support/PreampOracle.h"
#include "plugin/Velmora.h"
#include "support/VelmoraTestAccess.h"

namespace {

constexpr int kBlock = 512;
constexpr double kRate = 48000.0;
constexpr int kSourceFrames = 48000; // one second of material, cycled through

// Programme-like material around -12 dBFS: a few partials and some noise, so
// that the saturator sees a spread of levels.
std::vector<double> Material(int channel)
{
  std::mt19937 rng(static_cast<uint32_t>(channel + 1));
  std::normal_distribution<double> noise(0.0, 0.02);
  std::vector<double> x(kSourceFrames + kBlock);
  for (size_t i = 0; i < x.size(); ++i)
  {
    const double t = static_cast<double>(i) / kRate;
    x[i] = 0.15 * std::sin(2.0 * M_PI * 110.0 * t + channel) + 0.08 * std::sin(2.0 * M_PI * 1375.0 * t) +
           0.03 * std::sin(2.0 * M_PI * 7040.0 * t) + noise(rng);
  }
  return x;
}

void Preamp(benchmark::State& state, bool oversampling, bool reference)
{
  Velmora plug(iplug::InstanceInfo{});
  plug.SetSampleRate(kRate);
  velmora::dsp::PreampState& preamp = VelmoraTestAccess::State(plug);
  preamp.mOversampleFactor.store(oversampling ? 2 : 0);
  preamp.mLatencySamples.store(oversampling ? 80 : 16);
  preamp.mDrive.store(0.4216965034285895); // "BOOST" 42, well into the curve

  std::vector<double> in[2] = {Material(0), Material(1)};
  std::vector<double> out[2] = {std::vector<double>(kBlock), std::vector<double>(kBlock)};
  double* outputs[2] = {out[0].data(), out[1].data()};
  int pos = 0;
  for (auto _ : state)
  {
    double* inputs[2] = {in[0].data() + pos, in[1].data() + pos};
    if (reference)
      velmora::test::ReferenceProcessPreampBlock(preamp, plug.GetSampleRate(), inputs, outputs, kBlock);
    else
      plug.ProcessBlock(inputs, outputs, kBlock);
    benchmark::DoNotOptimize(outputs[0][kBlock - 1]);
    benchmark::DoNotOptimize(outputs[1][kBlock - 1]);
    benchmark::ClobberMemory();
    pos += kBlock;
    if (pos >= kSourceFrames)
      pos = 0;
  }
  // Seconds per stereo frame (shown with an SI prefix, e.g. "100ns"), and
  // seconds of audio rendered per second of one core.
  state.counters["per_frame"] =
    benchmark::Counter(kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["realtime"] = benchmark::Counter(kBlock / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK_CAPTURE(Preamp, ProcessBlock_oversampling_off, false, false);
BENCHMARK_CAPTURE(Preamp, ProcessBlock_oversampling_on, true, false);
BENCHMARK_CAPTURE(Preamp, Reference_oversampling_off, false, true);
BENCHMARK_CAPTURE(Preamp, Reference_oversampling_on, true, true);

} // namespace

BENCHMARK_MAIN();
