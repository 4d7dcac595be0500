#pragma once
// Decoding the editor's image files (PNG, JPEG) into RGBA pixels.

#include "igraphics/IGraphicsStructs.h"

namespace iplug {
namespace igraphics {

// Fills the bitmap's pixels, pixel size and path; false when the file cannot
// be read or decoded.
bool DecodeImageFile(const char* path, APIBitmap& bitmap);

// Writes RGBA pixels (rows top first) as a PNG; false when it cannot be written.
bool WritePNGFile(const char* path, int width, int height, const unsigned char* rgba);

} // namespace igraphics
} // namespace iplug
