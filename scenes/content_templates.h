#pragma once
// Content values that stand for engine assets: sprites named by a path inside the content
// folder, and object templates written out in JSON (a transform, an optional sprite, an
// optional particle burst, children). The returned handles are shared read-only data.
//
// A template object's keys, all optional:
//   name, position [x, y, z], rotation [x, y, z] (Euler degrees), scale (a number or
//   [x, y, z]), layer (0 to 31), active, sprite {image, color, sortingOrder, flipX, flipY},
//   particles {image, startColor, burstCount, rateOverTime, looping, duration, maxParticles,
//   shapeRadius, scaleWithObject, lifetimeSeconds, startSpeedMin, startSpeedMax (negative:
//   inward), startSize, endSizeFactor, gravity [x, y], fadeOut, sortingOrder, playOnAwake},
//   children [template objects].

#include <vector>

#include "platform/math.h"
#include "platform/sprite.h"
#include "platform/template.h"
#include "scenes/content_reader.h"

class Object;
class SpriteRenderer;

// A sprite renderer as content writes it: {image, color, sortingOrder, flipX, flipY}; only
// image is required.
struct SpriteSettings {
  SpriteRef sprite;
  Color color = Color::White();
  int sortingOrder = 0;
  bool flipX = false;
  bool flipY = false;

  static SpriteSettings Parse(const JsonValue& value);
  // Adds a SpriteRenderer with these settings to object.
  SpriteRenderer* AddTo(Object& object) const;
};

// The sprite at the content path in value, sized one world unit on its longer side. A file
// that does not load is a ContentError naming the file and the reason.
SpriteRef LoadContentSprite(const JsonValue& value);
// As LoadContentSprite, but null stands for "not set" and gives an empty reference.
SpriteRef LoadOptionalSprite(const JsonValue& value);
// What a parsed template holds, for checks that content makes of its shape (the parts a
// theme effect reads of its decoration).
struct TemplateShape {
  bool sprite = false;
  bool particles = false;
  std::vector<TemplateShape> children;
};

// The template written in value (an object with the keys above); its shape goes to shape
// when given.
TemplateRef ParseTemplate(const JsonValue& value, TemplateShape* shape = nullptr);
// As ParseTemplate, but null stands for "not set" and gives an empty reference.
TemplateRef ParseOptionalTemplate(const JsonValue& value, TemplateShape* shape = nullptr);
// A physics layer, 0 to 31.
int ParseLayer(const JsonValue& value);
