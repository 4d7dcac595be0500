// TrueType text for the panel art, rasterised with stb_truetype.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/art/ArtCanvas.h"

namespace velmora::art {

enum class Align
{
  kLeft,
  kCenter,
  kRight
};

class Font
{
public:
  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Reads and parses a .ttf file. On failure returns false and sets `error`
  // to a message naming the file.
  bool load(const std::string& path, std::string& error);

  // Width of `text` (ASCII) in points at `sizePt`, with `tracking` points
  // added after every character but the last.
  double measure(const std::string& text, double sizePt, double tracking = 0.0) const;

  // Draws `text` with its baseline at y; x is the left end, centre or right end
  // as `align` says.
  void draw(Canvas& canvas, const std::string& text, double x, double y, double sizePt, Color color,
            Align align = Align::kLeft, double tracking = 0.0) const;

  // Height of capital letters in points at `sizePt`, for centring a label.
  double capHeight(double sizePt) const;

private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

} // namespace velmora::art
