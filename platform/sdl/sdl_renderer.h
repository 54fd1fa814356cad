#pragma once
// Rasterises a DrawList with an SDL_Renderer: clears to the list's colour unless an opaque
// background covers the output, then draws the commands in order. Textured quads go
// through SDL_RenderGeometry, consecutive quads sharing a texture and blend mode in one
// call; a large upright quad (a stretched background) is one copy, which the software
// renderer fills several times faster. Quads that cover their pixels fully (colour alpha 1
// and an opaque image, or a flat colour) are drawn without blending. Bitmaps are uploaded
// once per Bitmap::id and dropped after a frame that did not draw them. Clip rectangles
// nest by intersection. Owned by the window code, which keeps the SDL_Renderer alive for as
// long as this object lives.

#include <SDL2/SDL.h>  // prefixed: the test target has no SDL include path

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "platform/render/draw_list.h"
#include "platform/sdl/texture_cache.h"

class SdlRenderer {
 public:
  // Content is authored for a window this tall; taller outputs rasterise SVGs larger.
  static constexpr float kContentReferenceHeightPx = 960;

  explicit SdlRenderer(SDL_Renderer* renderer);
  ~SdlRenderer();
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Gets list ready to be built for an output that many pixels tall: the density SVGs are
  // rasterised at for it, and which sprites this renderer draws opaque
  // (DrawList::spriteIsOpaque, which makes their textures at that density).
  void Prepare(DrawList& list, int outputHeightPx);
  // Draws a list (prepared by Prepare, then built). Its sprites and bitmaps must stay
  // alive until this returns. Does not present.
  void Draw(const DrawList& list);

  // The SVG raster scale for an output of that height: a multiple of 0.5, at least 1,
  // so resizing the window re-rasterises only when the density changes by a step.
  static float RasterScaleFor(int outputHeightPx);

  // What the last Draw sent to SDL.
  struct FrameStats {
    int quads = 0;          // quads drawn (clipped-away ones not counted)
    int geometryCalls = 0;  // SDL_RenderGeometry calls
    int copies = 0;         // SDL_RenderCopyF calls
    int blendedQuads = 0;   // quads drawn with blending
    bool cleared = false;   // the frame began with a clear
  };
  const FrameStats& lastFrame() const { return stats_; }

  TextureCache& textures() { return textures_; }
  size_t BitmapTextureCount() const { return bitmaps_.size(); }

 private:
  struct BitmapTexture {
    SDL_Texture* texture = nullptr;  // null when the bitmap could not be uploaded
    bool opaque = false;
    uint64_t lastDrawnFrame = 0;
  };
  struct Resolved {
    SDL_Texture* texture = nullptr;
    bool opaque = false;  // the image has no transparent pixel (a flat colour counts)
    bool ok = false;      // false: nothing to draw
  };

  Resolved Resolve(const DrawQuad& quad);
  BitmapTexture& Upload(const Bitmap& bitmap);
  void DrawOne(const DrawQuad& quad, float outputAreaPx);
  void PushClip(const Rect& clipPx);
  void PopClip();
  void ApplyClip();
  void Flush();
  void DropUnusedBitmaps();

  SDL_Renderer* renderer_;
  TextureCache textures_;
  std::unordered_map<uint64_t, BitmapTexture> bitmaps_;
  uint64_t frame_ = 0;
  // The last sprite resolved, so runs of quads of one sprite skip the cache lookup.
  const Sprite* lastSprite_ = nullptr;
  Resolved lastResolved_;

  std::vector<SDL_Rect> clips_;  // the effective (intersected) clip of each level
  bool clippedAway_ = false;     // the current clip is empty: quads are skipped
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  bool batchOpen_ = false;
  SDL_Texture* batchTexture_ = nullptr;  // null: flat colour
  SDL_BlendMode batchBlend_ = SDL_BLENDMODE_BLEND;
  FrameStats stats_;
  bool warnedUnbalancedClip_ = false;
};
