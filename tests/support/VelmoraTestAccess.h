#pragma once
// Reads Velmora's processing settings for tests, as one plain record.

#include <cstdint>

#include "plugin/Velmora.h"

struct VelmoraSettings
{
  double drive, outputGain, phase, pad;
  int32_t hpfFreq, lpfFreq, engaged, oversampleFactor, latencySamples;
  double hpfQ, lpfQ, modeGain, shelfGainDb, shelfFreq, shelfQ;

  bool operator==(const VelmoraSettings&) const = default;
};

class VelmoraTestAccess
{
public:
  static VelmoraSettings Settings(const Velmora& v)
  {
    constexpr auto r = std::memory_order_relaxed;
    return {v.mDrive.load(r),       v.mOutputGain.load(r),     v.mPhase.load(r),
            v.mPad.load(r),         v.mHpfFreq.load(r),        v.mLpfFreq.load(r),
            v.mEngaged.load(r),     v.mOversampleFactor.load(r), v.mLatencySamples.load(r),
            v.mHpfQ.load(r),        v.mLpfQ.load(r),           v.mModeGain.load(r),
            v.mShelfGainDb.load(r), v.mShelfFreq.load(r),      v.mShelfQ.load(r)};
  }

  static void SetSettings(Velmora& v, const VelmoraSettings& s)
  {
    constexpr auto r = std::memory_order_relaxed;
    v.mDrive.store(s.drive, r);
    v.mOutputGain.store(s.outputGain, r);
    v.mPhase.store(s.phase, r);
    v.mPad.store(s.pad, r);
    v.mHpfFreq.store(s.hpfFreq, r);
    v.mLpfFreq.store(s.lpfFreq, r);
    v.mEngaged.store(s.engaged, r);
    v.mOversampleFactor.store(s.oversampleFactor, r);
    v.mLatencySamples.store(s.latencySamples, r);
    v.mHpfQ.store(s.hpfQ, r);
    v.mLpfQ.store(s.lpfQ, r);
    v.mModeGain.store(s.modeGain, r);
    v.mShelfGainDb.store(s.shelfGainDb, r);
    v.mShelfFreq.store(s.shelfFreq, r);
    v.mShelfQ.store(s.shelfQ, r);
  }

  static bool HasEditorFactories(const Velmora& v) { return v.mMakeGraphicsFunc && v.mLayoutFunc; }
};

// The settings that the parameters' default values imply.
inline constexpr VelmoraSettings kDefaultSettings{0.031622776601685956, 1.0, 1.0, 1.0, 6, 22000, 1, 0, 16,
                                                  0.407, 0.807, 1.0, 18.0, 40.0, 0.9};

// Values no setting ever takes: a settings record that equals this was not
// written since it was stored.
inline constexpr VelmoraSettings kSentinelSettings{-101.0, -102.0, -103.0, -104.0, -105, -106, -107, -108, -109,
                                                   -110.0, -111.0, -112.0, -113.0, -114.0, -115.0};
