// Velmora's parameter hook: one parameter's current value into the settings.

#include "dsp/PreampMapping.h"
#include "plugin/Velmora.h"

void Velmora::OnParamChange(int paramIdx)
{
  // Checked before GetParam, so no parameter is looked up with a bad index; kNumParams itself is
  // rejected.
  if (paramIdx < 0 || paramIdx >= kNumParams)
    return;

  using namespace velmora::dsp;
  const double v = GetParam(paramIdx)->Value();
  // A parameter newly added to EParams passes the range check but ends in default, changing no
  // setting, until it has a case here.
  switch (paramIdx)
  {
    case kBoost: WriteBoost(mPreamp, v); break;
    case kOutput: WriteOutput(mPreamp, v); break;
    case kMode: WriteMode(mPreamp, v); break;
    case kBypass: WriteBypass(mPreamp, v); break;
    case kHPF: WriteHighPass(mPreamp, v); break;
    case kLPF: WriteLowPass(mPreamp, v); break;
    case kPad: WritePad(mPreamp, v); break;
    case kPhaseInvert: WritePhaseInvert(mPreamp, v); break;
    case kOversampling: WriteOversampling(mPreamp, v); break;
    default: break;
  }
}
