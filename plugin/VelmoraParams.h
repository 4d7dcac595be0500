#pragma once
// The plug-in's parameter indices and the "MODE" positions. No includes: the
// editor reads these without the plug-in class.

enum EParams
{
  kBoost = 0,
  kOutput,
  kMode,
  kBypass,
  kHPF,
  kLPF,
  kPad,
  kPhaseInvert,
  kOversampling,
  kNumParams
};

enum EPreampMode
{
  kModeMic = 0,
  kModeLine,
  kModeDI,
  kModeToneShaper
};
