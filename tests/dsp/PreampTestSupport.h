#pragma once
// Shared helpers for the signal-path tests: setting sets, stereo buffers and bitwise comparisons.

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/PreampState.h"
#include "plugin/Velmora.h"
#include "support/PreampOracle.h"
#include "support/VelmoraTestAccess.h"

namespace velmora::test {

inline std::unique_ptr<Velmora> MakePlugin()
{
  return std::make_unique<Velmora>(iplug::InstanceInfo{});
}

using dsp::PreampState;

// Stores a whole value set.
inline void Apply(PreampState& p, const VelmoraSettings& s)
{
  WriteSettings(p, s);
}

inline void SetOversampling(PreampState& p, bool on)
{
  p.mOversampleFactor.store(on ? 2 : 0, std::memory_order_relaxed);
  p.mLatencySamples.store(on ? 80 : 16, std::memory_order_relaxed);
}

// The four "MODE" rows: shelf gain, frequency, Q and input gain.
struct ModeRow
{
  double shelfGainDb, shelfFreq, shelfQ, modeGain;
};
inline constexpr ModeRow kModes[4] = {
  {18.0, 40.0, 0.9, 1.0},
  {6.0, 60.0, 0.6, 0.31622776601684516},
  {-4.0, 100.0, 0.7, 0.5011872336272791},
  {-18.0, 200.0, 1.4, 1.9952623149688522},
};

inline void SetMode(VelmoraSettings& s, int mode)
{
  s.shelfGainDb = kModes[mode].shelfGainDb;
  s.shelfFreq = kModes[mode].shelfFreq;
  s.shelfQ = kModes[mode].shelfQ;
  s.modeGain = kModes[mode].modeGain;
}

// A stereo buffer pair the way the framework hands it: two channel pointers.
struct Stereo
{
  std::vector<double> ch[2];
  double* ptr[2] = {nullptr, nullptr};

  explicit Stereo(size_t n = 0) { Resize(n); }
  Stereo(const Stereo& o) : ch{o.ch[0], o.ch[1]} { Bind(); }
  Stereo& operator=(const Stereo& o)
  {
    ch[0] = o.ch[0];
    ch[1] = o.ch[1];
    Bind();
    return *this;
  }
  void Resize(size_t n)
  {
    ch[0].assign(n, 0.0);
    ch[1].assign(n, 0.0);
    Bind();
  }
  void Bind()
  {
    ptr[0] = ch[0].data();
    ptr[1] = ch[1].data();
  }
  size_t size() const { return ch[0].size(); }
  double** data() { return ptr; }
};

// Processes one block through the plug-in's hook; the output has the
// input's length.
inline Stereo Process(Velmora& plug, Stereo in)
{
  Stereo out(in.size());
  plug.ProcessBlock(in.data(), out.data(), static_cast<int>(in.size()));
  return out;
}

inline bool SameBits(double a, double b)
{
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Index of the first sample whose bits differ, or -1.
inline long FirstDifference(const std::vector<double>& a, const std::vector<double>& b)
{
  if (a.size() != b.size())
    return 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameBits(a[i], b[i]))
      return static_cast<long>(i);
  return -1;
}

template <class T>
bool SameObjectBits(const T& a, const T& b)
{
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Every audio-thread state of two instances, bit for bit; `what` names the
// first that differs, or is empty.
inline std::string StateDifference(PreampState& a, PreampState& b)
{
  if (!SameBits(a.mDenormalOffset, b.mDenormalOffset))
    return "denormal offset";
  const char* side[2] = {"L", "R"};
  for (int c = 0; c < 2; ++c)
  {
    const std::string s = side[c];
    const PreampChannel x = Channel(a, c);
    const PreampChannel y = Channel(b, c);
    if (!SameObjectBits(x.hpf, y.hpf))
      return "high-pass " + s;
    if (!SameObjectBits(x.lpf, y.lpf))
      return "low-pass " + s;
    if (!SameObjectBits(x.preShelf, y.preShelf))
      return "pre-shelf " + s;
    if (!SameObjectBits(x.deShelf, y.deShelf))
      return "de-shelf " + s;
    if (!SameObjectBits(x.decimator, y.decimator))
      return "decimator " + s;
    if (!SameObjectBits(x.upsampler, y.upsampler))
      return "up-sampler " + s;
    if (!SameObjectBits(x.downsampler, y.downsampler))
      return "down-sampler " + s;
    if (!SameBits(x.dcX1, y.dcX1))
      return "DC blocker input " + s;
    if (!SameBits(x.dcY1, y.dcY1))
      return "DC blocker output " + s;
  }
  return {};
}

inline Stereo Noise(size_t n, double level, uint32_t seed)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(-level, level);
  Stereo s(n);
  for (size_t i = 0; i < n; ++i)
  {
    s.ch[0][i] = dist(rng);
    s.ch[1][i] = dist(rng);
  }
  return s;
}

} // namespace velmora::test
