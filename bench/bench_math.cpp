// velmora-bench-math: the C library's exp and tanh against each form of the
// correctly rounded ones (scalar, SSE2 two-lane, AVX2 four-lane), on the
// arguments the saturator tanh(exp(exp(v) - 1) - 1) really sees: v is
// programme-like material at +12 dB of drive. Each function is timed on its
// own stage's arguments (exp of v, exp of exp(v) - 1, tanh of the last), and
// the whole chain per value. Reports ns per value (per_value).

#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <type_traits>
#include <vector>

#include "dsp/math/VelmoraMath.h"

namespace {

// 16384 is a multiple of 2, 4 and 256, so the SSE2 and AVX2 loops and the block passes below need
// no tail loop. A count that is not such a multiple would make them read and write past the end of
// the vectors.
constexpr size_t kValues = 1 << 14;

// The first three values double as indices into Arguments::stage and PassInputs::pass, so their
// order must match the order those arrays are filled in. kChain is 3, one past the end of both,
// and has to be mapped to kInnerExp before indexing.
enum Stage
{
  kInnerExp, // exp(v)
  kOuterExp, // exp(exp(v) - 1)
  kTanh,     // tanh(exp(exp(v) - 1) - 1)
  kChain,    // the whole saturator on v
};

// The arguments of each stage, from programme-like material around -12 dBFS
// (a few partials and some noise) times a drive of 4.
struct Arguments
{
  std::vector<double> stage[3];

  Arguments()
  {
    // The fixed seed gives every benchmark in a run, and repeated runs of the same build, the same
    // noise.
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0.0, 0.02);
    for (std::vector<double>& s : stage)
      s.resize(kValues);
    for (size_t i = 0; i < kValues; ++i)
    {
      const double t = static_cast<double>(i) / 48000.0;
      const double v = 4.0 * (0.15 * std::sin(2.0 * M_PI * 110.0 * t) + 0.08 * std::sin(2.0 * M_PI * 1375.0 * t) +
                              0.03 * std::sin(2.0 * M_PI * 7040.0 * t) + noise(rng));
      stage[kInnerExp][i] = v;
      // The later stages' arguments come from the C library whichever form is timed, so all forms
      // work on identical inputs. For v = 1 the three stages hold 1, about 1.718 and about 4.575.
      stage[kOuterExp][i] = std::exp(v) - 1.0;
      stage[kTanh][i] = std::exp(stage[kOuterExp][i]) - 1.0;
    }
  }
};

const std::vector<double>& Input(Stage s)
{
  // Built once, on the first call, and then shared. The benchmarks call this before their timed
  // loop, so the cost of building it is not measured.
  static const Arguments args;
  return args.stage[s == kChain ? kInnerExp : s];
}

