#pragma once
// What the host knows of this product that the SDK's interfaces do not say:
// the layout of its saved state and its editor's design size and resources.
// Everything here is a fact of the plug-in as built; the host learns the
// rest (parameters, latency, effect description) from the bundle itself.

#include <cstddef>

namespace vhost::product {

// The saved state: the editor part (width and height as 32-bit integers,
// the scale as a 32-bit float, native byte order), then one 64-bit float
// per parameter in index order.
inline constexpr size_t kEditorPartBytes = 12;
inline constexpr size_t kValueBytes = 8;

// The editor's design size in points.
inline constexpr int kEditorWidth = 1043;
inline constexpr int kEditorHeight = 243;

// The identifier the plug-in looks for its bundle by, and the folder under
// the user's Music folder where it also looks for its files
// (MUSIC/Velmora/Resources).
inline constexpr const char* kBundleIdentifier = "com.Dranwick.aax.Velmora";
inline constexpr const char* kSharedResourcesFolder = "Velmora";

// The files the editor loads from the bundle's resources folder.
inline constexpr const char* kResourceFiles[] = {"BG.png",     "BKNOB.png", "SKNOB.png",
                                                 "BUTTON.png", "OS.png",    "Roboto-Regular.ttf"};

} // namespace vhost::product
