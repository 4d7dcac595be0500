// Short renders of the whole chain in double precision, each held to a
// stored hash of its output bits. The saturator and the gain mapping run on
// the correctly rounded exp and tanh, so the bits must not depend on the CPU,
// on the instruction set path chosen at load, or on the code path the C
// library picks for its own functions: the test command runs these tests
// again with VELMORA_SIMD set to each path and with the C library held to
// its baseline code. The kernel and the per-sample reading must both give
// the stored bits. A change to the chain's arithmetic shows here first.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PreampTestSupport.h"
#include "RequestedSimdPath.h"

namespace {

using velmora::test::OnRequestedSimdPath;
using velmora::test::Stereo;

constexpr int kFrames = 3000;
constexpr int kBlock = 301; // crosses the kernel's chunks at varying places

// Material from integer arithmetic only (no library function), so that the
// input itself has the same bits everywhere: a triangle at a few hundred Hz
// under noise, with a loud burst that drives the saturator hard.
Stereo Material()
{
  Stereo s(kFrames);
  uint64_t state = 0x9e3779b97f4a7c15u;
  for (int i = 0; i < kFrames; ++i)
  {
    const int phase = i % 160;
    const double triangle = (phase < 80 ? phase - 40 : 120 - phase) / 64.0; // within +-0.625
    const double level = i >= 1800 && i < 2200 ? 2.0 : 0.25;
    for (int c = 0; c < 2; ++c)
    {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      const double noise = static_cast<double>(static_cast<int32_t>(state >> 32)) * 0x1p-34; // within +-1/8
      s.ch[c][static_cast<size_t>(i)] = level * (c == 0 ? triangle : -triangle) + noise;
    }
  }
  return s;
}

// FNV-1a over the bit patterns of the output, frame by frame, left first,
// as 16 hex digits.
std::string HashOf(const Stereo& out)
{
  uint64_t h = 0xcbf29ce484222325u;
  for (size_t i = 0; i < out.size(); ++i)
    for (int c = 0; c < 2; ++c)
    {
      uint64_t bits = std::bit_cast<uint64_t>(out.ch[c][i]);
      for (int byte = 0; byte < 8; ++byte, bits >>= 8)
        h = (h ^ (bits & 0xff)) * 0x100000001b3u;
    }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

struct ParamValue
{
  int idx;
  double value;
};

struct GoldenCase
{
  const char* what;
  double rate;
  std::vector<ParamValue> params;
  const char* hash; // HashOf the rendered output, in hex
};

const GoldenCase kGoldens[] = {
  {"defaults at 48 kHz", 48000.0, {}, "74a5a34ce57b710f"},
  {"oversampling at 48 kHz", 48000.0, {{kOversampling, 1}}, "6a295d66b70253b3"},
  {"BOOST 64, TONE SHAPER, oversampling at 44.1 kHz",
   44100.0,
   {{kBoost, 64.0}, {kMode, kModeToneShaper}, {kOversampling, 1}},
   "12e1ace2667cfb37"},
  {"BOOST 42, LINE, PAD, phase inverted, OUTPUT -7.3 dB, HPF and LPF at 96 kHz",
   96000.0,
   {{kBoost, 42.0}, {kMode, kModeLine}, {kPad, 1}, {kPhaseInvert, 1}, {kOutput, -7.3}, {kHPF, 1}, {kLPF, 1}},
   "1ac939c2037a8da1"},
};

// Renders the material in blocks through the kernel, or through the
// per-sample reading on the same plug-in's state.
Stereo Render(const GoldenCase& g, bool kernel)
{
  auto plug = velmora::test::MakePlugin();
  plug->SetSampleRate(g.rate);
  for (const ParamValue& p : g.params)
  {
    plug->GetParam(p.idx)->Set(p.value);
    plug->OnParamChange(p.idx);
  }
  plug->OnReset();
  velmora::dsp::PreampState& state = VelmoraTestAccess::State(*plug);
  Stereo in = Material();
  Stereo out(kFrames);
  for (int start = 0; start < kFrames; start += kBlock)
  {
    const int n = std::min(kBlock, kFrames - start);
    double* inputs[2] = {in.ch[0].data() + start, in.ch[1].data() + start};
    double* outputs[2] = {out.ch[0].data() + start, out.ch[1].data() + start};
    if (kernel)
      plug->ProcessBlock(inputs, outputs, n);
    else
      velmora::test::ReferenceProcessPreampBlock(state, g.rate, inputs, outputs, n);
  }
  return out;
}

class GoldenRender : public OnRequestedSimdPath
{};

TEST_F(GoldenRender, KernelAndReadingGiveTheStoredBits)
{
  for (const GoldenCase& g : kGoldens)
  {
    SCOPED_TRACE(g.what);
    EXPECT_EQ(HashOf(Render(g, true)), g.hash);
    EXPECT_EQ(HashOf(Render(g, false)), g.hash);
  }
}

} // namespace
