#pragma once
// IGraphicsNanoVG: the drawing layer of the graphics context, over NanoVG's
// OpenGL 3 back end. It draws into a framebuffer object that holds the
// panel's pixels (colour RGBA8 plus depth and stencil for NanoVG's fills);
// the platform class makes the GL context and shows or reads the pixels.

#include <vector>

#include "igraphics/IGraphics.h"

struct NVGcontext;

namespace iplug {
namespace igraphics {

class IGraphicsNanoVG : public IGraphics
{
public:
  IGraphicsNanoVG(IGEditorDelegate& dlg, int w, int h, int fps, float scale);
  ~IGraphicsNanoVG() override;

  void DrawBitmapFrame(const IBitmap& bitmap, const IRECT& bounds, int frame) override;
  void DrawBitmapCovering(const IBitmap& bitmap, const IRECT& bounds, const IRECT& area) override;
  void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3) override;
  void DrawBubble(const IBubbleControl& bubble, const IRECT& body, int pointerSide, float tipX, float tipY,
                  float opacity) override;
  IRECT MeasureText(const IText& text, const char* str) override;
  void DrawText(const IText& text, const char* str, const IRECT& bounds, float opacity) override;

  NVGcontext* GetVG() const { return mVG; }
  // Renders the area (editor points) of the panel into the framebuffer.
  void RenderToFramebuffer(const IRECT& area);
  // The framebuffer's pixels, RGBA rows top first.
  bool ReadPixels(std::vector<unsigned char>& rgba, int& width, int& height);
  // Renders the whole panel as it looks now and writes it as a PNG; on
  // failure the reason goes to error.
  bool WriteSnapshot(const char* path, std::string& error);

protected:
  // With a GL 3.3 context current: the framebuffer and the NanoVG context.
  bool CreateDrawingContext(std::string& error);
  void DestroyDrawingContext();
  // A framebuffer of the current pixel size.
  bool UpdateFramebuffer();
  unsigned int GetFramebuffer() const { return mFBO; }
  void OnFontLoaded(const std::string& fontID) override;
  virtual void MakeCurrent() {}

private:
  bool FontAvailable(const IText& text);
  // The frame of the bitmap at its own size centred in bounds, over the
  // frame's rectangle or, with cover, over its union with cover.
  void FillWithBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame, const IRECT* cover);

  NVGcontext* mVG = nullptr;
  unsigned int mFBO = 0;
  unsigned int mColorRB = 0;
  unsigned int mDepthStencilRB = 0;
  int mFBOWidth = 0;
  int mFBOHeight = 0;
};

} // namespace igraphics
} // namespace iplug
