#pragma once
// Which instruction set the signal path's batched filter sums and saturator
// passes run on. The
// choice is made once, when the library is loaded, from the CPU and from the
// environment variable VELMORA_SIMD (sse2, avx2 or auto); the audio thread
// only reads it. Every path gives the same bits: they differ in how many
// sums one instruction carries, never in the order a sum is accumulated,
// and none of them fuses a multiply with an add.

#include <string>

#include "dsp/Lanes.h"

namespace velmora::dsp {

enum class SimdPath
{
  kSse2, // the x86-64 baseline: one call's two channels per register
  kAvx2  // two calls' two channels per register; needs AVX2 and FMA (the
         // four-lane exp and tanh form exact products with it)
};

// Whether this CPU can run the AVX2 path.
bool CpuRunsAvx2Path();

const char* SimdPathName(SimdPath path);

// The path for a VELMORA_SIMD value (null when unset) on a CPU that can run
// the AVX2 path or not. "auto", unset or empty: the widest the CPU has. A value that names
// no path, or a path the CPU lacks, is taken as auto and `message` says why;
// otherwise `message` is left empty.
SimdPath ChooseSimdPath(const char* setting, bool cpuRunsAvx2, std::string& message);

// The path chosen at load.
SimdPath ActiveSimdPath();

// The batched half-band sums of one path (see HalfBandBlocks.h for what
// each computes).
struct HalfBandKernels
{
  void (*decimatorOutputs)(const double* w, int n, const V* c, bool sparse, double* y);
  void (*resamplerOutputs)(const double* w, const int* pos, int count, const V* c, bool sparse, const double* offsets,
                           double* dst, const int* slot);
};

const HalfBandKernels& ActiveHalfBandKernels();

} // namespace velmora::dsp
