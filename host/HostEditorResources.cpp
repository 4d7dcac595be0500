#include "HostEditorResources.h"

#include <cstdio>
#include <cstring>

#include "HostProduct.h"
#include "igraphics/IGraphicsImageDecode.h"
#include "igraphics/IGraphicsPaths.h"
#include "igraphics/IGraphicsStructs.h"

namespace vhost {

namespace {

bool EndsWith(const std::string& text, const std::string& tail)
{
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Where the editor finds a file of this name and type, or "".
std::string Locate(const std::string& name, const char* type)
{
  WDL_String path;
  if (iplug::LocateResource(name.c_str(), type, path, product::kBundleIdentifier, nullptr,
                            product::kSharedResourcesFolder) == iplug::kNotFound)
    return {};
  return path.Get();
}

// An image counts as loaded when one of its scale variants (NAME.png,
// NAME@2x.png, NAME@3x.png: every one the toolkit tries, whatever the
// screen) is found and decodes. A file found but undecodable is not
// replaced by a later place for the same name, only by another scale.
void CheckImage(const std::string& file, EditorResourceReport& report)
{
  const size_t dot = file.rfind('.');
  const std::string stem = file.substr(0, dot), ext = file.substr(dot + 1);
  std::string undecodable;
  for (int scale = 1; scale <= 3; ++scale)
  {
    const std::string name = scale == 1 ? file : stem + "@" + std::to_string(scale) + "x." + ext;
    const std::string path = Locate(name, ext.c_str());
    if (path.empty())
      continue;
    iplug::igraphics::APIBitmap bitmap;
    if (iplug::igraphics::DecodeImageFile(path.c_str(), bitmap))
      return;
    if (undecodable.empty())
      undecodable = path;
  }
  report.images.push_back({file, undecodable.empty() ? "not found" : undecodable + " cannot be decoded"});
}

// The editor takes a font file found and not empty.
void CheckFont(const std::string& file, EditorResourceReport& report)
{
  const std::string path = Locate(file, "ttf");
  if (path.empty())
  {
    report.fonts.push_back({file, "not found"});
    return;
  }
  FILE* f = std::fopen(path.c_str(), "rb");
  const bool empty = !f || std::fgetc(f) == EOF;
  if (f)
    std::fclose(f);
  if (empty)
    report.fonts.push_back({file, path + " is empty or unreadable"});
}

} // namespace

std::string EditorResourceReport::Text() const
{
  std::string text;
  for (const auto* list : {&images, &fonts})
    for (const EditorResourceProblem& problem : *list)
      text += (text.empty() ? "" : "; ") + problem.file + ": " + problem.reason;
  return text;
}

EditorResourceReport FindEditorResources()
{
  EditorResourceReport report;
  for (const char* file : product::kResourceFiles)
  {
    if (EndsWith(file, ".ttf"))
      CheckFont(file, report);
    else
      CheckImage(file, report);
  }
  return report;
}

} // namespace vhost