bool HasAvx2()
{
  // Both features are tested because the functions below are compiled with target "avx2,fma",
  // which lets the compiler emit either kind of instruction.
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

struct LibC
{
  static double Exp(double x) { return std::exp(x); }
  static double Tanh(double x) { return std::tanh(x); }
};

struct Scalar
{
  static double Exp(double x) { return velmora::math::Exp(x); }
  static double Tanh(double x) { return velmora::math::Tanh(x); }
};

// F supplies static Exp and Tanh. The single stages take arguments that already have the 1
// subtracted; only the chain subtracts it itself, twice.
template <class F>
double Apply1(Stage s, double x)
{
  switch (s)
  {
    case kInnerExp:
    case kOuterExp: return F::Exp(x);
    case kTanh: return F::Tanh(x);
    // The chain leaves the switch and is computed by the return below it.
    case kChain: break;
  }
  return F::Tanh(F::Exp(F::Exp(x) - 1.0) - 1.0);
}

template <class F>
void OneAtATime(benchmark::State& state, Stage s)
{
  const std::vector<double>& in = Input(s);
  std::vector<double> out(in.size());
  for (auto _ : state)
  {
    for (size_t i = 0; i < in.size(); ++i)
      out[i] = Apply1<F>(s, in[i]);
    // Together with ClobberMemory this makes the stored results count as observed; otherwise the
    // compiler could drop the loop whose output nobody reads.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // kIsRate divides the number of values by the measured time and kInvert takes the reciprocal,
  // giving seconds per value. With 1000 iterations, 16384000 values in 0.16384 s are 1e8 per
  // second, which is shown as 10 ns.
  state.counters["per_value"] = benchmark::Counter(static_cast<double>(state.iterations() * in.size()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

__m128d Apply2(Stage s, __m128d x)
{
  namespace vm = velmora::math;
  const __m128d one = _mm_set1_pd(1.0);
  switch (s)
  {
    case kInnerExp:
    case kOuterExp: return vm::Exp(x);
    case kTanh: return vm::Tanh(x);
    case kChain: break;
  }
  return vm::Tanh(_mm_sub_pd(vm::Exp(_mm_sub_pd(vm::Exp(x), one)), one));
}

void Sse2(benchmark::State& state, Stage s)
{
  const std::vector<double>& in = Input(s);
  std::vector<double> out(in.size());
  for (auto _ : state)
  {
    // Unaligned loads and stores, so nothing depends on how the vectors' memory is aligned.
    for (size_t i = 0; i < in.size(); i += 2)
      _mm_storeu_pd(out.data() + i, Apply2(s, _mm_loadu_pd(in.data() + i)));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["per_value"] = benchmark::Counter(static_cast<double>(state.iterations() * in.size()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Compiled for AVX2 and FMA whatever the flags of the rest of the file, so it may run only after
// HasAvx2 has returned true.
__attribute__((target("avx2,fma"))) __m256d Apply4(Stage s, __m256d x)
{
  namespace vm = velmora::math;
  const __m256d one = _mm256_set1_pd(1.0);
  switch (s)
  {
    case kInnerExp:
    case kOuterExp: return vm::Exp(x);
    case kTanh: return vm::Tanh(x);
    case kChain: break;
  }
  return vm::Tanh(_mm256_sub_pd(vm::Exp(_mm256_sub_pd(vm::Exp(x), one)), one));
}

// The loop carries the same target as Apply4, so that Apply4 can be inlined into it and no 256-bit
// value has to pass through a function built without AVX.
__attribute__((target("avx2,fma"))) void Avx2Loop(Stage s, const std::vector<double>& in, std::vector<double>& out)
{
  for (size_t i = 0; i < in.size(); i += 4)
    _mm256_storeu_pd(out.data() + i, Apply4(s, _mm256_loadu_pd(in.data() + i)));
}

void Avx2(benchmark::State& state, Stage s)
{
  // This function has no target attribute, so the check itself runs as baseline code, before
  // anything that needs AVX2.
  if (!HasAvx2())
  {
    state.SkipWithError("this CPU lacks AVX2 or FMA");
    return;
  }
  const std::vector<double>& in = Input(s);
  std::vector<double> out(in.size());
  for (auto _ : state)
  {
    Avx2Loop(s, in, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["per_value"] = benchmark::Counter(static_cast<double>(state.iterations() * in.size()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// --- Passes over arrays -------------------------------------------------------
//
// The saturator as the signal path runs it: blocks of kBlock values, pass 1
// v = exp(v), pass 2 v = exp(v - 1), pass 3 v = tanh(v - 1), each pass over
// the whole block before the next. A stage benchmark runs its pass alone on
// the values that pass really receives (the previous passes' results).

constexpr int kBlock = 256;

// The interface Passes expects of F: each function overwrites v in place, and minus is subtracted
// from each value within the same loop, not in a pass of its own.
struct LibCArrays
{
  static void Exp(double* v, int n)
  {
    for (int i = 0; i < n; ++i)
      v[i] = std::exp(v[i]);
  }
  static void Exp(double* v, int n, double minus)
  {
    for (int i = 0; i < n; ++i)
      v[i] = std::exp(v[i] - minus);
  }
  static void Tanh(double* v, int n, double minus)
  {
    for (int i = 0; i < n; ++i)
      v[i] = std::tanh(v[i] - minus);
  }
};

struct ScalarArrays
{
  static void Exp(double* v, int n) { velmora::math::ExpArray(v, n); }
  static void Exp(double* v, int n, double minus) { velmora::math::ExpArray(v, n, minus); }
  static void Tanh(double* v, int n, double minus) { velmora::math::TanhArray(v, n, minus); }
};

struct Sse2Arrays
{
  static void Exp(double* v, int n) { velmora::math::ExpArraySse2(v, n); }
  static void Exp(double* v, int n, double minus) { velmora::math::ExpArraySse2(v, n, minus); }
  static void Tanh(double* v, int n, double minus) { velmora::math::TanhArraySse2(v, n, minus); }
};

struct Avx2Arrays
{
  static void Exp(double* v, int n) { velmora::math::ExpArrayAvx2(v, n); }
  static void Exp(double* v, int n, double minus) { velmora::math::ExpArrayAvx2(v, n, minus); }
  static void Tanh(double* v, int n, double minus) { velmora::math::TanhArrayAvx2(v, n, minus); }
};

// What each pass receives: v, exp(v), exp(exp(v) - 1).
struct PassInputs
{
  std::vector<double> pass[3];

  PassInputs()
  {
    pass[0] = Input(kInnerExp);
    pass[1] = pass[0];
    // Nothing is subtracted here, so pass[1] holds exp(v), unlike Arguments, which holds exp(v) -
    // 1; the next pass takes the 1 off. v = 0 gives 1, then exp(1 - 1) = 1, then tanh(1 - 1) = 0.
    velmora::math::ExpArray(pass[1].data(), static_cast<int>(pass[1].size()));
    pass[2] = pass[1];
    velmora::math::ExpArray(pass[2].data(), static_cast<int>(pass[2].size()), 1.0);
  }
};

const std::vector<double>& PassInput(Stage s)
{
  static const PassInputs inputs;
  return inputs.pass[s == kChain ? kInnerExp : s];
}

template <class F>
void Passes(benchmark::State& state, Stage s)
{
  // The condition is false for the other array types, which run on any CPU this program is built
  // for.
  if (std::is_same_v<F, Avx2Arrays> && !HasAvx2())
  {
    state.SkipWithError("this CPU lacks AVX2 or FMA");
    return;
  }
  const std::vector<double>& in = PassInput(s);
  std::vector<double> out(in.size());
  for (auto _ : state)
  {
    // The passes work in place, so each iteration has to start from fresh inputs; without the copy
    // the chain would be fed its own results. The copy is timed too, equally for each form.
    std::copy(in.begin(), in.end(), out.begin());
    for (size_t b = 0; b < out.size(); b += kBlock)
    {
      double* v = out.data() + b;
      // A single stage runs one of the three calls; kChain runs all of them, in this order, on one
      // block before moving to the next.
      if (s == kInnerExp || s == kChain)
        F::Exp(v, kBlock);
      if (s == kOuterExp || s == kChain)
        F::Exp(v, kBlock, 1.0);
      if (s == kTanh || s == kChain)
        F::Tanh(v, kBlock, 1.0);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["per_value"] = benchmark::Counter(static_cast<double>(state.iterations() * in.size()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// BENCHMARK_CAPTURE pastes the function's name into an identifier, which a name with template
// arguments does not allow, hence these plain wrappers.
void LibCPasses(benchmark::State& state, Stage s)
{
  Passes<LibCArrays>(state, s);
}
void ScalarPasses(benchmark::State& state, Stage s)
{
  Passes<ScalarArrays>(state, s);
}
void Sse2Passes(benchmark::State& state, Stage s)
{
  Passes<Sse2Arrays>(state, s);
}
void Avx2Passes(benchmark::State& state, Stage s)
{
  Passes<Avx2Arrays>(state, s);
}

void LibCForm(benchmark::State& state, Stage s)
{
  OneAtATime<LibC>(state, s);
}
void ScalarForm(benchmark::State& state, Stage s)
{
  OneAtATime<Scalar>(state, s);
}

// The stage name is used twice, pasted into the benchmark's name and passed as the Stage argument:
// kTanh registers Sse2/kTanh_sse2 among others. The last line has no semicolon because the use
// supplies it.
#define VELMORA_MATH_BENCH(stage)                                                                                      \
  BENCHMARK_CAPTURE(LibCForm, stage##_libc, stage);                                                                    \
  BENCHMARK_CAPTURE(ScalarForm, stage##_scalar, stage);                                                                \
  BENCHMARK_CAPTURE(Sse2, stage##_sse2, stage);                                                                        \
  BENCHMARK_CAPTURE(Avx2, stage##_avx2, stage)

#define VELMORA_MATH_PASS_BENCH(stage)                                                                                 \
  BENCHMARK_CAPTURE(LibCPasses, stage##_passes_libc, stage);                                                           \
  BENCHMARK_CAPTURE(ScalarPasses, stage##_passes_scalar, stage);                                                       \
  BENCHMARK_CAPTURE(Sse2Passes, stage##_passes_sse2, stage);                                                           \
  BENCHMARK_CAPTURE(Avx2Passes, stage##_passes_avx2, stage)

VELMORA_MATH_BENCH(kInnerExp);
VELMORA_MATH_BENCH(kOuterExp);
VELMORA_MATH_BENCH(kTanh);
VELMORA_MATH_BENCH(kChain);

VELMORA_MATH_PASS_BENCH(kInnerExp);
VELMORA_MATH_PASS_BENCH(kOuterExp);
VELMORA_MATH_PASS_BENCH(kTanh);
VELMORA_MATH_PASS_BENCH(kChain);

} // namespace

// The macro defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
