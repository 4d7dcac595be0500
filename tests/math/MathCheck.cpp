// velmora-mathcheck N [threads]: long check of Exp and Tanh against MPFR.
//
// For each function: N stratified random arguments (N / strata from each
// stratum), every one through the scalar, SSE2 and (where the CPU has it)
// AVX2 forms, one value or vector at a time and as passes over arrays, and
// compared bit for bit with MPFR; then the 2^20 doubles each
// side of every branch boundary and threshold. Reports the count checked,
// the mismatches, the share of fast-path rounding-test failures per stratum,
// the largest fast-path error seen (on a sample, against the proven bound),
// and a quick single-thread timing against the C library.
// Exit status 1 if any result differs from MPFR.

#include <immintrin.h>
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dsp/math/FastPath.h"
#include "dsp/math/VelmoraMath.h"
#include "tests/math/MathTestSupport.h"
#include "tests/math/MpfrOracle.h"

namespace {

namespace vt = velmora::math::testing;
namespace md = velmora::math::detail;
using vt::Function;

// Compares exp and tanh with MPFR in two long runs and turns the number of differing results into
// the exit status. RunRandom and RunScans cut their inputs into groups of four and pass them to
// CheckGroup, which gets the reference from the oracle and holds the scalar, vector and array
// forms against it. Worker threads count locally, add to shared atomics, and are joined before the
// totals are read. FastPathDecides and FastPathError look inside the fast path for the statistics
// alone and do not affect the status. Code that uses AVX2 may run only where HasAvx2 returns true.
bool HasAvx2()
{
  // FMA is a CPU feature separate from AVX2, and the functions below are compiled for both, so
  // both must be present.
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

// The target attribute lets this one function use AVX2 and FMA while the rest of the file is built
// for the baseline CPU. Calling it without a true HasAvx2 would stop the program with an illegal
// instruction.
__attribute__((target("avx2,fma"))) void Apply4(Function f, const double* in, double* out)
{
  const __m256d v = _mm256_loadu_pd(in);
  _mm256_storeu_pd(out, f == Function::kExp ? velmora::math::Exp(v) : velmora::math::Tanh(v));
}

void Apply2(Function f, const double* in, double* out)
{
  // The unaligned load and store matter: CheckGroup passes plain arrays of double, and x + 2 for
  // the second pair.
  const __m128d v = _mm_loadu_pd(in);
  _mm_storeu_pd(out, f == Function::kExp ? velmora::math::Exp(v) : velmora::math::Tanh(v));
}

double Scalar(Function f, double x)
{
  return f == Function::kExp ? velmora::math::Exp(x) : velmora::math::Tanh(x);
}

// The passes over arrays, on a copy of x[0, n).
void ApplyArrays(Function f, const double* x, int n, double (&scalar)[4], double (&sse2)[4], double (&avx2)[4],
                 bool hasAvx2)
{
  namespace vm = velmora::math;
  // The passes work in place, so each form needs its own copy of the input. The destinations hold
  // four values, so n must not exceed 4. Without AVX2 the third array remains a copy of x and must
  // not be compared as a result.
  std::copy(x, x + n, scalar);
  std::copy(x, x + n, sse2);
  std::copy(x, x + n, avx2);
  if (f == Function::kExp)
  {
    vm::ExpArray(scalar, n);
    vm::ExpArraySse2(sse2, n);
    if (hasAvx2)
      vm::ExpArrayAvx2(avx2, n);
  }
  else
  {
    vm::TanhArray(scalar, n);
    vm::TanhArraySse2(sse2, n);
    if (hasAvx2)
      vm::TanhArrayAvx2(avx2, n);
  }
}

bool InFastRange(Function f, double x)
{
  // A NaN fails these comparisons and so counts as outside the range. Tanh is odd and is tested on
  // |x| alone; exp needs x itself, because its lower and upper limits differ.
  const double a = std::fabs(x);
  if (f == Function::kExp)
    return a > md::kExpTiny && x >= md::kExpFastMin && x <= md::kExpMaxFinite;
  return a >= md::kTanhLinear && a < md::kTanhSaturated;
}

bool FastPathDecides(Function f, double x)
{
  if (f == Function::kExp)
  {
    // The fast path yields two candidates for the rounded result, up and down. If they are equal
    // the rounding is settled; if they differ the rounding test has failed. The argument must
    // already have passed InFastRange.
    const auto r = md::ExpFastPath<double, uint64_t>(x);
    return r.c.up == r.c.down;
  }
  const auto c = md::TanhFastPath<double, uint64_t>(std::fabs(x));
  return c.up == c.down;
}

// Relative error of the fast path's unrounded result, as log2.
class FastPathError
{
public:
  // 256 bits leave the rounding of MPFR's own steps far below the error being measured. The null
  // pointer ends the variable argument list and needs the cast to be passed as a pointer.
  FastPathError() { mpfr_inits2(256, mExact, mApprox, mTmp, static_cast<mpfr_ptr>(nullptr)); }
  ~FastPathError() { mpfr_clears(mExact, mApprox, mTmp, static_cast<mpfr_ptr>(nullptr)); }

  double Log2Error(Function f, double x)
  {
    md::Pair<double> y{};
    long scale = 0;
    if (f == Function::kExp)
    {
      const auto r = md::ExpCore<double, uint64_t>(x);
      y = r.y;
      // The exponent is stored with 2048 added in an unsigned word, so it is converted to a signed
      // type before the bias comes off: 1029 becomes -1019.
      scale = static_cast<long>(r.ePlus2048) - 2048;
      mpfr_set_d(mExact, x, MPFR_RNDN);
      mpfr_exp(mExact, mExact, MPFR_RNDN);
    }
    else
    {
      y = md::TanhCore<double, uint64_t>(std::fabs(x));
      mpfr_set_d(mExact, std::fabs(x), MPFR_RNDN);
      mpfr_tanh(mExact, mExact, MPFR_RNDN);
    }
    // Compared at unit scale: the oracle narrows MPFR's exponent range to
    // binary64's, where the difference of two results near 2^-1000 would
    // underflow.
    mpfr_mul_2si(mExact, mExact, -scale, MPFR_RNDN);
    // The approximation is an unevaluated sum hi + lo. Adding the two in double would round lo
    // away and measure the error of a plain double instead, so they are added in 256 bits.
    mpfr_set_d(mApprox, y.hi, MPFR_RNDN);
    mpfr_add_d(mApprox, mApprox, y.lo, MPFR_RNDN);
    mpfr_sub(mTmp, mApprox, mExact, MPFR_RNDN);
    mpfr_div(mTmp, mTmp, mExact, MPFR_RNDN);
    // An exact result has no logarithm. It returns -1000, the value RunRandom also starts its
    // maxima from, so it never raises a maximum. Otherwise a relative error of 2^-70 comes back as
    // -70.
    if (mpfr_zero_p(mTmp))
      return -1000.0;
    mpfr_abs(mTmp, mTmp, MPFR_RNDN);
    return std::log2(mpfr_get_d(mTmp, MPFR_RNDN));
  }

private:
  mpfr_t mExact, mApprox, mTmp;
};

// Totals for one stratum, added to by all the worker threads. Atomics cannot be copied, so the
// vector of tallies is created at its final size and never grows.
struct Tally
{
  std::atomic<uint64_t> checked{0};
  std::atomic<uint64_t> mismatches{0};
  std::atomic<uint64_t> fast{0};
  std::atomic<uint64_t> fastFailed{0};
};

void ReportMismatch(const char* form, Function f, double x, double got, double want)
{
  // The limit of 20 lines is shared by all threads, forms and both functions. Later mismatches are
  // no longer printed, but the callers still count them.
  static std::atomic<int> shown{0};
  if (shown++ < 20)
    std::printf("MISMATCH %s %s(%a): got %a, want %a\n", form, vt::Name(f), x, got, want);
}

// Checks one group of 4 arguments in every form; returns mismatches.
uint64_t CheckGroup(Function f, const double (&x)[4], vt::MpfrOracle& oracle, bool avx2)
{
  double want[4];
  double lanes2[4];
  // lanes4 is filled only when avx2 is true, so each later read of it is guarded by the same flag.
  double lanes4[4];
  for (int i = 0; i < 4; ++i)
    want[i] = f == Function::kExp ? oracle.Exp(x[i]) : oracle.Tanh(x[i]);
  Apply2(f, x, lanes2);
  Apply2(f, x + 2, lanes2 + 2);
  if (avx2)
    Apply4(f, x, lanes4);
  double arrays[3][4];
  ApplyArrays(f, x, 4, arrays[0], arrays[1], arrays[2], avx2);
  uint64_t bad = 0;
  const char* const arrayNames[3] = {"scalar array", "sse2 array", "avx2 array"};
  // The AVX2 array comes last in both arrays and arrayNames, so shortening the loop to two forms
  // leaves out exactly the one that did not run.
  for (int form = 0; form < (avx2 ? 3 : 2); ++form)
    for (int i = 0; i < 4; ++i)
      if (!vt::SameResult(arrays[form][i], want[i]))
      {
        ReportMismatch(arrayNames[form], f, x[i], arrays[form][i], want[i]);
        ++bad;
      }
  for (int i = 0; i < 4; ++i)
  {
    const double s = Scalar(f, x[i]);
    if (!vt::SameResult(s, want[i]))
    {
      ReportMismatch("scalar", f, x[i], s, want[i]);
      ++bad;
    }
    if (!vt::SameResult(lanes2[i], want[i]))
    {
      ReportMismatch("sse2", f, x[i], lanes2[i], want[i]);
      ++bad;
    }
    if (avx2 && !vt::SameResult(lanes4[i], want[i]))
    {
      ReportMismatch("avx2", f, x[i], lanes4[i], want[i]);
      ++bad;
    }
  }
  // Counts failures per form, not per argument: one group can add up to 24 with AVX2 (six forms of
  // four values) and up to 16 without.
  return bad;
}

uint64_t RunRandom(Function f, uint64_t n, unsigned threads)
{
  const std::vector<vt::Stratum> strata = vt::Strata(f);
  std::vector<Tally> tallies(strata.size());
  // One slot for each pair of thread and stratum, at t * strata.size() + s. No two threads write
  // the same slot, so plain doubles need no lock.
  std::vector<double> worst(threads * strata.size(), -1000.0);
  const bool avx2 = HasAvx2();
  const uint64_t perStratum = n / strata.size();
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      // Built inside the thread, because its constructor sets this thread's MPFR exponent range;
      // the error object declared next computes under that range.
      vt::MpfrOracle oracle;
      FastPathError error;
      for (size_t s = 0; s < strata.size(); ++s)
      {
        // The seed depends only on the thread index, the stratum and the function, so a run with
        // the same N and thread count draws the same arguments again. Another thread count splits
        // the work over other seeds.
        std::mt19937_64 rng(0x9e3779b97f4a7c15ull * (t + 1) + s * 0x632be59bd9b4e019ull + static_cast<uint64_t>(f));
        // Taking differences of rounded-down limits shares out the whole stratum without loss: 10
        // arguments over 3 threads give 3, 3 and 4.
        const uint64_t count = perStratum * (t + 1) / threads - perStratum * t / threads;
        uint64_t bad = 0, fast = 0, fastFailed = 0;
        double worstHere = -1000.0;
        for (uint64_t i = 0; i < count; i += 4)
        {
          double x[4];
          for (double& v : x)
            v = strata[s].draw(rng);
          bad += CheckGroup(f, x, oracle, avx2);
          for (int l = 0; l < 4; ++l)
            if (InFastRange(f, x[l]))
            {
              ++fast;
              fastFailed += FastPathDecides(f, x[l]) ? 0 : 1;
              // The 256-bit comparison is slow, so only the first lane of every 16th group is
              // measured, at most one argument in 64.
              if (((i / 4) & 15) == 0 && l == 0)
                worstHere = std::max(worstHere, error.Log2Error(f, x[l]));
            }
        }
        // The loop draws whole groups of four, so a share that is not a multiple of 4 is rounded
        // up: 3 requested arguments count as 4 checked.
        tallies[s].checked += (count + 3) / 4 * 4;
        tallies[s].mismatches += bad;
        tallies[s].fast += fast;
        tallies[s].fastFailed += fastFailed;
        worst[t * strata.size() + s] = worstHere;
      }
    });
  for (std::thread& th : pool)
    th.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  uint64_t checked = 0, bad = 0;
  std::printf("%s: random arguments (%u threads, %.0f s)\n", vt::Name(f), threads, seconds);
  std::printf("  %-32s %14s %10s %14s %12s\n", "stratum", "checked", "mismatch", "test fails", "worst err");
  for (size_t s = 0; s < strata.size(); ++s)
  {
    double w = -1000.0;
    for (unsigned t = 0; t < threads; ++t)
      w = std::max(w, worst[t * strata.size() + s]);
    const Tally& tl = tallies[s];
    // A stratum may have had no argument in the fast range; the test avoids dividing zero by zero.
    const double share = tl.fast ? static_cast<double>(tl.fastFailed) / static_cast<double>(tl.fast) : 0.0;
    char worstText[32] = "-";
    // A maximum still at -1000 means that no sample was taken or that each sampled result was
    // exact; the column then shows "-".
    if (w > -999.0)
      std::snprintf(worstText, sizeof worstText, "2^%.1f", w);
    std::printf("  %-32s %14" PRIu64 " %10" PRIu64 " %8.2e of %-6.2g %s\n", strata[s].name, tl.checked.load(),
                tl.mismatches.load(), share, static_cast<double>(tl.fast), worstText);
    checked += tl.checked;
    bad += tl.mismatches;
  }
  std::printf("  total %" PRIu64 " checked in every form, %" PRIu64 " mismatches\n", checked, bad);
  return bad;
}

