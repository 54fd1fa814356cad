#pragma once
// Builds one frame's DrawList from a scene, with no device involved: the background images,
// then the world (every enabled SpriteRenderer and ParticleSystem on a shown object, by
// sorting order, ties in creation order, seen through the main camera), then every pass of
// the given DrawPasses in the order they were added (the UI toolkit's canvases). The
// engine owns one builder and its passes (Engine::BuildDrawList, Engine::AddDrawPass);
// the backend draws the list afterwards. A pass reads the output size from the list and
// asks list.IsOpaque whether a quad may be drawn without blending.

#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/render/draw_list.h"

class Behaviour;
class Camera;
class ParticleSystem;
class SpriteRenderer;

// The passes that run after the world, in the order they were added; owned by whoever
// builds lists with them (the engine). Main thread only.
class DrawPasses {
 public:
  using Id = int;

  // Adds pass after those already added; it runs in every list built from then on.
  // Returns the id that removes it.
  Id Add(DrawPass pass);
  // Removes the pass with that id; an unknown id is ignored.
  void Remove(Id id);
  size_t Count() const { return passes_.size(); }
  // Runs every pass in order. A pass may add or remove passes; that takes effect from the
  // pass after it on.
  void Run(Scene& scene, DrawList& list) const;

 private:
  struct Entry {
    Id id;
    DrawPass pass;
  };
  std::vector<Entry> passes_;
  Id nextId_ = 1;
};

class DrawListBuilder {
 public:

  // The screen pixels per world unit and the world point at the output's centre.
  struct WorldView {
    Vec3 centre;
    float ppu = 0;
    float halfWidthPx = 0;
    float halfHeightPx = 0;
    float heightPx = 0;
  };

  // Replaces list's contents with the frame of scene on an output of that size in pixels,
  // the passes after the world. list.spriteIsOpaque (the backend's knowledge) is kept and
  // used.
  void Build(Scene& scene, const DrawPasses& passes, int outputWidthPx, int outputHeightPx, DrawList& list);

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
