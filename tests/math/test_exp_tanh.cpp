// Exp and Tanh against MPFR, bit for bit: the published hard cases (both
// signs, in every lane of the vector forms), the thresholds, stratified
// random arguments, scans around the branch boundaries, the accurate step on
// its own, and the flush-to-zero / denormals-are-zero modes.

#include <gtest/gtest.h>
#include <immintrin.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "dsp/math/AccurateStep.h"
#include "dsp/math/VelmoraMath.h"
#include "tests/math/MathTestSupport.h"
#include "tests/math/MpfrOracle.h"

namespace {

using velmora::math::testing::Function;
using velmora::math::testing::MpfrOracle;
namespace vt = velmora::math::testing;

// Tests exp and tanh by building a vector of inputs, computing a matching vector of expected
// results and letting checkers compare the two index by index. Most tests take the expected values
// from MPFR through References; the flush-to-zero test and the array tests take them from the
// scalar form instead. The checkers split the inputs among threads and gather differences in one
// Mismatches object, which is read after the threads are joined. Comparison is by bit pattern,
// with any NaN matching any other. Four-lane forms run only where HasAvx2 is true.
double Scalar(Function f, double x)
{
  return f == Function::kExp ? velmora::math::Exp(x) : velmora::math::Tanh(x);
}

// Reads and writes two values only; the callers' arrays have room for four, and entries 2 and 3 of
// out stay untouched.
void ApplyLanes2(Function f, const double* in, double* out)
{
  const __m128d v = _mm_loadu_pd(in);
  _mm_storeu_pd(out, f == Function::kExp ? velmora::math::Exp(v) : velmora::math::Tanh(v));
}

// Compiled for AVX2 and FMA regardless of the flags for the rest of the file, so every caller must
// first check HasAvx2, or skip the test as the AVX2 hard-case test does.
__attribute__((target("avx2,fma"))) void ApplyLanes4(Function f, const double* in, double* out)
{
  const __m256d v = _mm256_loadu_pd(in);
  _mm256_storeu_pd(out, f == Function::kExp ? velmora::math::Exp(v) : velmora::math::Tanh(v));
}

bool HasAvx2()
{
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

// One of the passes over arrays: its width and function, with or without the
// subtracted constant.
struct ArrayForm
{
  const char* name;
  int lanes;
  void (*plain[2])(double*, int);         // exp, tanh
  // The third argument is subtracted from each value before the function is applied, so the pass
  // is expected to leave f(v[i] - minus) in v[i].
  void (*minus[2])(double*, int, double); // exp, tanh
};

// Each row names the same functions twice. They are overloaded, and the type of the member being
// filled selects the version with or without the subtracted constant.
const ArrayForm kArrayForms[] = {
  {"scalar array",
   1,
   {velmora::math::ExpArray, velmora::math::TanhArray},
   {velmora::math::ExpArray, velmora::math::TanhArray}},
  {"sse2 array",
   2,
   {velmora::math::ExpArraySse2, velmora::math::TanhArraySse2},
   {velmora::math::ExpArraySse2, velmora::math::TanhArraySse2}},
  {"avx2 array",
   4,
   {velmora::math::ExpArrayAvx2, velmora::math::TanhArrayAvx2},
   {velmora::math::ExpArrayAvx2, velmora::math::TanhArrayAvx2}},
};

bool Available(const ArrayForm& form)
{
  // Four lanes stand for AVX2 here; the one- and two-lane forms run without a CPU check.
  return form.lanes != 4 || HasAvx2();
}

// Runs the pass in place on v[0, n): minus == nullptr for the plain pass.
void RunArrayForm(const ArrayForm& form, Function f, double* v, int n, const double* minus)
{
  // The index follows the order of the function pointers in ArrayForm: exp first, tanh second.
  const int i = f == Function::kExp ? 0 : 1;
  if (minus == nullptr)
    form.plain[i](v, n);
  else
    form.minus[i](v, n, *minus);
}

// Collects mismatches from many threads; reports the first few in full.
class Mismatches
{
public:
  void Add(const char* what, Function f, double x, double got, double want)
  {
    // Guards the count and the text together, since several workers may report at once. Only the
    // first ten mismatches are written out, so a broad failure keeps the message short while the
    // count goes on.
    std::lock_guard<std::mutex> lock(mMutex);
    if (mCount++ < 10)
    {
      char line[160];
      std::snprintf(line, sizeof line, "%s %s(%a): got %a, want %a\n", what, vt::Name(f), x, got, want);
      mText += line;
    }
  }
  // Count and Text take no lock, so they may be called only once the workers that call Add have
  // been joined.
  size_t Count() const { return mCount; }
  const std::string& Text() const { return mText; }

private:
  std::mutex mMutex;
  size_t mCount = 0;
  std::string mText;
};

// Prints the collected lines when the count is not zero. As it ends in a stream expression, a
// caller can append more text with <<.
#define EXPECT_NO_MISMATCHES(m) EXPECT_EQ((m).Count(), 0u) << (m).Text()

std::vector<double> References(Function f, const std::vector<double>& xs)
{
  // Sized before the threads start, so each worker writes only its own range of elements and needs
  // no lock.
  std::vector<double> want(xs.size());
  vt::ParallelFor(xs.size(), [&](size_t begin, size_t end, unsigned) {
    // One oracle per worker, created on the thread that uses it, because it sets that thread's
    // MPFR exponent range.
    MpfrOracle oracle;
    for (size_t i = begin; i < end; ++i)
      want[i] = f == Function::kExp ? oracle.Exp(xs[i]) : oracle.Tanh(xs[i]);
  });
  return want;
}

void CheckScalar(Function f, const std::vector<double>& xs, const std::vector<double>& want, Mismatches& m)
{
  vt::ParallelFor(xs.size(), [&](size_t begin, size_t end, unsigned) {
    for (size_t i = begin; i < end; ++i)
    {
      const double got = Scalar(f, xs[i]);
      if (!vt::SameResult(got, want[i]))
        m.Add("scalar", f, xs[i], got, want[i]);
    }
  });
}

// The lane form over every window of `lanes` consecutive inputs (wrapping
// round), so that each input is seen in each lane position next to varied
// neighbours.
void CheckLanes(Function f, int lanes, const std::vector<double>& xs, const std::vector<double>& want, Mismatches& m)
{
  const size_t n = xs.size();
  vt::ParallelFor(n, [&](size_t begin, size_t end, unsigned) {
    double in[4];
    double out[4];
    for (size_t i = begin; i < end; ++i)
    {
      // The index wraps at the end: with 5 inputs and 4 lanes, the window at 3 holds inputs 3, 4,
      // 0 and 1. There are as many windows as inputs, so each input passes through each lane once.
      for (int l = 0; l < lanes; ++l)
        in[l] = xs[(i + static_cast<size_t>(l)) % n];
      if (lanes == 2)
        ApplyLanes2(f, in, out);
      else
        ApplyLanes4(f, in, out);
      for (int l = 0; l < lanes; ++l)
      {
        // The expected value is found by the same wrapped index that filled the lane; using i + l
        // directly would run past the end in the last windows.
        const size_t k = (i + static_cast<size_t>(l)) % n;
        if (!vt::SameResult(out[l], want[k]))
          m.Add(lanes == 2 ? "sse2" : "avx2", f, in[l], out[l], want[k]);
      }
    }
  });
}

bool InAccurateDomain(Function f, double x)
{
  // Outside these limits the accurate step is not called at all. The lower limit for exp is one
  // double below the last argument with a nonzero result, so rounding to zero is covered too. A
  // NaN fails the comparisons and is left out.
  if (f == Function::kExp)
    return std::fabs(x) > 0x1p-54 && x >= -0x1.74910d52d3052p+9 && x <= 0x1.62e42fefa39efp+9;
  // Both tanh thresholds are included: the first argument whose result differs from itself and the
  // first whose result is 1.
  return std::fabs(x) >= 0x1.d12ed0af1a28p-27 && std::fabs(x) <= 0x1.30fc1931f09cap+4;
}

// The accurate step alone (tanh's takes |x|; the sign is restored here).
void CheckAccurateStep(Function f, const std::vector<double>& xs, const std::vector<double>& want, Mismatches& m)
{
  vt::ParallelFor(xs.size(), [&](size_t begin, size_t end, unsigned) {
    for (size_t i = begin; i < end; ++i)
    {
      const double x = xs[i];
      if (!InAccurateDomain(f, x))
        continue;
      // Tanh is odd, so giving the result for |x| the sign of x yields the full answer; want was
      // computed for the signed x.
      const double got = f == Function::kExp ? velmora::math::detail::ExpAccurate(x)
                                             : std::copysign(velmora::math::detail::TanhAccurate(std::fabs(x)), x);
      if (!vt::SameResult(got, want[i]))
        m.Add("accurate", f, x, got, want[i]);
    }
  });
}

std::vector<double> HardCases(Function f)
{
  // The file is exp.txt or tanh.txt in a directory set by the build. A missing file throws, so the
  // test fails instead of passing with no inputs.
  return vt::BothSigns(vt::ReadHardCases(std::string(VELMORA_HARD_CASES_DIR) + "/" + vt::Name(f) + ".txt"));
}

std::vector<double> StratifiedInputs(Function f, size_t perStratum)
{
  std::vector<double> xs;
  // A fixed seed per function makes a failure repeatable. One generator runs through the strata in
  // turn, so changing perStratum or the order of the strata also changes what the later ones draw.
  std::mt19937_64 rng(f == Function::kExp ? 0x5eed0e : 0x5eed07);
  for (const vt::Stratum& s : vt::Strata(f))
    for (size_t i = 0; i < perStratum; ++i)
      xs.push_back(s.draw(rng));
  return xs;
}

std::vector<double> BoundaryScans(Function f, int count)
{
  std::vector<double> xs;
  for (double b : vt::Boundaries(f))
    for (double x : {b, -b})
    {
      const std::vector<double> n = vt::Neighbourhood(x, count);
      xs.insert(xs.end(), n.begin(), n.end());
    }
  return xs;
}

// Parameterised by the function, so each TEST_P below runs once for exp and once for tanh.
class MathAgainstMpfr : public ::testing::TestWithParam<Function>
{};

TEST_P(MathAgainstMpfr, HardCasesScalarAndAccurateStep)
{
  const Function f = GetParam();
  const std::vector<double> xs = HardCases(f);
  // A truncated or emptied file would otherwise pass easily. The count is taken after both signs
  // are added, so the file must hold more than 30000 cases.
  ASSERT_GT(xs.size(), 60000u);
  const std::vector<double> want = References(f, xs);
  Mismatches m;
  CheckScalar(f, xs, want, m);
  CheckAccurateStep(f, xs, want, m);
  EXPECT_NO_MISMATCHES(m);
}

TEST_P(MathAgainstMpfr, HardCasesInEveryLaneSse2)
{
  const Function f = GetParam();
  const std::vector<double> xs = HardCases(f);
  const std::vector<double> want = References(f, xs);
  Mismatches m;
  CheckLanes(f, 2, xs, want, m);
  EXPECT_NO_MISMATCHES(m);
}

TEST_P(MathAgainstMpfr, HardCasesInEveryLaneAvx2)
{
  // The four-lane hard cases have a test of their own so that a CPU without AVX2 shows up as a
  // skip in the report; the mixed tests below just leave that form out.
  if (!HasAvx2())
    GTEST_SKIP() << "this CPU lacks AVX2 or FMA: the four-lane forms cannot run";
  const Function f = GetParam();
  const std::vector<double> xs = HardCases(f);
  const std::vector<double> want = References(f, xs);
  Mismatches m;
  CheckLanes(f, 4, xs, want, m);
  EXPECT_NO_MISMATCHES(m);
}

TEST_P(MathAgainstMpfr, StratifiedRandomInputsInEveryForm)
{
  const Function f = GetParam();
  // This many from each stratum: 3.2 million inputs for exp with its eight strata and 2.4 million
  // for tanh with six.
  const std::vector<double> xs = StratifiedInputs(f, 400000);
  const std::vector<double> want = References(f, xs);
  Mismatches m;
  CheckScalar(f, xs, want, m);
  CheckLanes(f, 2, xs, want, m);
  if (HasAvx2())
    CheckLanes(f, 4, xs, want, m);
  EXPECT_NO_MISMATCHES(m);
}

TEST_P(MathAgainstMpfr, ScansAroundBranchBoundariesAndThresholds)
{
  const Function f = GetParam();
  // 4096 doubles on each side and the centre make 8193 per scan; with 22 scans exp gets 180246
  // inputs.
  const std::vector<double> xs = BoundaryScans(f, 4096);
  const std::vector<double> want = References(f, xs);
  Mismatches m;
  CheckScalar(f, xs, want, m);
  CheckLanes(f, 2, xs, want, m);
  if (HasAvx2())
    CheckLanes(f, 4, xs, want, m);
  EXPECT_NO_MISMATCHES(m);
}

TEST_P(MathAgainstMpfr, AccurateStepAloneOnRandomInputs)
{
  const Function f = GetParam();
  // The strata also draw values outside the domain of the accurate step, such as NaNs and huge
  // arguments; CheckAccurateStep passes over them, so fewer than the full number are compared.
  const std::vector<double> xs = StratifiedInputs(f, 30000);
  const std::vector<double> want = References(f, xs);
  Mismatches m;
  CheckAccurateStep(f, xs, want, m);
  EXPECT_NO_MISMATCHES(m);
}

// Flush-to-zero and denormals-are-zero set on the calling thread change no
// result, subnormal arguments and results included (the passes over arrays
// without a subtraction too).
TEST_P(MathAgainstMpfr, FlushToZeroAndDenormalsAreZeroChangeNothing)
{
  const Function f = GetParam();
  std::vector<double> xs = StratifiedInputs(f, 20000);
  const std::vector<double> hard = HardCases(f);
  xs.insert(xs.end(), hard.begin(), hard.end());
  const std::vector<double> scans = BoundaryScans(f, 256);
  xs.insert(xs.end(), scans.begin(), scans.end());
  for (double d : {0x1p-1074, 0x1.8p-1060, 0x1.fffffffffffffp-1023})
    for (double x : {d, -d})
      xs.push_back(x);

  // The expected values come from the scalar form on the calling thread, before any worker
  // switches modes. The test shows that the modes make no difference; agreement with MPFR is left
  // to the other tests.
  std::vector<double> plain(xs.size());
  for (size_t i = 0; i < xs.size(); ++i)
    plain[i] = Scalar(f, xs[i]);

  Mismatches m;
  vt::ParallelFor(xs.size(), [&](size_t begin, size_t end, unsigned) {
    // The control register belongs to the thread, so each worker sets its own and the main thread
    // keeps its mode.
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(saved | 0x8040); // FTZ | DAZ
    double in[4];
    double out[4];
    for (size_t i = begin; i < end; ++i)
    {
      const double got = Scalar(f, xs[i]);
      // All lanes hold the same input, so looking at the last one is enough here; lane positions
      // are covered by CheckLanes.
      in[0] = in[1] = in[2] = in[3] = xs[i];
      ApplyLanes2(f, in, out);
      const double got2 = out[1];
      // Without AVX2 the scalar result fills this place, so the loop below can always compare
      // three values.
      double got4 = got;
      if (HasAvx2())
      {
        ApplyLanes4(f, in, out);
        got4 = out[3];
      }
      // Comparing bits matters here: with denormals-are-zero set, an ordinary == would take a
      // subnormal and zero for equal and hide a flushed result.
      for (double g : {got, got2, got4})
        if (!vt::SameResult(g, plain[i]))
          m.Add("ftz/daz", f, xs[i], g, plain[i]);
    }
    // The plain passes over arrays, on this thread's share as one array.
    std::vector<double> v;
    for (const ArrayForm& form : kArrayForms)
    {
      if (!Available(form))
        continue;
      // The pass overwrites v, so each form starts from a fresh copy of the inputs; v[i - begin]
      // then belongs to xs[i].
      v.assign(xs.begin() + static_cast<std::ptrdiff_t>(begin), xs.begin() + static_cast<std::ptrdiff_t>(end));
      RunArrayForm(form, f, v.data(), static_cast<int>(v.size()), nullptr);
      for (size_t i = begin; i < end; ++i)
        if (!vt::SameResult(v[i - begin], plain[i]))
          m.Add(form.name, f, xs[i], v[i - begin], plain[i]);
    }
    // Restored only after the array passes, so that they too run with both modes set.
    _mm_setcsr(saved);
  });
  EXPECT_NO_MISMATCHES(m);
}

// The passes over arrays against the scalar form, value by value: the hard
// cases, random arguments, scans and special values, cut into arrays of many
// lengths (odd ones, a chunk and a value either side of one, several chunks)
// and started at four offsets, so that every input is seen in every lane and
// in the scalar tail.
TEST_P(MathAgainstMpfr, ArrayPassesMatchTheScalarFormInEveryLaneAndLength)
{
  const Function f = GetParam();
  std::vector<double> xs = HardCases(f);
  const std::vector<double> random = StratifiedInputs(f, 5000);
  xs.insert(xs.end(), random.begin(), random.end());
  const std::vector<double> scans = BoundaryScans(f, 64);
  xs.insert(xs.end(), scans.begin(), scans.end());
  for (double d : {0.0, 0x1p-1074, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                   1.0, 0x1.8p-1060})
    for (double x : {d, -d})
      xs.push_back(x);
  constexpr int kLengths[] = {1, 2, 3, 4, 5, 7, 8, 0, 63, 64, 65, 129, 300, 11};
  const double one = 1.0;
  const double half = -0.5;
  // Three rounds: a null pointer chooses the pass without a subtraction, then 1.0 and -0.5 are
  // subtracted.
  for (const double* minus : {static_cast<const double*>(nullptr), &one, &half})
  {
    std::vector<double> want(xs.size());
    // The subtraction is done in double, with its rounding, before the function is applied; a pass
    // must reproduce that same rounded argument to match bit for bit.
    for (size_t i = 0; i < xs.size(); ++i)
      want[i] = Scalar(f, minus == nullptr ? xs[i] : xs[i] - *minus);
    for (const ArrayForm& form : kArrayForms)
    {
      if (!Available(form))
        continue;
      Mismatches m;
      vt::ParallelFor(xs.size(), [&](size_t begin, size_t end, unsigned) {
        std::vector<double> v;
        for (size_t offset = 0; offset < 4; ++offset)
        {
          size_t at = begin;
          size_t piece = offset; // the first array is `offset` values long
          // turn is raised before it picks the next length, so the table is entered at its second
          // value: offset 1 gives arrays of 1, 2, 3, 4, 5 and so on, starting 0, 1, 3, 6 and 10
          // values in. A zero length tests an empty pass and cannot stall the loop, as the next
          // turn picks another length.
          for (size_t turn = 0; at < end; ++turn, piece = static_cast<size_t>(kLengths[turn % std::size(kLengths)]))
          {
            // The last piece is cut to what is left of this worker's share, so no array reads into
            // the next worker's inputs.
            const size_t n = std::min(piece, end - at);
            v.assign(xs.begin() + static_cast<std::ptrdiff_t>(at), xs.begin() + static_cast<std::ptrdiff_t>(at + n));
            RunArrayForm(form, f, v.data(), static_cast<int>(n), minus);
            for (size_t i = 0; i < n; ++i)
              if (!vt::SameResult(v[i], want[at + i]))
                m.Add(form.name, f, xs[at + i], v[i], want[at + i]);
            at += n;
          }
        }
      });
      EXPECT_NO_MISMATCHES(m) << (minus == nullptr ? "without minus" : "minus ") << (minus ? *minus : 0.0);
    }
  }
}

// A pass changes nothing outside v[0, n).
TEST(MathArrayPasses, WriteOnlyTheirArray)
{
  for (const ArrayForm& form : kArrayForms)
  {
    if (!Available(form))
      continue;
    for (Function f : {Function::kExp, Function::kTanh})
      for (int n : {0, 1, 3, 6, 67})
      {
        // One extra value at each end holds 7.0 as a guard, while the pass gets the n values
        // between them. With n = 0 only the guards remain, so an empty pass must write nothing.
        std::vector<double> v(static_cast<size_t>(n) + 2, 0.25);
        v.front() = v.back() = 7.0;
        RunArrayForm(form, f, v.data() + 1, n, nullptr);
        EXPECT_EQ(v.front(), 7.0) << form.name << " n=" << n;
        EXPECT_EQ(v.back(), 7.0) << form.name << " n=" << n;
        // Also confirms that the pass did its work on all n values, so one that wrote nothing at
        // all would fail for any n above 0.
        for (int i = 1; i <= n; ++i)
          EXPECT_EQ(vt::Bits(v[static_cast<size_t>(i)]), vt::Bits(Scalar(f, 0.25))) << form.name << " n=" << n;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(ExpAndTanh, MathAgainstMpfr, ::testing::Values(Function::kExp, Function::kTanh),
                         [](const ::testing::TestParamInfo<Function>& info) {
                           // Gives the test instances readable names ending in Exp or Tanh instead
                           // of an index.
                           return std::string(info.param == Function::kExp ? "Exp" : "Tanh");
                         });

struct ExactCase
{
  Function f;
  double x;
  double want;
};

// The published thresholds and the special values, with their results.
TEST(MathExactResults, ThresholdsAndSpecialValues)
{
  constexpr double inf = std::numeric_limits<double>::infinity();
  // The largest double below 1, expected just short of the points where exp and tanh begin to
  // round to 1.
  constexpr double below1 = 0x1.fffffffffffffp-1;
  // Several entries are neighbouring doubles on either side of a threshold: exp of
  // 0x1.62e42fefa39efp+9 is still finite, and the next double up gives infinity. A threshold off
  // by one place would fail one of the pair.
  const ExactCase cases[] = {
    {Function::kExp, 0x1.62e42fefa39efp+9, 0x1.fffffffffff2ap+1023},
    {Function::kExp, 0x1.62e42fefa39fp+9, inf},
    {Function::kExp, -0x1.74910d52d3051p+9, 0x1p-1074},
    {Function::kExp, -0x1.74910d52d3052p+9, 0.0},
    {Function::kExp, 0x1p-54, 1.0},
    {Function::kExp, -0x1p-54, 1.0},
    {Function::kExp, -0x1.0000000000001p-54, below1},
    {Function::kExp, 0.0, 1.0},
    {Function::kExp, -0.0, 1.0},
    {Function::kExp, 0x1p-1074, 1.0},
    {Function::kExp, inf, inf},
    {Function::kExp, -inf, 0.0},
    {Function::kTanh, 0x1.d12ed0af1a27fp-27, 0x1.d12ed0af1a27fp-27},
    {Function::kTanh, 0x1.d12ed0af1a28p-27, 0x1.d12ed0af1a27fp-27},
    {Function::kTanh, 0x1.30fc1931f09c9p+4, below1},
    {Function::kTanh, 0x1.30fc1931f09cap+4, 1.0},
    {Function::kTanh, -0x1.30fc1931f09cap+4, -1.0},
    {Function::kTanh, 0.0, 0.0},
    {Function::kTanh, -0.0, -0.0},
    {Function::kTanh, -0x1p-1074, -0x1p-1074},
    {Function::kTanh, inf, 1.0},
    {Function::kTanh, -inf, -1.0},
  };
  MpfrOracle oracle;
  for (const ExactCase& c : cases)
  {
    SCOPED_TRACE(std::string(vt::Name(c.f)) + "(" + std::to_string(c.x) + ")");
    const double mpfr = c.f == Function::kExp ? oracle.Exp(c.x) : oracle.Tanh(c.x);
    // Checks the table itself against MPFR first, so a mistyped entry is told apart from a wrong
    // result. Comparing bits also separates -0.0 from 0.0, which == would not.
    EXPECT_EQ(vt::Bits(mpfr), vt::Bits(c.want)) << "table entry disagrees with MPFR";
    EXPECT_EQ(vt::Bits(Scalar(c.f, c.x)), vt::Bits(c.want));
    // The input fills all lanes, and one lane of each vector form is checked: the first for SSE2
    // and the third for AVX2.
    double in[4] = {c.x, c.x, c.x, c.x};
    double out[4];
    ApplyLanes2(c.f, in, out);
    EXPECT_EQ(vt::Bits(out[0]), vt::Bits(c.want));
    if (HasAvx2())
    {
      ApplyLanes4(c.f, in, out);
      EXPECT_EQ(vt::Bits(out[2]), vt::Bits(c.want));
    }
  }
  for (double nan : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::signaling_NaN()})
  {
    // Only NaN-ness is required; sign and payload are not compared, in line with SameResult.
    EXPECT_TRUE(std::isnan(velmora::math::Exp(nan)));
    EXPECT_TRUE(std::isnan(velmora::math::Tanh(nan)));
  }
}

} // namespace
