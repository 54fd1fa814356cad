#include "platform/sdl/sdl_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/image.h"
#include "platform/object.h"
#include "platform/particle_system.h"
#include "platform/scene.h"
#include "platform/sprite_renderer.h"

namespace {

Uint8 ToByte(float channel) { return static_cast<Uint8>(std::lround(Clamp01(channel) * 255.0f)); }

SDL_Color ToSdl(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer), textures_(renderer) {}

float SdlRenderer::RasterScaleFor(int outputHeightPx) {
  float steps = std::ceil(static_cast<float>(outputHeightPx) / kContentReferenceHeightPx * 2.0f - 1e-3f);
  return std::max(1.0f, steps / 2.0f);
}

void SdlRenderer::Draw(Scene& scene) {
  int widthPx = 0, heightPx = 0;
  if (SDL_GetRendererOutputSize(renderer_, &widthPx, &heightPx) != 0) return;
  Draw(scene, widthPx, heightPx);
}

void SdlRenderer::Draw(Scene& scene, int outputWidthPx, int outputHeightPx) {
  if (outputWidthPx <= 0 || outputHeightPx <= 0) return;
  stats_ = {};
  textures_.SetRasterScale(RasterScaleFor(outputHeightPx));
  Collect(scene);
  SDL_Color clear = ToSdl(camera_ ? camera_->backgroundColor : Color::Black());
  SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
  SDL_RenderClear(renderer_);

  for (const Image* image : images_) DrawImage(*image, outputWidthPx, outputHeightPx);

  float ortho = camera_ ? camera_->orthographicSize : 5.0f;
  WorldView view;
  view.centre = camera_ ? camera_->object().Position() : Vec3::Zero();
  view.heightPx = static_cast<float>(outputHeightPx);
  view.ppu = ortho > 0 ? view.heightPx / (2 * ortho) : 0.0f;
  view.halfWidthPx = static_cast<float>(outputWidthPx) / 2;
  view.halfHeightPx = view.heightPx / 2;
  for (const DrawItem& item : items_) {
    if (item.kind == Kind::Particles)
      DrawParticles(static_cast<const ParticleSystem&>(*item.component), view);
    else
      DrawSprite(static_cast<const SpriteRenderer&>(*item.component), view);
  }
  Flush();
}

SdlRenderer::Kind SdlRenderer::KindOf(const Behaviour& behaviour) {
  const std::type_info* type = &typeid(behaviour);
  for (const auto& [known, kind] : kinds_)
    if (known == type) return kind;
  Kind kind = Kind::Other;
  if (dynamic_cast<const Camera*>(&behaviour)) kind = Kind::Camera;
  else if (dynamic_cast<const Image*>(&behaviour)) kind = Kind::Image;
  else if (dynamic_cast<const SpriteRenderer*>(&behaviour)) kind = Kind::Sprite;
  else if (dynamic_cast<const ParticleSystem*>(&behaviour)) kind = Kind::Particles;
  kinds_.emplace_back(type, kind);
  return kind;
}

void SdlRenderer::Collect(Scene& scene) {
  camera_ = nullptr;
  images_.clear();
  items_.clear();
  for (Behaviour* b : scene.FindAll<Behaviour>(false)) {
    if (!b->enabled()) continue;
    switch (KindOf(*b)) {
      case Kind::Camera:
        if (!camera_) camera_ = static_cast<Camera*>(b);
        break;
      case Kind::Image:
        if (auto* image = static_cast<const Image*>(b); image->sprite && image->color.a > 0) images_.push_back(image);
        break;
      case Kind::Sprite:
        if (auto* sprite = static_cast<const SpriteRenderer*>(b); sprite->sprite && sprite->color.a > 0)
          items_.push_back({sprite->sortingOrder, sprite, Kind::Sprite});
        break;
      case Kind::Particles:
        if (auto* particles = static_cast<const ParticleSystem*>(b); particles->sprite && particles->HasParticles())
          items_.push_back({particles->sortingOrder, particles, Kind::Particles});
        break;
      case Kind::Other:
        break;
    }
  }
  std::stable_sort(images_.begin(), images_.end(),
                   [](const Image* a, const Image* b) { return a->sortingOrder < b->sortingOrder; });
  std::stable_sort(items_.begin(), items_.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.sortingOrder < b.sortingOrder; });
}

