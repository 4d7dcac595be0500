#pragma once
// The one way tests and benchmarks reach Velmora's processing state: the
// state itself, and its settings read or written as one plain record.

#include <cstdint>

#include "dsp/PreampState.h"
#include "plugin/Velmora.h"

// Every setting the mapping writes, as one value set. A default record holds
// the values that the parameters' default values imply.
struct VelmoraSettings
{
  double drive = 0.031622776601685956;
  double outputGain = 1.0;
  double phase = 1.0;
  double pad = 1.0;
  int32_t hpfFreq = 6;
  int32_t lpfFreq = 22000;
  int32_t engaged = 1;
  int32_t oversampleFactor = 0;
  int32_t latencySamples = 16;
  double hpfQ = 0.407;
  double lpfQ = 0.807;
  double modeGain = 1.0;
  double shelfGainDb = 18.0;
  double shelfFreq = 40.0;
  double shelfQ = 0.9;

  bool operator==(const VelmoraSettings&) const = default;
};

inline VelmoraSettings ReadSettings(const velmora::dsp::PreampState& p)
{
  constexpr auto r = std::memory_order_relaxed;
  return {p.mDrive.load(r),          p.mOutputGain.load(r), p.mPhase.load(r),   p.mPad.load(r),
          p.mHpfFreq.load(r),        p.mLpfFreq.load(r),    p.mEngaged.load(r), p.mOversampleFactor.load(r),
          p.mLatencySamples.load(r), p.mHpfQ.load(r),       p.mLpfQ.load(r),    p.mModeGain.load(r),
          p.mShelfGainDb.load(r),    p.mShelfFreq.load(r),  p.mShelfQ.load(r)};
}

inline void WriteSettings(velmora::dsp::PreampState& p, const VelmoraSettings& s)
{
  constexpr auto r = std::memory_order_relaxed;
  p.mDrive.store(s.drive, r);
  p.mOutputGain.store(s.outputGain, r);
  p.mPhase.store(s.phase, r);
  p.mPad.store(s.pad, r);
  p.mHpfFreq.store(s.hpfFreq, r);
  p.mLpfFreq.store(s.lpfFreq, r);
  p.mEngaged.store(s.engaged, r);
  p.mOversampleFactor.store(s.oversampleFactor, r);
  p.mLatencySamples.store(s.latencySamples, r);
  p.mHpfQ.store(s.hpfQ, r);
  p.mLpfQ.store(s.lpfQ, r);
  p.mModeGain.store(s.modeGain, r);
  p.mShelfGainDb.store(s.shelfGainDb, r);
  p.mShelfFreq.store(s.shelfFreq, r);
  p.mShelfQ.store(s.shelfQ, r);
}

class VelmoraTestAccess
{
public:
  static velmora::dsp::PreampState& State(Velmora& v) { return v.mPreamp; }
  static const velmora::dsp::PreampState& State(const Velmora& v) { return v.mPreamp; }

  static VelmoraSettings Settings(const Velmora& v) { return ReadSettings(State(v)); }
  static void SetSettings(Velmora& v, const VelmoraSettings& s) { WriteSettings(State(v), s); }

  static bool HasEditorFactories(const Velmora& v) { return v.mMakeGraphicsFunc && v.mLayoutFunc; }
};

// The settings that the parameters' default values imply.
inline constexpr VelmoraSettings kDefaultSettings{
  0.031622776601685956, 1.0, 1.0, 1.0, 6, 22000, 1, 0, 16, 0.407, 0.807, 1.0, 18.0, 40.0, 0.9};

// Values no setting ever takes: a settings record that equals this was not
// written since it was stored.
inline constexpr VelmoraSettings kSentinelSettings{-101.0, -102.0, -103.0, -104.0, -105,   -106,   -107,  -108,
                                                   -109,   -110.0, -111.0, -112.0, -113.0, -114.0, -115.0};
