#pragma once
// An engine's frame drawn with an SDL renderer the way the game's frame loop draws it: the
// list prepared for the renderer, built by the engine (its draw passes included) and
// rasterised. The list stays readable after the draw, for benchmarks that copy what the
// game drew.

#include "platform/engine.h"
#include "platform/render/draw_list.h"
#include "platform/sdl/sdl_renderer.h"

struct EngineDrawing {
  explicit EngineDrawing(SdlRenderer& drawer) : renderer(drawer) {}

  void Draw(Engine& engine, int widthPx, int heightPx) {
    renderer.Prepare(list, heightPx);
    engine.BuildDrawList(widthPx, heightPx, list);
    renderer.Draw(list);
  }

  SdlRenderer& renderer;
  DrawList list;
};
