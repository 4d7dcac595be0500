/*
 * Draws the panel with NanoVG into an off-screen framebuffer and reads the result back as RGBA
 * pixels or a PNG. The framebuffer is created before the NanoVG context, and drawing and text
 * calls do nothing while that context is null. A render clears the requested area, opens a NanoVG
 * frame and hands over to DrawPanel, so drawing coordinates are editor points rather than pixels.
 * Fonts and image textures belong to the NanoVG context: fonts are registered again with a new
 * one, and images are uploaded on first use.
 */
#include "igraphics/IGraphicsNanoVG.h"

#include <cmath>
#include <cstring>

// Must come before the GL headers, otherwise glext.h leaves out the prototypes of the framebuffer
// functions called below.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#define NANOVG_GL3 1
#include <nanovg.h>
#include <nanovg_gl.h>

#include "igraphics/IGraphicsImageDecode.h"

namespace iplug {
namespace igraphics {

namespace {

// Opacity scales alpha alone: A = 200 at opacity 0.5 gives 100. The product has to stay within 0
// to 255, since the cast to a byte does not clamp.
NVGcolor ToNVG(const IColor& c, float opacity = 1.f)
{
  return nvgRGBA(static_cast<unsigned char>(c.R), static_cast<unsigned char>(c.G), static_cast<unsigned char>(c.B),
                 static_cast<unsigned char>(std::lround(c.A * opacity)));
}

} // namespace

IGraphicsNanoVG::IGraphicsNanoVG(IGEditorDelegate& dlg, int w, int h, int fps, float scale)
  : IGraphics(dlg, w, h, fps, scale)
{
}

IGraphicsNanoVG::~IGraphicsNanoVG() = default;

bool IGraphicsNanoVG::CreateDrawingContext(std::string& error)
{
  if (!UpdateFramebuffer())
  {
    error = "cannot create the editor's framebuffer";
    return false;
  }
  // Stencil strokes stop overlapping parts of one stroke from blending twice, and they rely on the
  // stencil buffer attached in UpdateFramebuffer.
  mVG = nvgCreateGL3(NVG_ANTIALIAS | NVG_STENCIL_STROKES);
  if (!mVG)
  {
    error = "cannot create the NanoVG drawing context";
    DestroyDrawingContext();
    return false;
  }
  // OnFontLoaded skips fonts that arrive while there is no context, so those already held in
  // mFonts are registered here.
  for (const auto& font : mFonts)
    OnFontLoaded(font.first);
  return true;
}

// Each handle is tested first, so this also works after a partial setup or when called twice. The
// GL context that owns the objects must be current.
void IGraphicsNanoVG::DestroyDrawingContext()
{
  if (mVG)
  {
    // Image handles die with the context. Zeroing them makes FillWithBitmap upload the pixels
    // again instead of using a stale handle in the next context.
    for (auto& entry : mBitmapCache)
      entry.second->mImageHandle = 0;
    nvgDeleteGL3(mVG);
    mVG = nullptr;
  }
  if (mFBO)
    glDeleteFramebuffers(1, &mFBO);
  if (mColorRB)
    glDeleteRenderbuffers(1, &mColorRB);
  if (mDepthStencilRB)
    glDeleteRenderbuffers(1, &mDepthStencilRB);
  mFBO = mColorRB = mDepthStencilRB = 0;
  mFBOWidth = mFBOHeight = 0;
}

bool IGraphicsNanoVG::UpdateFramebuffer()
{
  // At least one pixel each way, because a zero-sized attachment makes a framebuffer incomplete.
  const int w = std::max(1, PixelWidth());
  const int h = std::max(1, PixelHeight());
  // An unchanged size keeps the existing pixels, which partial redraws depend on.
  if (mFBO && w == mFBOWidth && h == mFBOHeight)
    return true;
  if (!mFBO)
  {
    glGenFramebuffers(1, &mFBO);
    glGenRenderbuffers(1, &mColorRB);
    glGenRenderbuffers(1, &mDepthStencilRB);
  }
  // Allocating storage again under the same names discards the old contents, so a resize goes on
  // to clear the surface and mark all controls dirty.
  glBindRenderbuffer(GL_RENDERBUFFER, mColorRB);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, mDepthStencilRB);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, mFBO);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColorRB);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, mDepthStencilRB);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  mFBOWidth = w;
  mFBOHeight = h;
  // A new surface has nothing on it yet.
  glViewport(0, 0, w, h);
  glClearColor(0.f, 0.f, 0.f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SetAllControlsDirty();
  return complete;
}

