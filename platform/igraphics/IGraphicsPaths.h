#pragma once
// Finding the editor's resource files: the resources folder of the loaded
// bundle, the user's shared location (Music folder / sub-folder /
// "Resources"), or the name taken as a path.

#include "wdl/wdlstring.h"

namespace iplug {

enum EResourceLocation
{
  kNotFound = 0,
  kAbsolutePath = 1
};

// The current user's Music folder: $XDG_MUSIC_DIR when set, else ~/Music.
void UserMusicFolder(WDL_String& path);

// Place 1: "<resources of the loaded bundle bundleID>/<name without extension>.<type>",
// tried only when the name's extension equals type (any letter case).
bool GetResourcePathFromBundle(const char* fileName, const char* searchExt, WDL_String& fullPath, const char* bundleID);
// Place 2: "<Music>/<sharedResourcesSubPath>/Resources/<name without extension>.<type>",
// with the same extension test.
bool GetResourcePathFromSharedLocation(const char* fileName, const char* searchExt, WDL_String& fullPath,
                                       const char* sharedResourcesSubPath);

// Tries the two places above, then the file name itself as a path; the first
// existing file wins and its path goes to result. A null or empty name is
// never found.
EResourceLocation LocateResource(const char* fileNameOrResID, const char* type, WDL_String& result,
                                 const char* bundleID, void* pHInstance, const char* sharedResourcesSubPath);

} // namespace iplug
