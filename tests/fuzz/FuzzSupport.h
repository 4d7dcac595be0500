/*
 * A failed check prints what broke and its value to stderr and aborts, so the fuzzer sees a crash
 * and keeps the input. The targets call Require for single conditions along the way and
 * RequireSaneInstance once input has been applied. That one reads the parameters and the settings
 * first and renders last, so the settings are judged as the input left them.
 */
#pragma once
// What both fuzz targets demand of an instance after whatever they did to it:
// every parameter finite and in range, every processing setting one the
// parameters can select, and clean audio out.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "support/FakeHost.h"
#include "support/VelmoraTestAccess.h"

namespace velmora::fuzz {

// Prints 17 significant digits, enough to give back the exact double.
[[noreturn]] inline void Abort(const char* what, double value)
{
  std::fprintf(stderr, "fuzz: %s (%.17g)\n", what, value);
  std::abort();
}

inline void Require(bool ok, const char* what, double value = 0.0)
{
  if (!ok)
    Abort(what, value);
}

inline void RequireSaneInstance(velmora::test::HostedInstance& instance)
{
  Velmora& plug = instance.Plug();
  for (int i = 0; i < kNumParams; ++i)
  {
    const iplug::IParam& param = *plug.GetParam(i);
    const double v = param.Value();
    Require(std::isfinite(v) && v >= param.GetMin() && v <= param.GetMax(), "parameter value outside its range", v);
    // Host identifiers count from one: parameter 0 is asked for as "1".
    const std::string id = std::to_string(i + 1);
    // Starts out of range, so a call that reports success without writing a value fails too.
    double n = -1.0;
    Require(instance->GetParameterNormalizedValue(id.c_str(), &n) == AAX_SUCCESS && n >= 0.0 && n <= 1.0,
            "host parameter outside 0..1", n);
  }

  const VelmoraSettings s = VelmoraTestAccess::Settings(plug);
  // Zero fails as well as a negative value; shelfGainDb is checked apart because decibels may be
  // zero or negative.
  for (double x : {s.drive, s.outputGain, s.pad, s.hpfQ, s.lpfQ, s.modeGain, s.shelfFreq, s.shelfQ})
    Require(std::isfinite(x) && x > 0.0, "a gain, frequency or Q setting is not finite and positive", x);
  Require(std::isfinite(s.shelfGainDb), "shelf gain not finite", s.shelfGainDb);
  Require(s.phase == 1.0 || s.phase == -1.0, "phase setting", s.phase);
  Require(s.engaged == 0 || s.engaged == 1, "engaged setting", s.engaged);
  Require(s.oversampleFactor == 0 || s.oversampleFactor == 2, "oversampling setting", s.oversampleFactor);
  Require(s.latencySamples == 16 || s.latencySamples == 80, "latency setting", s.latencySamples);
  Require(s.hpfFreq == 6 || s.hpfFreq == 10, "high-pass setting", s.hpfFreq);
  Require(s.lpfFreq == 22000 || s.lpfFreq == 10000, "low-pass setting", s.lpfFreq);

  std::vector<std::vector<float>> io(2, std::vector<float>(64));
  for (int i = 0; i < 64; ++i)
    io[0][static_cast<size_t>(i)] = io[1][static_cast<size_t>(i)] = 0.5f * std::sin(0.3f * static_cast<float>(i));
  instance.Render(io, 64);
  for (const auto& channel : io)
    for (float x : channel)
      Require(std::isfinite(x), "non-finite output", x);
}

} // namespace velmora::fuzz