void IGraphicsNanoVG::RenderToFramebuffer(const IRECT& area)
{
  if (!mVG)
    return;
  // The GL context must be current before UpdateFramebuffer, which may reallocate storage if the
  // size has changed since the last render.
  MakeCurrent();
  UpdateFramebuffer();
  const float scale = GetDrawScale();
  // Draw scale 1.5 on a screen scale of 2 gives 3 pixels per editor point.
  const float pixelsPerPoint = scale * GetScreenScale();
  glBindFramebuffer(GL_FRAMEBUFFER, mFBO);
  glViewport(0, 0, mFBOWidth, mFBOHeight);

  // Clear the area (whole pixels covering it; GL counts rows bottom-up).
  const int x0 = std::max(0, static_cast<int>(std::floor(area.L * pixelsPerPoint)));
  // Edges round outward so that partly covered pixels are included: at 1.5 pixels per point, T = 3
  // and B = 5 become rows 4 to 8 (from 4.5 and 7.5). The limits keep the box inside the
  // framebuffer.
  const int y0 = std::max(0, static_cast<int>(std::floor(area.T * pixelsPerPoint)));
  const int x1 = std::min(mFBOWidth, static_cast<int>(std::ceil(area.R * pixelsPerPoint)));
  const int y1 = std::min(mFBOHeight, static_cast<int>(std::ceil(area.B * pixelsPerPoint)));
  if (x1 <= x0 || y1 <= y0)
    return;
  glEnable(GL_SCISSOR_TEST);
  // The lower edge becomes GL's origin: with height 100, rows 10 to 30 from the top start at 70
  // from the bottom.
  glScissor(x0, mFBOHeight - y1, x1 - x0, y1 - y0);
  glClearColor(0.f, 0.f, 0.f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // Left enabled, the scissor would also restrict the full clear in UpdateFramebuffer.
  glDisable(GL_SCISSOR_TEST);

  // NanoVG gets the size without the screen scale and applies that as its pixel ratio: 1200 pixels
  // at screen scale 2 are 600 units. The draw scale is added separately by nvgScale.
  const float winW = static_cast<float>(mFBOWidth) / GetScreenScale();
  const float winH = static_cast<float>(mFBOHeight) / GetScreenScale();
  nvgBeginFrame(mVG, winW, winH, GetScreenScale());
  nvgScale(mVG, scale, scale);
  // The clip is taken from the rounded pixels, not from area, so everything just cleared is
  // painted again. Pixels 4 to 8 at 1.5 per point give 2.67 to 5.33; clipping to 3 to 5 would
  // leave dark edges.
  const IRECT clip(x0 / pixelsPerPoint, y0 / pixelsPerPoint, x1 / pixelsPerPoint, y1 / pixelsPerPoint);
  nvgScissor(mVG, clip.L, clip.T, clip.W(), clip.H());
  DrawPanel(clip);
  // NanoVG queues its shapes and issues the GL drawing here; glFinish then waits until the pixels
  // are complete.
  nvgEndFrame(mVG);
  glFinish();
}

bool IGraphicsNanoVG::ReadPixels(std::vector<unsigned char>& rgba, int& width, int& height)
{
  if (!mFBO)
    return false;
  MakeCurrent();
  width = mFBOWidth;
  height = mFBOHeight;
  std::vector<unsigned char> raw(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
  glBindFramebuffer(GL_FRAMEBUFFER, mFBO);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // GL rows run bottom-up; images top-down.
  rgba.resize(raw.size());
  const size_t row = static_cast<size_t>(width) * 4u;
  // With height 3, output row 0 comes from raw row 2.
  for (int y = 0; y < height; ++y)
    std::memcpy(&rgba[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(height - 1 - y) * row], row);
  return true;
}

bool IGraphicsNanoVG::WriteSnapshot(const char* path, std::string& error)
{
  if (!mVG)
  {
    error = "the editor has no drawing surface";
    return false;
  }
  const double now = GetTimeMs();
  for (int i = 0; i < NBubbleControls(); ++i)
    GetBubbleControl(i)->Update(now);
  RenderToFramebuffer(GetBounds());
  // The full render has covered all pending changes, so they need no further redraw.
  ClearAllDirty();
  std::vector<unsigned char> rgba;
  int w = 0, h = 0;
  if (!ReadPixels(rgba, w, h))
  {
    error = "cannot read the editor's pixels";
    return false;
  }
  if (!WritePNGFile(path, w, h, rgba.data()))
  {
    error = std::string("cannot write snapshot '") + path + "'";
    return false;
  }
  return true;
}

void IGraphicsNanoVG::OnFontLoaded(const std::string& fontID)
{
  if (!mVG)
    return;
  auto it = mFonts.find(fontID);
  // A font already registered under this name is left alone, which makes repeated calls harmless.
  if (it == mFonts.end() || nvgFindFont(mVG, fontID.c_str()) >= 0)
    return;
  // The final 0 leaves ownership with mFonts. NanoVG keeps reading this memory as it rasterises
  // glyphs, so the buffer must stay in place as long as the context lives.
  nvgCreateFontMem(mVG, fontID.c_str(), it->second->data(), static_cast<int>(it->second->size()), 0);
}

bool IGraphicsNanoVG::FontAvailable(const IText& text)
{
  return mVG && !text.mFont.empty() && nvgFindFont(mVG, text.mFont.c_str()) >= 0;
}

void IGraphicsNanoVG::DrawBitmapFrame(const IBitmap& bitmap, const IRECT& bounds, int frame)
{
  FillWithBitmap(bitmap, bounds, frame, nullptr);
}

void IGraphicsNanoVG::DrawBitmapCovering(const IBitmap& bitmap, const IRECT& bounds, const IRECT& area)
{
  FillWithBitmap(bitmap, bounds, 1, &area);
}

void IGraphicsNanoVG::FillWithBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame, const IRECT* cover)
{
  APIBitmap* api = bitmap.GetAPIBitmap();
  if (!mVG || !api)
    return;
  // Uploaded at the first draw and reused afterwards. A failed upload leaves the handle 0, so the
  // next draw tries again.
  if (!api->mImageHandle)
    api->mImageHandle = nvgCreateImageRGBA(mVG, api->mWidthPx, api->mHeightPx, 0, api->mPixels.data());
  if (!api->mImageHandle)
    return;
  const int n = std::max(1, bitmap.N());
  const float fw = static_cast<float>(bitmap.FrameWidth());
  const float fh = static_cast<float>(bitmap.FrameHeight());
  float srcX = 0.f, srcY = 0.f;
  // Frames count from 1. In a horizontal strip of 4 frames with total width 160, frame 3 starts at
  // 2 * 160 / 4 = 80.
  if (n > 1)
  {
    if (bitmap.GetFramesAreHorizontal())
      srcX = static_cast<float>((frame - 1) * bitmap.W() / n);
    else
      srcY = static_cast<float>((frame - 1) * bitmap.H() / n);
  }
  const float x = bounds.MW() - 0.5f * fw;
  const float y = bounds.MH() - 0.5f * fh;
  const float imgW = static_cast<float>(api->mWidthPx) / static_cast<float>(api->mScale);
  const float imgH = static_cast<float>(api->mHeightPx) / static_cast<float>(api->mScale);
  // The whole strip is shifted back so that the wanted frame lands on x. With x = 40 and srcX = 80
  // the image starts at -40, and the rectangle filled below hides the neighbouring frames.
  NVGpaint paint = nvgImagePattern(mVG, x - srcX, y - srcY, imgW, imgH, 0.f, api->mImageHandle, 1.f);
  nvgBeginPath(mVG);
  if (cover)
  {
    // The image's texture is clamped at its edges (no repeat flag), so past
    // them the pattern carries on with the outermost pixels.
    const float l = std::min(x, cover->L);
    const float t = std::min(y, cover->T);
    const float r = std::max(x + fw, cover->R);
    const float b = std::max(y + fh, cover->B);
    nvgRect(mVG, l, t, r - l, b - t);
  }
  else
    nvgRect(mVG, x, y, fw, fh);
  nvgFillPaint(mVG, paint);
  nvgFill(mVG);
}

void IGraphicsNanoVG::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3)
{
  if (!mVG)
    return;
  nvgBeginPath(mVG);
  nvgMoveTo(mVG, x1, y1);
  nvgLineTo(mVG, x2, y2);
  nvgLineTo(mVG, x3, y3);
  nvgClosePath(mVG);
  nvgFillColor(mVG, ToNVG(color));
  nvgFill(mVG);
}