uint64_t RunScans(Function f, int halfWidth, unsigned threads)
{
  uint64_t checked = 0, bad = 0;
  const bool avx2 = HasAvx2();
  for (double b : vt::Boundaries(f))
    for (double centre : {b, -b})
    {
      if (centre == 0.0 && std::signbit(centre))
        continue; // the scan around +0 covers -0's neighbours
      std::atomic<uint64_t> scanBad{0};
      const std::vector<double> xs = vt::Neighbourhood(centre, halfWidth);
      // The work is split by group index, not by value, so a group of four never straddles two
      // threads.
      vt::ParallelFor(xs.size() / 4, [&](size_t begin, size_t end, unsigned) {
        vt::MpfrOracle oracle;
        uint64_t localBad = 0;
        for (size_t g = begin; g < end; ++g)
        {
          const double x[4] = {xs[4 * g], xs[4 * g + 1], xs[4 * g + 2], xs[4 * g + 3]};
          localBad += CheckGroup(f, x, oracle, avx2);
        }
        scanBad += localBad;
      });
      // Only whole groups are counted. With a half width of 2^20 the neighbourhood has 2097153
      // values, of which 2097152 are checked.
      checked += xs.size() / 4 * 4;
      bad += scanBad;
    }
  (void)threads;
  // Each boundary is scanned at both signs except zero, which is scanned once, hence the minus
  // one: 11 boundaries for exp give 21 scans, and 8 for tanh give 15.
  std::printf("%s: scans of 2^%d doubles each side of %zu boundaries: %" PRIu64 " checked, %" PRIu64 " mismatches\n",
              vt::Name(f), static_cast<int>(std::log2(halfWidth)), 2 * vt::Boundaries(f).size() - 1, checked, bad);
  return bad;
}

