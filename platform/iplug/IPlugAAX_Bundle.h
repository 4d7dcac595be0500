#pragma once
// Finding a loaded plug-in bundle by its identifier.
//
// A bundle is a folder NAME.aaxplugin holding Contents/Info.txt (lines
// key=value; "identifier" names the bundle), the module under
// Contents/<platform>/ and the resources folder Contents/Resources.

#include <string>

#include "wdl/wdlstring.h"

namespace iplug {

// The file name of a bundle's metadata inside its Contents folder.
inline constexpr const char* kBundleInfoFile = "Info.txt";

// True, with "<bundle>/Contents/Resources" (no trailing slash), when a module
// loaded into this process lives in a bundle whose identifier is bundleID.
bool GetLoadedBundleResourcesPath(const char* bundleID, WDL_String& resourcesPath);

// The value of one key of a bundle metadata file, or "" when the file or the
// key is missing.
std::string ReadBundleInfoValue(const std::string& infoFilePath, const std::string& key);

} // namespace iplug