void IGraphicsNanoVG::DrawBubble(const IBubbleControl& bubble, const IRECT& body, int pointerSide, float tipX,
                                 float tipY, float opacity)
{
  if (!mVG)
    return;
  const float r = bubble.GetRoundness();
  const float a = IBubbleControl::kArrowSize;
  nvgSave(mVG);
  // Applies to the shadow, fill and outline alike, so the colours below are passed without
  // opacity; nvgRestore undoes it.
  nvgGlobalAlpha(mVG, opacity);

  // Soft drop shadow under the body.
  const float off = IBubbleControl::kShadowOffset;
  const float blur = IBubbleControl::kShadowBlur;
  NVGpaint shadow = nvgBoxGradient(mVG, body.L + off, body.T + off, body.W(), body.H(), r, blur, nvgRGBA(0, 0, 0, 128),
                                   nvgRGBA(0, 0, 0, 0));
  nvgBeginPath(mVG);
  // The extra blur width on each side leaves room for the shadow to fade out.
  nvgRect(mVG, body.L - blur + off, body.T - blur + off, body.W() + 2.f * blur, body.H() + 2.f * blur);
  nvgFillPaint(mVG, shadow);
  nvgFill(mVG);

  // One outline: the rounded body with the pointer let into one side.
  const float L = body.L, T = body.T, R = body.R, B = body.B;
  // std::clamp is undefined when lo exceeds hi, which happens on a side too short for both corners
  // and the pointer. Limits 14 and 6 then give the middle, 10.
  auto clampTo = [](float v, float lo, float hi) { return lo > hi ? 0.5f * (lo + hi) : std::clamp(v, lo, hi); };
  nvgBeginPath(mVG);
  nvgMoveTo(mVG, L + r, T);
  if (pointerSide == IBubbleControl::kPointerTop)
  {
    // Only the base is kept off the rounded corners; the tip stays where asked, so the pointer can
    // slant. With L = 0, R = 100, r = 5, a = 10 and tipX = 3, the base runs from 5 to 25.
    const float cx = clampTo(tipX, L + r + a, R - r - a);
    nvgLineTo(mVG, cx - a, T);
    nvgLineTo(mVG, tipX, tipY);
    nvgLineTo(mVG, cx + a, T);
  }
  nvgLineTo(mVG, R - r, T);
  nvgArcTo(mVG, R, T, R, T + r, r);
  if (pointerSide == IBubbleControl::kPointerRight)
  {
    const float cy = clampTo(tipY, T + r + a, B - r - a);
    nvgLineTo(mVG, R, cy - a);
    nvgLineTo(mVG, tipX, tipY);
    nvgLineTo(mVG, R, cy + a);
  }
  nvgLineTo(mVG, R, B - r);
  nvgArcTo(mVG, R, B, R - r, B, r);
  if (pointerSide == IBubbleControl::kPointerBottom)
  {
    // The outline runs clockwise, so along the bottom the right end of the base comes first; the
    // other order would make the path cross itself.
    const float cx = clampTo(tipX, L + r + a, R - r - a);
    nvgLineTo(mVG, cx + a, B);
    nvgLineTo(mVG, tipX, tipY);
    nvgLineTo(mVG, cx - a, B);
  }
  nvgLineTo(mVG, L + r, B);
  nvgArcTo(mVG, L, B, L, B - r, r);
  if (pointerSide == IBubbleControl::kPointerLeft)
  {
    const float cy = clampTo(tipY, T + r + a, B - r - a);
    nvgLineTo(mVG, L, cy + a);
    nvgLineTo(mVG, tipX, tipY);
    nvgLineTo(mVG, L, cy - a);
  }
  nvgLineTo(mVG, L, T + r);
  nvgArcTo(mVG, L, T, L + r, T, r);
  nvgClosePath(mVG);
  nvgFillColor(mVG, ToNVG(bubble.GetFillColor()));
  nvgFill(mVG);
  // The path survives nvgFill, so the stroke follows the same outline.
  nvgStrokeColor(mVG, ToNVG(bubble.GetStrokeColor()));
  nvgStrokeWidth(mVG, IBubbleControl::kOutlineWidth);
  nvgStroke(mVG);
  nvgRestore(mVG);
}

