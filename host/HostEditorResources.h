#pragma once
// What the editor will not find, or cannot decode, of its files. The editor
// opens without them (a panel missing its images, or a value bubble with no
// text without its font), so the host looks for the files itself, the way
// the editor does: in the resources folder of the loaded bundle whose
// metadata carries the plug-in's identifier, then in the user's shared
// location, each image at every scale the toolkit tries.

#include <string>
#include <vector>

namespace vhost {

struct EditorResourceProblem
{
  std::string file;   // "BG.png"
  std::string reason; // "not found", "PATH cannot be decoded"
};

struct EditorResourceReport
{
  std::vector<EditorResourceProblem> images;
  std::vector<EditorResourceProblem> fonts;

  bool Complete() const { return images.empty() && fonts.empty(); }
  // "BG.png: not found; Roboto-Regular.ttf: not found", images first.
  std::string Text() const;
};

// Call while the bundle is loaded into this process: the editor finds its
// bundle among the modules loaded.
EditorResourceReport FindEditorResources();

} // namespace vhost
