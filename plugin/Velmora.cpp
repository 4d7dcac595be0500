#include "plugin/Velmora.h"

#include "plugin/VelmoraConfig.h"

namespace {

iplug::Config MakeConfig()
{
  using namespace velmora;
  return iplug::Config{
    kNumParams, 1, kChannelIO, kPluginName, kProductName, kManufacturerName,
    kVersion, static_cast<int>(kPluginCode), static_cast<int>(kManufacturerCode),
    0, false, false, false, true, 0, true,
    kEditorWidth, kEditorHeight,
    kEditorWidth / 2, kEditorWidth * 2, kEditorHeight / 2, kEditorHeight * 2,
    false, kBundleID};
}

} // namespace

// NOTE: skeleton constructor: the processing state comes from the member
// initialisers; the parameters and editor callbacks are still to be defined.
Velmora::Velmora(const iplug::InstanceInfo& info)
  : iplug::IPlugAAX(info, MakeConfig())
{
}
