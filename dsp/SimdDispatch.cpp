#include "dsp/SimdDispatch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dsp/HalfBandBlocks.h"
#include "dsp/HalfBandBlocksAvx2.h"

namespace velmora::dsp {
namespace {

constexpr HalfBandKernels kSse2Kernels{&DecimatorOutputs, &ResamplerOutputs};
constexpr HalfBandKernels kAvx2Kernels{&DecimatorOutputsAvx2, &ResamplerOutputsAvx2};

// Until the choice below has run the baseline serves, so a call made
// earlier in the loading of the library is still valid.
constinit SimdPath gPath = SimdPath::kSse2;
constinit const HalfBandKernels* gKernels = &kSse2Kernels;

// Runs once while the library loads, before any audio thread exists.
[[maybe_unused]] const bool gChosen = [] {
  std::string message;
  gPath = ChooseSimdPath(std::getenv("VELMORA_SIMD"), CpuRunsAvx2Path(), message);
  gKernels = gPath == SimdPath::kAvx2 ? &kAvx2Kernels : &kSse2Kernels;
  if (!message.empty())
    std::fprintf(stderr, "Velmora: %s\n", message.c_str());
  return true;
}();

} // namespace

bool CpuRunsAvx2Path()
{
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

const char* SimdPathName(SimdPath path)
{
  return path == SimdPath::kAvx2 ? "avx2" : "sse2";
}

SimdPath ChooseSimdPath(const char* setting, bool cpuRunsAvx2, std::string& message)
{
  message.clear();
  const SimdPath widest = cpuRunsAvx2 ? SimdPath::kAvx2 : SimdPath::kSse2;
  if (setting == nullptr || *setting == '\0' || std::strcmp(setting, "auto") == 0)
    return widest;
  if (std::strcmp(setting, "sse2") == 0)
    return SimdPath::kSse2;
  if (std::strcmp(setting, "avx2") == 0)
  {
    if (cpuRunsAvx2)
      return SimdPath::kAvx2;
    message = std::string("VELMORA_SIMD=avx2 but this CPU lacks AVX2 or FMA; using ") + SimdPathName(widest);
    return widest;
  }
  message =
    std::string("VELMORA_SIMD=") + setting + " names no path (sse2, avx2 or auto); using " + SimdPathName(widest);
  return widest;
}

SimdPath ActiveSimdPath()
{
  return gPath;
}

const HalfBandKernels& ActiveHalfBandKernels()
{
  return *gKernels;
}

} // namespace velmora::dsp
