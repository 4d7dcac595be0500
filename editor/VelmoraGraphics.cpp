// The editor's graphics factory, and the toolkit's MakeGraphics for this
// plug-in: both make a Linux context with the plug-in's bundle identifier
// and its shared-resources sub-folder.

#include "editor/VelmoraEditor.h"
#include "igraphics/IGraphicsLinux.h"
#include "plugin/VelmoraConfig.h"

namespace iplug {
namespace igraphics {

IGraphics* MakeGraphics(IGEditorDelegate& dlg, int width, int height, int fps, float scale)
{
  auto* graphics = new IGraphicsLinux(dlg, width, height, fps, scale);
  graphics->SetBundleID(velmora::kBundleID);
  graphics->SetSharedResourcesSubPath(velmora::kPluginName);
  return graphics;
}

} // namespace igraphics
} // namespace iplug

namespace velmora {

iplug::igraphics::IGraphics* MakeEditorGraphics(iplug::igraphics::IGEditorDelegate& delegate)
{
  return iplug::igraphics::MakeGraphics(delegate, kEditorWidth, kEditorHeight, kEditorFPS, 1.f);
}

} // namespace velmora