// Single-thread throughput on the plug-in's ranges (a quick timing, not a
// benchmark): ns per result.
template <class F>
double NsPerCall(const std::vector<double>& xs, F&& f)
{
  // The sums gathered here are tested after the clock stops, so the compiler cannot drop calls
  // whose results would otherwise go unused.
  double sink = 0;
  const int reps = 20;
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < reps; ++r)
    sink += f(xs);
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  if (sink == 12345.678)
    std::printf(" ");
  // Divides by results rather than by calls or vectors, so the figures for all forms compare
  // directly: 65536 inputs times 20 passes are 1310720 results.
  return ns / (static_cast<double>(xs.size()) * reps);
}

__attribute__((target("avx2,fma"))) double Sum4(Function f, const std::vector<double>& xs)
{
  __m256d acc = _mm256_setzero_pd();
  // A remainder of fewer than four values would be left out of the sum; Timing passes 2^16 values,
  // which divides evenly.
  for (size_t i = 0; i + 4 <= xs.size(); i += 4)
  {
    const __m256d v = _mm256_loadu_pd(xs.data() + i);
    acc = _mm256_add_pd(acc, f == Function::kExp ? velmora::math::Exp(v) : velmora::math::Tanh(v));
  }
  double out[4];
  _mm256_storeu_pd(out, acc);
  return out[0] + out[1] + out[2] + out[3];
}