void SdlRenderer::DrawImage(const Image& image, int widthPx, int heightPx) {
  SDL_Texture* texture = textures_.Get(image.sprite);
  if (!texture) return;
  SDL_Color color = ToSdl(image.color);
  float w = static_cast<float>(widthPx), h = static_cast<float>(heightPx);
  Vec2 tile = image.TileSizePx(h);
  if (!image.tiled || tile.x < 1 || tile.y < 1) {
    // A stretched image is an unrotated copy over the whole output: the renderer's copy
    // path fills it several times faster than geometry does on the software renderer.
    Flush();
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    const SDL_FRect whole{0, 0, w, h};
    SDL_RenderCopyF(renderer_, texture, nullptr, &whole);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    ++stats_.quads;
    return;
  }
  // Tiles start at the lower-left corner; the last column and row are cut to the screen,
  // showing the part of the tile that lies on screen.
  for (float y = 0; y < h; y += tile.y) {
    float top = std::min(y + tile.y, h);
    float vTop = 1 - (top - y) / tile.y;
    for (float x = 0; x < w; x += tile.x) {
      float right = std::min(x + tile.x, w);
      const SDL_FPoint corners[4] = {{x, h - y}, {right, h - y}, {right, h - top}, {x, h - top}};
      const float uv[4] = {0, 1, (right - x) / tile.x, vTop};
      AddQuad(texture, corners, uv, color);
    }
  }
}

void SdlRenderer::DrawSprite(const SpriteRenderer& renderer, const WorldView& view) {
  SDL_Texture* texture = textures_.Get(renderer.sprite);
  if (!texture) return;
  const Sprite& sprite = *renderer.sprite;
  Vec2 size = sprite.SizeUnits();
  float x0 = -sprite.pivot.x * size.x, x1 = x0 + size.x;
  float y0 = -sprite.pivot.y * size.y, y1 = y0 + size.y;
  // The object's full transform, then the camera's orthographic projection, flattened
  // into one 2D affine map from sprite space to SDL pixels (y down).
  const Mat4 world = renderer.object().LocalToWorld();
  const float* m = world.m;
  float ax = m[0] * view.ppu, bx = m[4] * view.ppu;
  float cx = (m[12] - view.centre.x) * view.ppu + view.halfWidthPx;
  float ay = -m[1] * view.ppu, by = -m[5] * view.ppu;
  float cy = view.heightPx - ((m[13] - view.centre.y) * view.ppu + view.halfHeightPx);
  auto at = [&](float x, float y) { return SDL_FPoint{ax * x + bx * y + cx, ay * x + by * y + cy}; };
  const SDL_FPoint corners[4] = {at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)};
  float u0 = renderer.flipX ? 1.0f : 0.0f, v0 = renderer.flipY ? 0.0f : 1.0f;
  const float uv[4] = {u0, v0, 1 - u0, 1 - v0};
  AddQuad(texture, corners, uv, ToSdl(renderer.color));
}

void SdlRenderer::DrawParticles(const ParticleSystem& system, const WorldView& view) {
  SDL_Texture* texture = textures_.Get(system.sprite);
  if (!texture) return;
  Vec2 size = system.sprite->SizeUnits();
  float longer = std::max(size.x, size.y);
  if (longer <= 0) return;
  const float uv[4] = {0, 1, 1, 0};
  for (const ParticleSystem::Particle& p : system.Particles()) {
    if (p.color.a <= 0 || p.size <= 0) continue;
    Vec3 centre = system.WorldPosition(p);
    float halfW = size.x / longer * p.size * view.ppu / 2, halfH = size.y / longer * p.size * view.ppu / 2;
    float sx = (centre.x - view.centre.x) * view.ppu + view.halfWidthPx;
    float sy = view.heightPx - ((centre.y - view.centre.y) * view.ppu + view.halfHeightPx);
    const SDL_FPoint corners[4] = {
        {sx - halfW, sy + halfH}, {sx + halfW, sy + halfH}, {sx + halfW, sy - halfH}, {sx - halfW, sy - halfH}};
    AddQuad(texture, corners, uv, ToSdl(p.color));
  }
}

void SdlRenderer::AddQuad(SDL_Texture* texture, const SDL_FPoint corners[4], const float uv[4], SDL_Color color) {
  if (texture != batchTexture_) {
    Flush();
    batchTexture_ = texture;
  }
  ++stats_.quads;
  int base = static_cast<int>(vertices_.size());
  const SDL_FPoint texCoords[4] = {{uv[0], uv[1]}, {uv[2], uv[1]}, {uv[2], uv[3]}, {uv[0], uv[3]}};
  for (int i = 0; i < 4; ++i) vertices_.push_back({corners[i], color, texCoords[i]});
  for (int offset : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + offset);
}

void SdlRenderer::Flush() {
  if (!vertices_.empty()) {
    SDL_RenderGeometry(renderer_, batchTexture_, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
    ++stats_.geometryCalls;
  }
  vertices_.clear();
  indices_.clear();
  batchTexture_ = nullptr;
}
