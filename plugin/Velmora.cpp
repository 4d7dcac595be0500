#include "plugin/Velmora.h"

#include "editor/VelmoraEditor.h"
#include "plugin/VelmoraConfig.h"

namespace {

iplug::Config MakeConfig()
{
  using namespace velmora;
  return iplug::Config{
    kNumParams,                          // parameters
    1,                                   // presets
    kChannelIO,
    kPluginName,
    kProductName,
    kManufacturerName,
    kVersion,
    static_cast<int>(kPluginCode),
    static_cast<int>(kManufacturerCode),
    0,                                   // latency until the first block reports its own
    false,                               // MIDI in
    false,                               // MIDI out
    false,
    true,                                // state as chunk
    0,                                   // effect
    true,                                // has an editor
    kEditorWidth,
    kEditorHeight,
    kEditorWidth / 2,
    kEditorWidth * 2,
    kEditorHeight / 2,
    kEditorHeight * 2,
    false,
    kBundleID};
}

} // namespace

// The processing state takes its initial values from the member
// initialisers, after the base and before the parameters are defined.
Velmora::Velmora(const iplug::InstanceInfo& info)
  : iplug::IPlugAAX(info, MakeConfig())
{
  using iplug::IParam;

  GetParam(kBoost)->InitDouble("BOOST", 20.0, 20.0, 64.0, 0.1, "dB", 0, "", IParam::ShapePowCurve(1.5),
                               IParam::kUnitCustom, nullptr);
  GetParam(kOutput)->InitDouble("OUTPUT", 0.0, -18.0, 18.0, 0.1, "dB", 0, "", IParam::ShapeLinear(),
                                IParam::kUnitCustom, nullptr);

  GetParam(kMode)->InitInt("MODE", kModeMic, kModeMic, kModeToneShaper, "", 0, "");
  GetParam(kMode)->SetDisplayText(kModeMic, "MIC");
  GetParam(kMode)->SetDisplayText(kModeLine, "LINE");
  GetParam(kMode)->SetDisplayText(kModeDI, "DI");
  GetParam(kMode)->SetDisplayText(kModeToneShaper, "TONE SHAPER");

  GetParam(kHPF)->InitInt("HPF", 0, 0, 1, "", 0, "");
  GetParam(kLPF)->InitInt("LPF", 0, 0, 1, "", 0, "");
  GetParam(kPad)->InitInt("PAD", 0, 0, 1, "", 0, "");
  GetParam(kBypass)->InitInt("BYPASS", 1, 0, 1, "", 0, "");
  GetParam(kPhaseInvert)->InitInt("PHASE INVERT", 0, 0, 1, "", 0, "");
  GetParam(kOversampling)->InitInt("Oversampling", 0, 0, 1, "", 0, "");

  GetParam(kOversampling)->SetDisplayText(0, "Oversampling Off");
  GetParam(kOversampling)->SetDisplayText(1, "Oversampling On");

  // The editor: the graphics factory, bound to this object, then the layout.
  mMakeGraphicsFunc = [this]() { return velmora::MakeEditorGraphics(*this); };
  mLayoutFunc = velmora::LayoutEditor;
}
