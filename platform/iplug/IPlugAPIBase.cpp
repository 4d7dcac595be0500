/*
 * Carries parameter changes between editor and host. An editor edit is stored, reported to the
 * host and passed to the plug-in's hook at once. A host change raises a per-parameter flag
 * instead, which the idle timer clears and turns into one control update from the current value.
 */
#include "iplug/IPlugAPIBase.h"

#include <algorithm>
#include <cmath>

namespace iplug {

IPlugAPIBase::IPlugAPIBase(const Config& config)
  : IPluginBase(config.nParams, config.nPresets),
    mChangedFromHost(new std::atomic<bool>[static_cast<size_t>(std::max(config.nParams, 0))])
{
  for (int i = 0; i < NParams(); ++i)
    mChangedFromHost[static_cast<size_t>(i)].store(false, std::memory_order_relaxed);
  SetIdentity(config);
  SetEditorSize(config.plugWidth, config.plugHeight);
  SetSizeConstraints(config.plugMinWidth, config.plugMaxWidth, config.plugMinHeight, config.plugMaxHeight);
}

IPlugAPIBase::~IPlugAPIBase() = default;

void IPlugAPIBase::SendParameterValueFromUI(int paramIdx, double normalizedValue)
{
  SetParameterValue(paramIdx, normalizedValue);
  IPluginBase::SendParameterValueFromUI(paramIdx, normalizedValue);
}

void IPlugAPIBase::SetParameterValue(int paramIdx, double normalizedValue)
{
  IParam* param = GetParam(paramIdx);
  if (!param || std::isnan(normalizedValue))
    return;
  // The host is told this clamped input, not the stored value, which may have been rounded to a
  // step.
  const double n = std::clamp(normalizedValue, 0.0, 1.0);
  param->SetNormalized(n);
  InformHostOfParamChange(paramIdx, n);
  OnParamChange(paramIdx, kUI, -1);
}

void IPlugAPIBase::MarkParamChangedFromHost(int paramIdx)
{
  if (paramIdx >= 0 && paramIdx < NParams())
    mChangedFromHost[static_cast<size_t>(paramIdx)].store(true, std::memory_order_release);
}

void IPlugAPIBase::OnTimer()
{
  // The exchange comes before the GetUI test, so flags are cleared even while no editor is open.
  for (int i = 0; i < NParams(); ++i)
    if (mChangedFromHost[static_cast<size_t>(i)].exchange(false, std::memory_order_acq_rel) && GetUI())
      SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized(), true);
  OnIdle();
}

} // namespace iplug
