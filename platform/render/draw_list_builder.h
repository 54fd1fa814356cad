#pragma once
// Builds one frame's DrawList from a scene, with no device involved: the background images,
// then the world (every enabled SpriteRenderer and ParticleSystem on a shown object, by
// sorting order, ties in creation order, seen through the main camera), then every
// registered DrawPass in the order the passes were added (the UI toolkit's canvases).
// The backend that owns the list draws it afterwards. One builder per backend; the pass
// registry is process-wide (main thread only) so the UI toolkit can plug in without the
// backend knowing it. A pass reads the output size from the list and asks list.IsOpaque
// whether a quad may be drawn without blending.

#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/render/draw_list.h"

class Behaviour;
class Camera;
class ParticleSystem;
class SpriteRenderer;

class DrawListBuilder {
 public:
  using PassId = int;

  // Adds pass after the passes already added; it runs on every list built from then on.
  // Returns the id that removes it.
  static PassId AddPass(DrawPass pass);
  // Removes the pass with that id; an unknown id is ignored.
  static void RemovePass(PassId id);
  static size_t PassCount();

  // The screen pixels per world unit and the world point at the output's centre.
  struct WorldView {
    Vec3 centre;
    float ppu = 0;
    float halfWidthPx = 0;
    float halfHeightPx = 0;
    float heightPx = 0;
  };

  // Replaces list's contents with the frame of scene on an output of that size in pixels.
  // list.spriteIsOpaque (the backend's knowledge) is kept and used.
  void Build(Scene& scene, int outputWidthPx, int outputHeightPx, DrawList& list);

 private:
  enum class Kind : uint8_t { Other, Camera, Sprite, Particles };
  struct WorldItem {
    int sortingOrder;
    Kind kind;
    const Behaviour* component;  // of the kind named by kind
  };

  Kind KindOf(const Behaviour& behaviour);
  void AddSprite(const SpriteRenderer& renderer, const WorldView& view, DrawList& list);
  void AddParticles(const ParticleSystem& system, const WorldView& view, DrawList& list);

  // What each concrete behaviour type is to the builder, found once per type: type_info
  // pointers compare in one step where a failed dynamic_cast walks the class hierarchy.
  std::vector<std::pair<const std::type_info*, Kind>> kinds_;
  std::vector<WorldItem> items_;
};