IRECT IGraphicsNanoVG::MeasureText(const IText& text, const char* str)
{
  if (!str || !*str || !FontAvailable(text))
    return IRECT();
  nvgSave(mVG);
  nvgFontFace(mVG, text.mFont.c_str());
  nvgFontSize(mVG, text.mSize);
  nvgTextAlign(mVG, NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
  float bounds[4] = {0.f, 0.f, 0.f, 0.f};
  nvgTextBounds(mVG, 0.f, 0.f, str, nullptr, bounds);
  float ascender = 0.f, descender = 0.f, lineh = 0.f;
  nvgTextMetrics(mVG, &ascender, &descender, &lineh);
  nvgRestore(mVG);
  // Height comes from the font, not the string, so it is equal for all strings at one size. The
  // descender is negative: 12 and -4 give 16.
  return IRECT(0.f, 0.f, bounds[2] - bounds[0], ascender - descender);
}

void IGraphicsNanoVG::DrawText(const IText& text, const char* str, const IRECT& bounds, float opacity)
{
  if (!str || !*str || !FontAvailable(text))
    return;
  nvgSave(mVG);
  nvgFontFace(mVG, text.mFont.c_str());
  nvgFontSize(mVG, text.mSize);
  nvgFillColor(mVG, ToNVG(text.mFGColor, opacity));
  // Alignment and anchor must change together: left-aligned text starts at bounds.L, right-aligned
  // text ends at bounds.R.
  int align = NVG_ALIGN_CENTER;
  float x = bounds.MW();
  if (text.mAlign == EAlign::Near)
  {
    align = NVG_ALIGN_LEFT;
    x = bounds.L;
  }
  else if (text.mAlign == EAlign::Far)
  {
    align = NVG_ALIGN_RIGHT;
    x = bounds.R;
  }
  int valign = NVG_ALIGN_MIDDLE;
  float y = bounds.MH();
  if (text.mVAlign == EVAlign::Top)
  {
    valign = NVG_ALIGN_TOP;
    y = bounds.T;
  }
  else if (text.mVAlign == EVAlign::Bottom)
  {
    valign = NVG_ALIGN_BOTTOM;
    y = bounds.B;
  }
  nvgTextAlign(mVG, align | valign);
  // Bounds only position the text; a longer string runs past them without wrapping.
  nvgText(mVG, x, y, str, nullptr);
  nvgRestore(mVG);
}

} // namespace igraphics
} // namespace iplug