void Timing()
{
  // The fixed seed gives each run the same inputs, and within a range all four columns are timed
  // on the same xs.
  std::mt19937_64 rng(7);
  struct Range
  {
    Function f;
    const char* name;
    double lo, hi;
  };
  const Range ranges[] = {{Function::kExp, "exp [-8, 8]", -8.0, 8.0},
                          {Function::kTanh, "tanh [-0.632, 3]", -0.632, 3.0},
                          {Function::kTanh, "tanh [0.05, 0.25]", 0.05, 0.25}};
  std::printf("timing, ns per result, one thread:  C library   scalar    SSE2 x2    AVX2 x4\n");
  for (const Range& r : ranges)
  {
    std::vector<double> xs(1 << 16);
    for (double& x : xs)
      x = vt::Uniform(rng, r.lo, r.hi);
    const Function f = r.f;
    const double libc = NsPerCall(xs, [&](const std::vector<double>& v) {
      double s = 0;
      for (double x : v)
        s += f == Function::kExp ? std::exp(x) : std::tanh(x);
      return s;
    });
    const double scalar = NsPerCall(xs, [&](const std::vector<double>& v) {
      double s = 0;
      for (double x : v)
        s += Scalar(f, x);
      return s;
    });
    const double sse2 = NsPerCall(xs, [&](const std::vector<double>& v) {
      __m128d acc = _mm_setzero_pd();
      for (size_t i = 0; i + 2 <= v.size(); i += 2)
      {
        const __m128d x = _mm_loadu_pd(v.data() + i);
        acc = _mm_add_pd(acc, f == Function::kExp ? velmora::math::Exp(x) : velmora::math::Tanh(x));
      }
      double out[2];
      _mm_storeu_pd(out, acc);
      return out[0] + out[1];
    });
    // Sum4 is reached only with AVX2 present; otherwise the column prints as nan.
    const double avx2 = HasAvx2() ? NsPerCall(xs, [&](const std::vector<double>& v) { return Sum4(f, v); }) : NAN;
    std::printf("  %-32s %8.2f %9.2f %10.2f %10.2f\n", r.name, libc, scalar, sse2, avx2);
  }
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 2)
  {
    std::fprintf(stderr, "usage: velmora-mathcheck N [threads] [scan-half-width]\n");
    return 2;
  }
  // Text that is not a number converts to 0 and is refused below. N is divided among the strata:
  // 1000 gives 125 for each of exp's eight and 166 for each of tanh's six.
  const uint64_t n = std::strtoull(argv[1], nullptr, 10);
  const unsigned threads =
    argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : std::max(1u, std::thread::hardware_concurrency());
  const int halfWidth = argc > 3 ? std::atoi(argv[3]) : 1 << 20;
  if (n == 0 || threads == 0 || halfWidth <= 0)
  {
    std::fprintf(stderr, "velmora-mathcheck: N, threads and scan half-width must be positive\n");
    // Status 2 marks bad usage and stays distinct from 1, which reports differing results.
    return 2;
  }
  std::printf("velmora-mathcheck: %" PRIu64 " random arguments per function, AVX2 %s\n", n,
              HasAvx2() ? "checked" : "not available (skipped)");
  uint64_t bad = 0;
  for (Function f : {Function::kExp, Function::kTanh})
  {
    bad += RunRandom(f, n, threads);
    bad += RunScans(f, halfWidth, threads);
  }
  Timing();
  std::printf("%s\n", bad == 0 ? "no result differs from MPFR" : "RESULTS DIFFER FROM MPFR");
  // The count is reduced to 0 or 1 because exit statuses are commonly cut to 8 bits, where 256
  // mismatches would read as success.
  return bad == 0 ? 0 : 1;
}
