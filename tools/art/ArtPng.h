// PNG output of a canvas (RGBA, 8 bits per channel) with stb_image_write.
#pragma once

#include <string>

#include "tools/art/ArtCanvas.h"

namespace velmora::art {

// Writes the canvas to `path` through a temporary file beside it, so a reader
// never sees half a file. On failure returns false with `error` naming the path.
bool writePng(const Canvas& canvas, const std::string& path, std::string& error);

} // namespace velmora::art
