#pragma once
// The plug-in's identity, defined once: the framework configuration record
// and the effect description both take their values from here.

#include "aax/AAX.h"
#include "resources/PanelGeometry.h"

namespace velmora {

inline constexpr const char* kPluginName = "Velmora";
inline constexpr const char* kProductName = "Velmora";
inline constexpr const char* kManufacturerName = "Dranwick";
inline constexpr AAX_CTypeID kPluginCode = AAX_FourCC("Vel1");
inline constexpr AAX_CTypeID kManufacturerCode = AAX_FourCC("Drwk");
inline constexpr int kVersion = 0x00010000; // 1.0.0
inline constexpr const char* kChannelIO = "1-1 2-2";
inline constexpr const char* kBundleID = "com.Dranwick.aax.Velmora";

// The editor opens at the panel's size.
inline constexpr int kEditorWidth = panel::kWidth;
inline constexpr int kEditorHeight = panel::kHeight;
inline constexpr int kEditorFPS = 60;

} // namespace velmora
