#pragma once
// Builds one frame's DrawList from a scene, with no device involved: the background images,
// then the world (every enabled SpriteRenderer and ParticleSystem on a shown object, by
// sorting order, ties in creation order, seen through the main camera), then every pass of
// the given DrawPasses in the order they were added (the UI toolkit's canvases). The
// engine owns one builder and its passes (Engine::BuildDrawList, Engine::AddDrawPass);
// the backend draws the list afterwards. A pass reads the output size from the list and
// asks list.IsOpaque whether a quad may be drawn without blending.
//
// Layering: a renderer on an object below another object's SpriteRenderer (an enemy's
// visor, eyes, glow) is part of the topmost such sprite's picture. It draws next to that
// sprite, not among the whole world's orders: the group takes its place by the top
// sprite's order and creation, and inside the group the members go by their own orders
// (below the top sprite's order before it, the rest after it). Each member's alpha is
// multiplied by the top sprite's alpha, so a decoration fades with the body it sits on.

#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/render/draw_list.h"

class Behaviour;
class Camera;
class Object;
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
    int groupOrder;    // sorting order of the group's top sprite (its own for a lone item)
    int group;         // the group's place in creation order
    int sortingOrder;  // its own order inside the group
    bool member;       // layered on a top sprite, not the top sprite itself
    float groupAlpha;  // the top sprite's alpha for a member, 1 otherwise
    const SpriteRenderer* top;  // the group's top sprite for a member
    Kind kind;
    const Behaviour* component;  // of the kind named by kind
  };

  // The topmost enabled SpriteRenderer on an ancestor of object, or nullptr.
  static const SpriteRenderer* LayerTop(const Object& object);
  void AddItem(const Behaviour& component, Kind kind, int sortingOrder);

  Kind KindOf(const Behaviour& behaviour);
  void AddSprite(const SpriteRenderer& renderer, float alpha, const WorldView& view, DrawList& list);
  void AddParticles(const ParticleSystem& system, float alpha, const WorldView& view, DrawList& list);

  // What each concrete behaviour type is to the builder, found once per type: type_info
  // pointers compare in one step where a failed dynamic_cast walks the class hierarchy.
  std::vector<std::pair<const std::type_info*, Kind>> kinds_;
  std::vector<WorldItem> items_;
};
