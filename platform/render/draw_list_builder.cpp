/*
 * Turns a scene into a paint-ordered list of quads in output pixels. Build gathers the visible
 * sprites and particle systems into items_, sorts them by layering group, then appends
 * backgrounds, world quads and finally the passes. The order of those appends is the paint order.
 * The kinds_ cache lasts from frame to frame, while items_ is refilled by each build.
 */
#include "platform/render/draw_list_builder.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/object.h"
#include "platform/particle_system.h"
#include "platform/render/background_pass.h"
#include "platform/scene.h"
#include "platform/sprite_renderer.h"

DrawPasses::Id DrawPasses::Add(DrawPass pass) {
  passes_.push_back({nextId_, std::move(pass)});
  // Ids are not reused, so a stale id cannot remove a later pass.
  return nextId_++;
}

void DrawPasses::Remove(Id id) {
  std::erase_if(passes_, [id](const Entry& e) { return e.id == id; });
}

void DrawPasses::Run(Scene& scene, DrawList& list) const {
  // By index: a pass may add or remove passes; those take effect from the next one on.
  for (size_t i = 0; i < passes_.size(); ++i) {
    DrawPass pass = passes_[i].pass;  // a copy, in case the pass removes itself
    pass(scene, list);
  }
}

DrawListBuilder::Kind DrawListBuilder::KindOf(const Behaviour& behaviour) {
  // On a polymorphic reference typeid gives the concrete type, so a class derived from
  // SpriteRenderer gets its own entry, which the casts below resolve to Sprite.
  const std::type_info* type = &typeid(behaviour);
  for (const auto& [known, kind] : kinds_)
    if (known == type) return kind;
  Kind kind = Kind::Other;
  if (dynamic_cast<const Camera*>(&behaviour)) kind = Kind::Camera;
  else if (dynamic_cast<const SpriteRenderer*>(&behaviour)) kind = Kind::Sprite;
  else if (dynamic_cast<const ParticleSystem*>(&behaviour)) kind = Kind::Particles;
  kinds_.emplace_back(type, kind);
  return kind;
}

void DrawListBuilder::Build(Scene& scene, const DrawPasses& passes, int outputWidthPx, int outputHeightPx,
                            DrawList& list) {
  list.Clear(outputWidthPx, outputHeightPx);
  // With no area to draw on, the list stays empty and the passes do not run.
  if (outputWidthPx <= 0 || outputHeightPx <= 0) return;

  // One pass over the shown behaviours finds the main camera (the first enabled one, as
  // Camera::Main) and the world's quads.
  const Camera* camera = nullptr;
  items_.clear();
  for (Behaviour* b : scene.FindAll<Behaviour>(false)) {
    if (!b->enabled()) continue;
    switch (KindOf(*b)) {
      case Kind::Camera:
        if (!camera) camera = static_cast<const Camera*>(b);
        break;
      case Kind::Sprite:
        // A sprite skipped here can still be the top sprite of objects below it, because LayerTop
        // checks only that it is enabled.
        if (auto* sprite = static_cast<const SpriteRenderer*>(b); sprite->sprite && sprite->color.a > 0)
          AddItem(*sprite, Kind::Sprite, sprite->sortingOrder);
        break;
      case Kind::Particles:
        if (auto* particles = static_cast<const ParticleSystem*>(b); particles->sprite && particles->HasParticles())
          AddItem(*particles, Kind::Particles, particles->sortingOrder);
        break;
      case Kind::Other:
        break;
    }
  }
  // The group decides before an item's own order does. For a body at order 5 with a shadow at 4
  // and a visor at 6, all three have group order 5 and draw as shadow, body, visor; an unrelated
  // sprite at 6 follows them all, even the visor.
  std::stable_sort(items_.begin(), items_.end(), [](const WorldItem& a, const WorldItem& b) {
    if (a.groupOrder != b.groupOrder) return a.groupOrder < b.groupOrder;
    if (a.group != b.group) return a.group < b.group;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    return !a.member && b.member;  // at one order the top sprite comes first
  });
  if (camera) list.clearColor = camera->backgroundColor;

  // This must precede the world quads, both to lie beneath them and to find the list still empty.
  AddBackgroundImages(scene, list);

  const float ortho = camera ? camera->orthographicSize : 5.0f;
  WorldView view;
  view.centre = camera ? camera->object().Position() : Vec3::Zero();
  view.heightPx = static_cast<float>(outputHeightPx);
  // An orthographic size is half the visible height: 1080 pixels at size 5 give 108 pixels per
  // unit. A size of zero or less gives 0, which shrinks world quads to a point instead of dividing
  // by zero.
  view.ppu = ortho > 0 ? view.heightPx / (2 * ortho) : 0.0f;
  view.halfWidthPx = static_cast<float>(outputWidthPx) / 2;
  view.halfHeightPx = view.heightPx / 2;
  for (const WorldItem& item : items_) {
    // A fully transparent top sprite hides its members too.
    if (item.groupAlpha <= 0) continue;
    if (item.kind == Kind::Particles)
      AddParticles(static_cast<const ParticleSystem&>(*item.component), item.groupAlpha, view, list);
    else
      AddSprite(static_cast<const SpriteRenderer&>(*item.component), item.groupAlpha, view, list);
  }

  passes.Run(scene, list);
}

