/*
 * Finds a plug-in's resources folder by walking the modules loaded in the process and matching the
 * identifier in each bundle's metadata file. Module names are gathered first, and the files are
 * read after the walk has ended. The first matching bundle wins.
 */
#include "iplug/IPlugAAX_Bundle.h"

#include <link.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace iplug {

namespace {

std::string ParentFolder(const std::string& path)
{
  // "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".".
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
  return path.substr(0, slash);
}

std::string LastComponent(const std::string& path)
{
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int CollectModulePath(struct dl_phdr_info* info, size_t, void* data)
{
  // The main program is usually reported with an empty name and is skipped. Returning zero keeps
  // the walk going.
  if (info->dlpi_name && info->dlpi_name[0])
    static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
  return 0;
}

} // namespace

std::string ReadBundleInfoValue(const std::string& infoFilePath, const std::string& key)
{
  std::ifstream in(infoFilePath);
  std::string line;
  while (std::getline(in, line))
  {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    // Splits at the first equals sign, so a value may contain more of them. Spaces are not
    // trimmed: "identifier = x" does not match the key "identifier".
    const size_t eq = line.find('=');
    if (eq != std::string::npos && line.compare(0, eq, key) == 0 && eq == key.size())
      return line.substr(eq + 1);
  }
  return {};
}

bool GetLoadedBundleResourcesPath(const char* bundleID, WDL_String& resourcesPath)
{
  // Metadata without an identifier reads as "", so an empty bundleID would match such a bundle.
  if (!bundleID || !bundleID[0])
    return false;
  std::vector<std::string> modules;
  dl_iterate_phdr(CollectModulePath, &modules);
  for (const std::string& module : modules)
  {
    char resolved[PATH_MAX];
    // Resolves links and relative names so that the folder test sees the real location. Names with
    // no file behind them are skipped.
    if (!realpath(module.c_str(), resolved))
      continue;
    // <bundle>/Contents/<platform>/<module>
    const std::string contents = ParentFolder(ParentFolder(resolved));
    if (LastComponent(contents) != "Contents")
      continue;
    if (ReadBundleInfoValue(contents + "/" + kBundleInfoFile, "identifier") != bundleID)
      continue;
    resourcesPath.Set((contents + "/Resources").c_str());
    return true;
  }
  return false;
}

} // namespace iplug
