/*
 * Describes the plug-in to the framework and defines its parameters. MakeConfig fills the record
 * handed to the base constructor; the constructor body then gives each parameter its name, range
 * and texts and stores the editor hooks. The order matters, since the parameter count has to reach
 * the base before GetParam can hand out parameters to define.
 */
#include "plugin/Velmora.h"

#include "editor/VelmoraEditor.h"
#include "plugin/VelmoraConfig.h"

namespace {

iplug::Config MakeConfig()
{
  using namespace velmora;
  // The empty braces zero the whole record, so a field not assigned below would read as 0, false
  // or null.
  iplug::Config config{};
  config.nParams = kNumParams;
  config.nPresets = 1;
  config.channelIOStr = kChannelIO;
  config.pluginName = kPluginName;
  config.productName = kProductName;
  config.mfrName = kManufacturerName;
  config.vendorVersion = kVersion;
  config.uniqueID = static_cast<int>(kPluginCode);
  config.mfrID = static_cast<int>(kManufacturerCode);
  config.latency = 0; // until the first block reports its own
  config.plugDoesMidiIn = false;
  config.plugDoesMidiOut = false;
  config.plugDoesMPE = false;
  config.plugDoesChunks = true;
  config.plugType = 0; // effect
  config.plugHasUI = true;
  config.plugWidth = kEditorWidth;
  config.plugHeight = kEditorHeight;
  config.plugMinWidth = kEditorWidth / 2;
  config.plugMaxWidth = kEditorWidth * 2;
  config.plugMinHeight = kEditorHeight / 2;
  config.plugMaxHeight = kEditorHeight * 2;
  config.plugHostResize = false;
  config.bundleID = kBundleID;
  return config;
}

} // namespace

// The processing state takes its initial values from the member
// initialisers, after the base and before the parameters are defined.
Velmora::Velmora(const iplug::InstanceInfo& info) : iplug::IPlugAAX(info, MakeConfig())
{
  using iplug::IParam;

  // The power curve gives low values more of the travel: n = 0.5 maps to 20 + 44 * 0.5^1.5, about
  // 35.6 dB, where a linear shape would give 42.
  GetParam(kBoost)->InitDouble("BOOST", 20.0, 20.0, 64.0, 0.1, "dB", 0, "", IParam::ShapePowCurve(1.5),
                               IParam::kUnitCustom, nullptr);
  GetParam(kOutput)->InitDouble("OUTPUT", 0.0, -18.0, 18.0, 0.1, "dB", 0, "", IParam::ShapeLinear(),
                                IParam::kUnitCustom, nullptr);

  GetParam(kMode)->InitInt("MODE", kModeMic, kModeMic, kModeToneShaper, "", 0, "");
  // Display texts are matched by exact value, which whole-number modes can meet.
  GetParam(kMode)->SetDisplayText(kModeMic, "MIC");
  GetParam(kMode)->SetDisplayText(kModeLine, "LINE");
  GetParam(kMode)->SetDisplayText(kModeDI, "DI");
  GetParam(kMode)->SetDisplayText(kModeToneShaper, "TONE SHAPER");

  GetParam(kHPF)->InitInt("HPF", 0, 0, 1, "", 0, "");
  GetParam(kLPF)->InitInt("LPF", 0, 0, 1, "", 0, "");
  GetParam(kPad)->InitInt("PAD", 0, 0, 1, "", 0, "");
  // Unlike the other 0..1 switches, this one defaults to 1.
  GetParam(kBypass)->InitInt("BYPASS", 1, 0, 1, "", 0, "");
  GetParam(kPhaseInvert)->InitInt("PHASE INVERT", 0, 0, 1, "", 0, "");
  GetParam(kOversampling)->InitInt("Oversampling", 0, 0, 1, "", 0, "");

  GetParam(kOversampling)->SetDisplayText(0, "Oversampling Off");
  GetParam(kOversampling)->SetDisplayText(1, "Oversampling On");

  // The editor: the graphics factory, bound to this object, then the layout.
  mMakeGraphicsFunc = [this]() { return velmora::MakeEditorGraphics(*this); };
  // Both hooks are only stored here; no graphics are made while the constructor runs.
  mLayoutFunc = velmora::LayoutEditor;
}