const SpriteRenderer* DrawListBuilder::LayerTop(const Object& object) {
  const SpriteRenderer* top = nullptr;
  // The walk continues to the root and keeps the last match. For a glow under a visor under a
  // body, both glow and visor get the body, so groups never nest. Starting at the parent keeps a
  // sprite from being its own top.
  for (const Object* o = object.parent(); o; o = o->parent())
    if (auto* sprite = o->GetBehaviour<SpriteRenderer>(); sprite && sprite->enabled()) top = sprite;
  return top;
}

void DrawListBuilder::AddItem(const Behaviour& component, Kind kind, int sortingOrder) {
  const SpriteRenderer* top = LayerTop(component.object());
  // Groups are numbered by their first item in creation order. A member joins its top
  // sprite's group: the top sprite (or another member) is found a few items back, since a
  // decoration is made right after its body.
  int group = static_cast<int>(items_.size());
  if (top)
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
      if (it->component == top || it->top == top) {
        group = it->group;
        break;
      }
  // A member takes its top sprite's order and alpha for the group but keeps its own order within
  // it. An item without a top sprite uses its own order and alpha 1.
  items_.push_back({top ? top->sortingOrder : sortingOrder, group, sortingOrder, top != nullptr,
                    top ? top->color.a : 1.0f, top, kind, &component});
}

void DrawListBuilder::AddSprite(const SpriteRenderer& renderer, float alpha, const WorldView& view, DrawList& list) {
  const Sprite& sprite = *renderer.sprite;
  Vec2 size = sprite.SizeUnits();
  // The pivot is the sprite's local origin: a width of 2 with pivot 0.5 spans -1 to 1.
  float x0 = -sprite.pivot.x * size.x, x1 = x0 + size.x;
  float y0 = -sprite.pivot.y * size.y, y1 = y0 + size.y;
  // The object's full transform, then the camera's orthographic projection, flattened
  // into one 2D affine map from sprite space to output pixels (y down).
  const Mat4 world = renderer.object().LocalToWorld();
  // The matrix is column-major: m[0] and m[1] hold the x axis, m[4] and m[5] the y axis, m[12] and
  // m[13] the position. The y terms are negated because pixels grow downward. At 108 pixels per
  // unit and height 1080, an object one unit above the camera gets cy = 1080 - (108 + 540) = 432.
  const float* m = world.m;
  float ax = m[0] * view.ppu, bx = m[4] * view.ppu;
  float cx = (m[12] - view.centre.x) * view.ppu + view.halfWidthPx;
  float ay = -m[1] * view.ppu, by = -m[5] * view.ppu;
  float cy = view.heightPx - ((m[13] - view.centre.y) * view.ppu + view.halfHeightPx);
  auto at = [&](float x, float y) { return Vec2{ax * x + bx * y + cx, ay * x + by * y + cy}; };
  DrawQuad quad;
  quad.corners[0] = at(x0, y0);
  quad.corners[1] = at(x1, y0);
  quad.corners[2] = at(x1, y1);
  quad.corners[3] = at(x0, y1);
  // Flipping swaps texture coordinates and leaves the corners alone, so the image mirrors in place
  // even with an off-centre pivot.
  float u0 = renderer.flipX ? 1.0f : 0.0f, v0 = renderer.flipY ? 0.0f : 1.0f;
  quad.uv[0] = u0;
  quad.uv[1] = v0;
  quad.uv[2] = 1 - u0;
  quad.uv[3] = 1 - v0;
  quad.color = renderer.color;
  quad.color.a *= alpha;
  list.AddQuad(quad, renderer.sprite);
}

void DrawListBuilder::AddParticles(const ParticleSystem& system, float alpha, const WorldView& view, DrawList& list) {
  Vec2 size = system.sprite->SizeUnits();
  // A particle's size sets its longer side and the other follows the sprite's proportions. A 2 by
  // 1 sprite at size 3 and 100 pixels per unit has half extents of 150 and 75 pixels. The check
  // below prevents a division by zero.
  float longer = std::max(size.x, size.y);
  if (longer <= 0) return;
  DrawQuad quad;
  for (const ParticleSystem::Particle& p : system.Particles()) {
    if (p.color.a <= 0 || p.size <= 0) continue;
    Vec3 centre = system.WorldPosition(p);
    float halfW = size.x / longer * p.size * view.ppu / 2, halfH = size.y / longer * p.size * view.ppu / 2;
    float sx = (centre.x - view.centre.x) * view.ppu + view.halfWidthPx;
    float sy = view.heightPx - ((centre.y - view.centre.y) * view.ppu + view.halfHeightPx);
    // Particles are drawn upright from their centre alone; adding halfH gives the lower edge
    // because y grows downward.
    quad.corners[0] = {sx - halfW, sy + halfH};
    quad.corners[1] = {sx + halfW, sy + halfH};
    quad.corners[2] = {sx + halfW, sy - halfH};
    quad.corners[3] = {sx - halfW, sy - halfH};
    quad.color = p.color;
    quad.color.a *= alpha;
    list.AddQuad(quad, system.sprite);
  }
}
