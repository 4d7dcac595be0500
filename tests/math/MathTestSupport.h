// Inputs for checking Exp and Tanh against MPFR: the published hard cases,
// stratified random arguments, and the branch boundaries and thresholds
// around which consecutive doubles are scanned. Shared by the tests and by
// velmora-mathcheck.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace velmora::math::testing {

enum class Function
{
  kExp,
  kTanh
};

inline const char* Name(Function f)
{
  return f == Function::kExp ? "exp" : "tanh";
}

inline uint64_t Bits(double d)
{
  return std::bit_cast<uint64_t>(d);
}

// Same bits, or both NaN.
inline bool SameResult(double a, double b)
{
  return Bits(a) == Bits(b) || (std::isnan(a) && std::isnan(b));
}

// Reads one hard-case file: hexadecimal floats, '#' comments, and the
// special values written +snan, -nan, +inf, -0. Throws if it is missing.
inline std::vector<double> ReadHardCases(const std::string& path)
{
  std::ifstream in(path);
  if (!in)
    throw std::runtime_error("cannot open hard-case file " + path);
  std::vector<double> xs;
  std::string line;
  while (std::getline(in, line))
  {
    if (line.empty() || line[0] == '#')
      continue;
    const bool negative = line[0] == '-';
    if (line.find("snan") != std::string::npos)
      xs.push_back(std::copysign(std::numeric_limits<double>::signaling_NaN(), negative ? -1.0 : 1.0));
    else if (line.find("nan") != std::string::npos)
      xs.push_back(std::copysign(std::numeric_limits<double>::quiet_NaN(), negative ? -1.0 : 1.0));
    else
      xs.push_back(std::strtod(line.c_str(), nullptr));
  }
  return xs;
}

// Each input and its negative.
inline std::vector<double> BothSigns(const std::vector<double>& xs)
{
  std::vector<double> out;
  out.reserve(2 * xs.size());
  for (double x : xs)
  {
    out.push_back(x);
    out.push_back(-x);
  }
  return out;
}

// A family of random arguments.
struct Stratum
{
  const char* name;
  std::function<double(std::mt19937_64&)> draw;
};

inline double Uniform(std::mt19937_64& rng, double lo, double hi)
{
  return std::uniform_real_distribution<double>(lo, hi)(rng);
}

// Uniform over the binades: random sign, biased exponent and significand
// (exponent 0 gives the subnormals; 2047, infinities and NaNs, is left out).
inline double AnyBinade(std::mt19937_64& rng)
{
  const uint64_t r = rng();
  const uint64_t exponent = (r >> 12) % 2047;
  return std::bit_cast<double>((r & (uint64_t{1} << 63)) | (exponent << 52) | (rng() & ((uint64_t{1} << 52) - 1)));
}

// Binades where the function is neither constant nor the identity.
inline double ActiveBinade(std::mt19937_64& rng, int lowest, int highest)
{
  const int e = lowest + static_cast<int>(rng() % static_cast<uint64_t>(highest - lowest + 1));
  const double m = 1.0 + std::ldexp(static_cast<double>(rng() >> 12), -52);
  return (rng() & 1) ? -std::ldexp(m, e) : std::ldexp(m, e);
}

inline std::vector<Stratum> Strata(Function f)
{
  if (f == Function::kExp)
    return {
      {"signal [-8, 8]", [](std::mt19937_64& g) { return Uniform(g, -8.0, 8.0); }},
      {"mapping [-12, 12]", [](std::mt19937_64& g) { return Uniform(g, -12.0, 12.0); }},
      {"whole range [-746, 710]", [](std::mt19937_64& g) { return Uniform(g, -746.0, 710.0); }},
      {"subnormal results [-746, -708]", [](std::mt19937_64& g) { return Uniform(g, -746.0, -708.0); }},
      {"near overflow [700, 710]", [](std::mt19937_64& g) { return Uniform(g, 700.0, 710.0); }},
      {"binades 2^-60..2^9", [](std::mt19937_64& g) { return ActiveBinade(g, -60, 9); }},
      {"every binade", AnyBinade},
      {"bit patterns", [](std::mt19937_64& g) { return std::bit_cast<double>(g()); }},
    };
  return {
    {"saturator [-0.632, 3]", [](std::mt19937_64& g) { return Uniform(g, -0.632, 3.0); }},
    {"saturator core [0.05, 0.25]", [](std::mt19937_64& g) { return Uniform(g, 0.05, 0.25); }},
    {"[-20, 20]", [](std::mt19937_64& g) { return Uniform(g, -20.0, 20.0); }},
    {"binades 2^-28..2^4", [](std::mt19937_64& g) { return ActiveBinade(g, -28, 4); }},
    {"every binade", AnyBinade},
    {"bit patterns", [](std::mt19937_64& g) { return std::bit_cast<double>(g()); }},
  };
}

// Arguments where the code changes branch, and the thresholds of the results
// (each also with its negative where that is a different case).
inline std::vector<double> Boundaries(Function f)
{
  if (f == Function::kExp)
    return {0.0,
            0x1p-54,
            -0x1p-54,
            0x1p-30,
            -0x1p-30,
            0x1.62e42fefa39efp-11, // ln2/1024: the reduction's first nonzero k
            -0x1.62e42fefa39efp-11,
            -706.0,
            -0x1.6232bdd7abcd2p+9, // results become subnormal
            -0x1.74910d52d3051p+9, // last result 2^-1074
            0x1.62e42fefa39efp+9}; // last finite result
  return {0.0,
          0x1.d12ed0af1a28p-27,  // tanh(x) rounds to x below
          0x1p-7,                // the series gives way to the quotient
          0x1.62e42fefa39efp-12, // ln2/2048: the reduction's first nonzero k
          0.05,                  // the quotient's margin narrows
          0x1.62e42fefa39efp-2,  // ln2/2: the first nonzero exponent
          0.25,                  // and once more
          0x1.30fc1931f09cap+4}; // tanh(x) rounds to 1 from here
}

// The `count` doubles each side of x (x included).
inline std::vector<double> Neighbourhood(double x, int count)
{
  std::vector<double> out;
  out.reserve(2 * static_cast<size_t>(count) + 1);
  double lo = x;
  for (int i = 0; i < count; ++i)
    lo = std::nextafter(lo, -INFINITY);
  for (int i = 0; i <= 2 * count; ++i, lo = std::nextafter(lo, INFINITY))
    out.push_back(lo);
  return out;
}

// Runs body(begin, end, threadIndex) over [0, n) split among the hardware threads.
inline void ParallelFor(size_t n, const std::function<void(size_t, size_t, unsigned)>& body)
{
  const unsigned threads = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&, t] { body(n * t / threads, n * (t + 1) / threads, t); });
  for (std::thread& th : pool)
    th.join();
}

} // namespace velmora::math::testing
