// ProcessBlock on stereo blocks of 512 frames at 48 kHz, oversampling off and
// on, next to the plain per-sample reading of the same chain on the C
// library's exp and tanh (the tests' oracle with std::exp and std::tanh in
// the saturator; its output differs in the last bits), with "BOOST" at
// 42 and with every setting at its default. Reports the time per stereo
// frame (per_frame) and the real-time factor (realtime: seconds of stereo
// audio per second of one core). After the run it prints to standard error
// how many times faster than the reading the block kernel was, from the
// medians when there are repetitions and from the means otherwise; standard
// output stays what the chosen format makes of it. With repetitions it also
// gives the ratio of the fastest repetitions: on a shared machine, where a
// neighbour's load slows some repetitions, that one is the steadier figure.
//
// Side by side: taskset -c 2 velmora-bench --benchmark_repetitions=15
//   --benchmark_min_time=0.2 --benchmark_enable_random_interleaving=true

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "plugin/Velmora.h"
#include "support/PreampOracle.h"
#include "support/VelmoraTestAccess.h"

namespace {

// The saturator of the plain reading: the C library's functions.
struct CLibraryCurve
{
  static double Exp(double x) { return std::exp(x); }
  static double Tanh(double x) { return std::tanh(x); }
};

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

void Preamp(benchmark::State& state, bool oversampling, bool reference, bool boost42)
{
  Velmora plug(iplug::InstanceInfo{});
  plug.SetSampleRate(kRate);
  velmora::dsp::PreampState& preamp = VelmoraTestAccess::State(plug);
  WriteSettings(preamp, kDefaultSettings);
  preamp.mOversampleFactor.store(oversampling ? 2 : 0);
  preamp.mLatencySamples.store(oversampling ? 80 : 16);
  if (boost42)
    preamp.mDrive.store(0.4216965034285895); // "BOOST" 42, well into the curve

  std::vector<double> in[2] = {Material(0), Material(1)};
  std::vector<double> out[2] = {std::vector<double>(kBlock), std::vector<double>(kBlock)};
  double* outputs[2] = {out[0].data(), out[1].data()};
  int pos = 0;
  for (auto _ : state)
  {
    double* inputs[2] = {in[0].data() + pos, in[1].data() + pos};
    if (reference)
      velmora::test::ReferenceProcessPreampBlock<CLibraryCurve>(preamp, plug.GetSampleRate(), inputs, outputs, kBlock);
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

BENCHMARK_CAPTURE(Preamp, ProcessBlock_oversampling_off, false, false, true);
BENCHMARK_CAPTURE(Preamp, ProcessBlock_oversampling_on, true, false, true);
BENCHMARK_CAPTURE(Preamp, Reference_oversampling_off, false, true, true);
BENCHMARK_CAPTURE(Preamp, Reference_oversampling_on, true, true, true);
BENCHMARK_CAPTURE(Preamp, ProcessBlock_default_oversampling_off, false, false, false);
BENCHMARK_CAPTURE(Preamp, ProcessBlock_default_oversampling_on, true, false, false);
BENCHMARK_CAPTURE(Preamp, Reference_default_oversampling_off, false, true, false);
BENCHMARK_CAPTURE(Preamp, Reference_default_oversampling_on, true, true, false);

// The chosen display reporter, passed every result; at the end the
// reference-to-kernel ratio of each pair of benchmarks that both ran.
class RatioReporter : public benchmark::BenchmarkReporter
{
public:
  explicit RatioReporter(benchmark::BenchmarkReporter* display) : mDisplay(display) {}

  bool ReportContext(const Context& context) override { return mDisplay->ReportContext(context); }

  void ReportRuns(const std::vector<Run>& runs) override
  {
    for (const Run& run : runs)
    {
      if (run.error_occurred)
        continue;
      const std::string name = run.run_name.str();
      mNames.insert(name);
      if (run.run_type == Run::RT_Aggregate)
      {
        if (run.aggregate_name == "median")
          mMedian[name] = run.GetAdjustedRealTime();
      }
      else
      {
        Sum& sum = mSum[name];
        sum.total += run.GetAdjustedRealTime();
        sum.fastest = sum.count == 0 ? run.GetAdjustedRealTime() : std::min(sum.fastest, run.GetAdjustedRealTime());
        ++sum.count;
      }
    }
    mDisplay->ReportRuns(runs);
  }

  void Finalize() override
  {
    mDisplay->Finalize();
    for (const std::string& name : mNames)
    {
      const std::string::size_type at = name.find("ProcessBlock_");
      if (at == std::string::npos)
        continue;
      const std::string reference = name.substr(0, at) + "Reference_" + name.substr(at + 13);
      const double kernel = Time(name);
      const double plain = Time(reference);
      if (kernel > 0.0 && plain > 0.0)
        std::fprintf(stderr, "ratio %s: %.2fx (reference %.1f ns/frame, kernel %.1f ns/frame, %s)\n",
                     name.substr(at + 13).c_str(), plain / kernel, plain / kBlock, kernel / kBlock,
                     mMedian.count(name) && mMedian.count(reference) ? "medians" : "means");
      const auto k = mSum.find(name);
      const auto r = mSum.find(reference);
      if (k != mSum.end() && r != mSum.end() && k->second.count > 1 && r->second.count > 1)
        std::fprintf(stderr, "ratio %s: %.2fx (reference %.1f ns/frame, kernel %.1f ns/frame, fastest of %d and %d)\n",
                     name.substr(at + 13).c_str(), r->second.fastest / k->second.fastest, r->second.fastest / kBlock,
                     k->second.fastest / kBlock, r->second.count, k->second.count);
    }
  }

private:
  struct Sum
  {
    double total = 0.0;
    double fastest = 0.0;
    int count = 0;
  };

  // Nanoseconds per block: the median if there is one, else the mean.
  double Time(const std::string& name) const
  {
    const auto median = mMedian.find(name);
    if (median != mMedian.end())
      return median->second;
    const auto sum = mSum.find(name);
    return sum == mSum.end() || sum->second.count == 0 ? 0.0 : sum->second.total / sum->second.count;
  }

  benchmark::BenchmarkReporter* mDisplay;
  std::map<std::string, double> mMedian;
  std::map<std::string, Sum> mSum;
  std::set<std::string> mNames;
};

} // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  std::unique_ptr<benchmark::BenchmarkReporter> display(benchmark::CreateDefaultDisplayReporter());
  RatioReporter reporter(display.get());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
