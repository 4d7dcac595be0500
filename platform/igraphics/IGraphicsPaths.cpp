/*
 * Turns a resource name into the path of an existing file by building one candidate per location
 * and testing it on disk. LocateResource runs the bundle lookup, then the shared-folder lookup,
 * then tries the raw name, and stops at the first hit. Both lookups split off the extension first
 * and write their output string only on success, so a miss leaves the caller's result untouched.
 * Nothing is cached, so each call queries the file system again.
 */
#include "igraphics/IGraphicsPaths.h"

#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "iplug/IPlugAAX_Bundle.h"

namespace iplug {
namespace {

// stat follows symbolic links, so a link to a file passes while a folder of the same name does
// not.
bool IsRegularFile(const std::string& path)
{
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The name without its extension, when its extension equals type (any case).
bool StemIfTypeMatches(const char* fileName, const char* type, std::string& stem)
{
  if (!fileName || !*fileName || !type)
    return false;
  // The last dot counts: "knob.big.PNG" with type "png" gives the stem "knob.big". A folder prefix
  // stays in the stem.
  const char* dot = std::strrchr(fileName, '.');
  if (!dot || ::strcasecmp(dot + 1, type) != 0)
    return false;
  stem.assign(fileName, static_cast<size_t>(dot - fileName));
  return true;
}

} // namespace

void UserMusicFolder(WDL_String& path)
{
  const char* xdg = std::getenv("XDG_MUSIC_DIR");
  if (xdg && *xdg)
  {
    path.Set(xdg);
    return;
  }
  const char* home = std::getenv("HOME");
  if (!home || !*home)
  {
    // With HOME unset or empty, the account database supplies the home folder. If that fails too,
    // the path becomes "/Music".
    const passwd* pw = ::getpwuid(::getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  path.Set(home ? home : "");
  path.Append("/Music");
}

bool GetResourcePathFromBundle(const char* fileName, const char* searchExt, WDL_String& fullPath, const char* bundleID)
{
  std::string stem;
  if (!StemIfTypeMatches(fileName, searchExt, stem))
    return false;
  WDL_String resources;
  if (!bundleID || !*bundleID || !GetLoadedBundleResourcesPath(bundleID, resources))
    return false;
  // The extension is written as searchExt spells it, so "knob.PNG" asked for with "png" looks for
  // "knob.png", which matters on a case-sensitive file system.
  const std::string path = std::string(resources.Get()) + "/" + stem + "." + searchExt;
  if (!IsRegularFile(path))
    return false;
  fullPath.Set(path.c_str());
  return true;
}

bool GetResourcePathFromSharedLocation(const char* fileName, const char* searchExt, WDL_String& fullPath,
                                       const char* sharedResourcesSubPath)
{
  std::string stem;
  if (!StemIfTypeMatches(fileName, searchExt, stem))
    return false;
  WDL_String music;
  UserMusicFolder(music);
  // A null sub-folder leaves "<Music>//Resources/...", which POSIX resolves as if it had a single
  // slash.
  const std::string path = std::string(music.Get()) + "/" + (sharedResourcesSubPath ? sharedResourcesSubPath : "") +
                           "/Resources/" + stem + "." + searchExt;
  if (!IsRegularFile(path))
    return false;
  fullPath.Set(path.c_str());
  return true;
}

EResourceLocation LocateResource(const char* fileNameOrResID, const char* type, WDL_String& result,
                                 const char* bundleID, void*, const char* sharedResourcesSubPath)
{
  if (!fileNameOrResID || !*fileNameOrResID)
    return kNotFound;
  if (GetResourcePathFromBundle(fileNameOrResID, type, result, bundleID))
    return kAbsolutePath;
  if (GetResourcePathFromSharedLocation(fileNameOrResID, type, result, sharedResourcesSubPath))
    return kAbsolutePath;
  // The type is not checked here, so a name with another extension can still be found. A relative
  // name resolves against the process's working directory.
  if (IsRegularFile(fileNameOrResID))
  {
    result.Set(fileNameOrResID);
    return kAbsolutePath;
  }
  return kNotFound;
}

} // namespace iplug
