// The panel's images: each function draws one film strip (frames stacked
// vertically, frame 1 at the top) or the background at `scale` pixels per point.
#pragma once

#include "tools/art/ArtCanvas.h"
#include "tools/art/ArtText.h"

namespace velmora::art {

struct Fonts
{
  Font regular; // Roboto-Regular
  Font medium;  // Roboto-Medium: labels
  Font bold;    // Roboto-Bold: the product name
};

Canvas renderBackground(const Fonts& fonts, int scale);
Canvas renderBigKnobStrip(int scale);
Canvas renderModeKnobStrip(int scale);
Canvas renderButtonStrip(int scale);
Canvas renderOsSwitchStrip(const Fonts& fonts, int scale);

// Shared materials.
Color inkColor();        // printed legend on the faceplate
Color lampColor(double); // the amber lamp, 0 dark .. 1 fully lit

} // namespace velmora::art
