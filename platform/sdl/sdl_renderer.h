#pragma once
// Draws a scene with an SDL_Renderer: clears to the main camera's background colour, draws
// the full-screen Images, then every SpriteRenderer and particle on shown objects by
// sorting order (ties in creation order) as textured, tinted quads through
// SDL_RenderGeometry, batching consecutive quads that share a texture. Owned by the window
// code, which keeps the SDL_Renderer alive for as long as this object lives.

#include <SDL2/SDL.h>  // prefixed: the test target has no SDL include path

#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/sdl/texture_cache.h"

class Behaviour;
class Camera;
class Image;
class Scene;

class SdlRenderer {
 public:
  // Content is authored for a window this tall; taller outputs rasterise SVGs larger.
  static constexpr float kContentReferenceHeightPx = 960;

  explicit SdlRenderer(SDL_Renderer* renderer);
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Draws at the renderer's real output size (SDL_GetRendererOutputSize).
  void Draw(Scene& scene);
  // Draws onto an output of that size in pixels. Does not present.
  void Draw(Scene& scene, int outputWidthPx, int outputHeightPx);

  // The SVG raster scale for an output of that height: a multiple of 0.5, at least 1,
  // so resizing the window re-rasterises only when the density changes by a step.
  static float RasterScaleFor(int outputHeightPx);

  // What the last Draw sent to SDL: quads drawn and SDL_RenderGeometry calls made.
  struct FrameStats {
    int quads = 0;
    int geometryCalls = 0;
  };
  const FrameStats& lastFrame() const { return stats_; }

  TextureCache& textures() { return textures_; }

 private:
  struct WorldView {
    Vec3 centre;         // camera position, world units
    float ppu;           // screen pixels per world unit
    float halfWidthPx;
    float halfHeightPx;
    float heightPx;
  };
  enum class Kind { Other, Camera, Image, Sprite, Particles };
  struct DrawItem {
    int sortingOrder;
    const Behaviour* component;  // of the kind named by kind
    Kind kind;
  };

  // One pass over the shown behaviours: the main camera, the images, the world's quads.
  void Collect(Scene& scene);
  Kind KindOf(const Behaviour& behaviour);
  void DrawImage(const Image& image, int widthPx, int heightPx);
  void DrawSprite(const class SpriteRenderer& renderer, const WorldView& view);
  void DrawParticles(const class ParticleSystem& system, const WorldView& view);

  // Queues one quad; corners are in SDL pixels (y down) in the order lower-left,
  // lower-right, upper-right, upper-left, and uv gives the texture's u0, v0, u1, v1
  // at the lower-left and upper-right corners.
  void AddQuad(SDL_Texture* texture, const SDL_FPoint corners[4], const float uv[4], SDL_Color color);
  void Flush();

  SDL_Renderer* renderer_;
  TextureCache textures_;
  Camera* camera_ = nullptr;
  std::vector<const Image*> images_;
  std::vector<DrawItem> items_;
  // What each concrete behaviour type is to the renderer, found once per type: type_info
  // pointers compare in one step where a failed dynamic_cast walks the class hierarchy.
  std::vector<std::pair<const std::type_info*, Kind>> kinds_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  SDL_Texture* batchTexture_ = nullptr;
  FrameStats stats_;
};
