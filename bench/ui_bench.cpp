// The UI toolkit against bare SDL, on SDL's software renderer into an offscreen 540 x 960
// surface, so the figures that matter are the ratios printed at the end.
//
// Menu: a menu-like screen of 100 widgets (a panel, 9 pill buttons, 30 rows of a sliced
// pill, a coin icon and a label: 70 images and 30 labels), laid out and drawn every frame
// as the game does (the UI input phase's layout, the UI pass into a draw list, the SDL
// backend rasterising it), against a bare loop drawing the same quads with the same
// textures with SDL_RenderGeometry, one call per run of quads that share a texture.
//
// Changing label: one label whose text changes every frame, drawn through the toolkit,
// against one bare TTF_RenderUTF8_Blended of the same text at the same pixel size plus its
// texture upload and copy.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/offscreen.h"
#include "bench/engine_drawing.h"
#include "platform/engine.h"
#include "platform/font.h"
#include "platform/render/draw_list_builder.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_font_backend.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/label.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/ui_layout.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;
const std::string kUiSprites = std::string(POPWAVE_CONTENT_DIR) + "/sprites/ui/";

// Loads its three sprites as it is constructed. The menu benchmarks declare it before the engine,
// so it outlives the scene builder that captures it by reference.
struct MenuSprites {
  SpriteRef pill = Sprites::Load(kUiSprites + "pill_button.svg");
  SpriteRef panel = Sprites::Load(kUiSprites + "panel.svg");
  SpriteRef coin = Sprites::Load(kUiSprites + "coin.svg");
};

// Adds a child with a RectTransform held at a single anchor point. Callers go on to set the pivot,
// or call Stretch on the result where the zero size and position are only placeholders.
RectTransform* Element(Scene& scene, Object& parent, Vec2 anchor, Vec2 size, Vec2 at) {
  RectTransform* rt = scene.CreateObject("Element", &parent).AddBehaviour<RectTransform>();
  rt->SetAnchorPoint(anchor, size, at);
  return rt;
}

void BuildMenu(Scene& scene, const MenuSprites& sprites) {
  Object& canvas = scene.CreateObject("Canvas");
  canvas.AddBehaviour<Canvas>();
  // One set shared by all 30 labels; its single entry, index 0, is the coin that the sprite=0 tag
  // in each label's text refers to.
  auto set = std::make_shared<SpriteSet>(SpriteSet{sprites.coin});
  RectTransform* panel = Element(scene, canvas, {0.5f, 0.5f}, {1016, 1856}, {});
  auto* back = panel->object().AddBehaviour<UiImage>();
  back->sprite = sprites.panel;
  back->type = UiImage::Type::Sliced;
  back->border = {56, 56, 56, 56};
  back->color = {0.16f, 0.2f, 0.36f, 1};
  for (int i = 0; i < 9; ++i) {
    // Three columns 320 apart (296 wide, 24 between) and three rows 136 apart (120 high, 16
    // between). Button 5 is column 2, row 1, so it sits at x = 40 + 640 = 680 and y = -40 - 136 =
    // -176.
    RectTransform* b = Element(scene, panel->object(), {0, 1}, {296, 120}, {40 + 320.0f * static_cast<float>(i % 3), -40 - 136.0f * static_cast<float>(i / 3)});
    b->pivot = {0, 1};
    auto* image = b->object().AddBehaviour<UiImage>();
    image->sprite = sprites.pill;
    image->color = {0.29f, 0.65f, 0.94f, 1};
  }
  RectTransform* list = Element(scene, panel->object(), {0, 0}, {0, 0}, {});
  // The buttons end 40 + 2 * 136 + 120 = 432 units below the panel's top, so the 480 inset keeps
  // the rows clear of them. The rows need 30 * 40 + 29 * 4 = 1316 of the remaining 1856 - 480 - 24
  // = 1352 units.
  list->Stretch(24, 24, 24, 480);
  auto* rows = list->object().AddBehaviour<VerticalLayoutGroup>();
  rows->spacing = 4;
  for (int i = 0; i < 30; ++i) {
    RectTransform* row = Element(scene, list->object(), {0, 1}, {0, 40}, {});
    auto* image = row->object().AddBehaviour<UiImage>();
    image->sprite = sprites.pill;
    image->type = UiImage::Type::Sliced;
    image->border = {64, 64, 64, 64};
    image->pixelsPerUnitMultiplier = 3.2f;
    image->color = i % 2 ? Color{0.2f, 0.25f, 0.44f, 1} : Color{0.24f, 0.3f, 0.5f, 1};
    // With its pivot on the right edge, the icon covers 24 to 60 units in from the row's end; the
    // label's inset of 80 keeps the text off it.
    RectTransform* icon = Element(scene, row->object(), {1, 0.5f}, {36, 36}, {-24, 0});
    icon->pivot = {1, 0.5f};
    icon->object().AddBehaviour<UiImage>()->sprite = sprites.coin;
    RectTransform* text = Element(scene, row->object(), {0, 0}, {0, 0}, {});
    text->Stretch(32, 0, 80, 0);
    auto* label = text->object().AddBehaviour<Label>();
    label->text = "Row " + std::to_string(i + 1) + "  " + std::to_string((i + 1) * 25) + "<sprite=0>";
    label->fontSizeUnits = 30;
    label->alignment = TextAnchor::MiddleLeft;
    label->sprites = set;
  }
}

void BM_MenuToolkit(benchmark::State& state) {
  InstallSdlFontBackend();
  Screen::SetSize(kWidth, kHeight);
  Offscreen offscreen(kWidth, kHeight);
  // Draws through the renderer that offscreen holds, so it is declared after offscreen and
  // destroyed before it.
  SdlRenderer renderer(offscreen.renderer);
  MenuSprites sprites;
  Engine engine;
  engine.AddScene(0, "menu", [&](Scene& scene) { BuildMenu(scene, sprites); });
  engine.LoadScene(0);
  Scene& scene = engine.scene();
  size_t quads = 0;
  // The game's path: the UI pass registered with the engine, which builds the list.
  engine.AddDrawPass(UiDrawPass());
  EngineDrawing drawing(renderer);
  // One whole frame, used for both the warm-up and the timed loop. The input phase runs first
  // because it lays the menu out. SDL queues draw calls, so the flush makes the rasterising happen
  // inside the frame being timed.
  auto frame = [&] {
    UiInput::ProcessFrame(scene);
    drawing.Draw(engine, kWidth, kHeight);
    SDL_RenderFlush(offscreen.renderer);
    quads = drawing.list.commands.size();
  };
  frame();  // textures made and text rasterised once
  for (auto _ : state) frame();
  state.counters["quads"] = static_cast<double>(quads);
}

// The UI input phase alone (layout and hit targets, no touches): what every frame pays,
// drawn or not.
void BM_MenuInputPhase(benchmark::State& state) {
  InstallSdlFontBackend();
  Screen::SetSize(kWidth, kHeight);
  MenuSprites sprites;
  Engine engine;
  engine.AddScene(0, "menu", [&](Scene& scene) { BuildMenu(scene, sprites); });
  engine.LoadScene(0);
  // Nothing is drawn here, so there is no offscreen surface or draw pass. BM_MenuToolkit's frame
  // starts with this same call, which makes this figure the input phase's share of that one.
  for (auto _ : state) UiInput::ProcessFrame(engine.scene());
}

// The draw list's quads drawn by hand with textures made once.
void BM_MenuBareSdl(benchmark::State& state) {
  InstallSdlFontBackend();
  Screen::SetSize(kWidth, kHeight);
  Offscreen offscreen(kWidth, kHeight);
  MenuSprites sprites;
  Engine engine;
  engine.AddScene(0, "menu", [&](Scene& scene) { BuildMenu(scene, sprites); });
  engine.LoadScene(0);
  // Built once, outside the timing: the loop replays this list, so its figure holds no layout or
  // list building. The quads point at sprites and bitmaps they do not own, so the engine and
  // sprites must stay alive and the scene unchanged while the list is in use.
  DrawList list;
  list.Clear(kWidth, kHeight);
  UiLayout::Draw(engine.scene(), list);

  // The textures: SVGs decoded at their own size, bitmaps uploaded once.
  std::map<const void*, SDL_Texture*> textures;
  // Returns the quad's texture, making it on first use and caching it by the address of its sprite
  // or, without one, its bitmap. A quad with neither gets null, which SDL_RenderGeometry draws in
  // plain vertex colour.
  auto textureFor = [&](const DrawQuad& q) -> SDL_Texture* {
    const void* key = q.sprite ? static_cast<const void*>(q.sprite) : static_cast<const void*>(q.bitmap);
    if (!key) return nullptr;
    if (auto it = textures.find(key); it != textures.end()) return it->second;
    SDL_Surface* surface = nullptr;
    if (q.sprite) {
      // The stream reads the sprite's bytes in place, without a copy; the final 1 has the loader
      // close the stream, even when decoding fails.
      SDL_Surface* decoded = IMG_Load_RW(SDL_RWFromConstMem(q.sprite->fileBytes.data(), static_cast<int>(q.sprite->fileBytes.size())), 1);
      if (!decoded) throw std::runtime_error(IMG_GetError());
      surface = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(decoded);
    } else {
      // This surface borrows the bitmap's pixels, four bytes each with no row padding. SDL wants a
      // non-const pointer but only reads here, and freeing the surface leaves the pixels alone.
      surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(q.bitmap->rgba.data()), q.bitmap->widthPx, q.bitmap->heightPx, 32,
                                                   q.bitmap->widthPx * 4, SDL_PIXELFORMAT_RGBA32);
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(offscreen.renderer, surface);
    SDL_FreeSurface(surface);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return textures[key] = t;
  };
  // Clamps before scaling so the cast cannot wrap, and rounds instead of truncating: 0.29 * 255 =
  // 73.95 becomes 74, and 1.2 becomes 255.
  auto byte = [](float c) { return static_cast<Uint8>(std::lround(Clamp01(c) * 255)); };
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  // Every quad waiting in vertices uses this texture. It carries over from one frame to the next,
  // which is harmless because each frame ends with a flush that leaves nothing waiting.
  SDL_Texture* batch = nullptr;
  // Draws the waiting quads in one call, or does nothing if there are none. Clearing the vectors
  // keeps their capacity, so later frames can reuse the memory.
  auto flush = [&] {
    if (!vertices.empty())
      SDL_RenderGeometry(offscreen.renderer, batch, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                         static_cast<int>(indices.size()));
    vertices.clear();
    indices.clear();
  };
  // Makes every texture before timing starts, so that inside the loop textureFor only looks them
  // up.
  for (const DrawCommand& c : list.commands)
    if (c.kind == DrawCommand::Kind::Quad) textureFor(c.quad);
  for (auto _ : state) {
    SDL_SetRenderDrawColor(offscreen.renderer, 0, 0, 0, 255);
    SDL_RenderClear(offscreen.renderer);
    for (const DrawCommand& c : list.commands) {
      if (c.kind != DrawCommand::Kind::Quad) {
        // Quads already waiting belong under the old clip, so they must be drawn before it
        // changes.
        flush();
        SDL_Rect clip{static_cast<int>(c.clipPx.x), static_cast<int>(c.clipPx.y), static_cast<int>(c.clipPx.width),
                      static_cast<int>(c.clipPx.height)};
        SDL_RenderSetClipRect(offscreen.renderer, c.kind == DrawCommand::Kind::PushClip ? &clip : nullptr);
        continue;
      }
      const DrawQuad& q = c.quad;
      SDL_Texture* t = textureFor(q);
      // The flush has to come before batch is replaced, or the waiting quads would be drawn with
      // the new texture.
      if (t != batch) {
        flush();
        batch = t;
      }
      const SDL_Color color{byte(q.color.r), byte(q.color.g), byte(q.color.b), byte(q.color.a)};
      // uv holds left, top, right, bottom in texture terms; these arrays spread it over the four
      // corners, going round the quad in the order of q.corners.
      const float us[4] = {q.uv[0], q.uv[2], q.uv[2], q.uv[0]}, vs[4] = {q.uv[1], q.uv[1], q.uv[3], q.uv[3]};
      // Taken before the corners are added, so it is the index of this quad's first vertex. The
      // second quad in a batch has base 4 and adds 4, 5, 6 and 4, 6, 7: two triangles sharing a
      // diagonal.
      const int base = static_cast<int>(vertices.size());
      for (int k = 0; k < 4; ++k) vertices.push_back({{q.corners[k].x, q.corners[k].y}, color, {us[k], vs[k]}});
      for (int offset : {0, 1, 2, 0, 2, 3}) indices.push_back(base + offset);
    }
    flush();
    SDL_RenderFlush(offscreen.renderer);
  }
  for (auto& [key, t] : textures) SDL_DestroyTexture(t);
}

// --- A label rewritten with new text every frame ---

std::string CashText(int64_t frame) { return "Cash " + std::to_string(100000 + frame % 900000); }

void BM_ChangingLabelToolkit(benchmark::State& state) {
  InstallSdlFontBackend();
  Screen::SetSize(kWidth, kHeight);
  Offscreen offscreen(kWidth, kHeight);
  SdlRenderer renderer(offscreen.renderer);
  Engine engine;
  // Set by the scene builder, which LoadScene runs before the loop first writes through it; the
  // object in the scene owns the label.
  Label* label = nullptr;
  engine.AddScene(0, "label", [&](Scene& scene) {
    Object& canvas = scene.CreateObject("Canvas");
    canvas.AddBehaviour<Canvas>();
    RectTransform* rt = scene.CreateObject("Cash", &canvas).AddBehaviour<RectTransform>();
    rt->SetAnchorPoint({0.5f, 0.5f}, {800, 120});
    label = rt->object().AddBehaviour<Label>();
    label->fontSizeUnits = 64;
  });
  engine.LoadScene(0);
  engine.AddDrawPass(UiDrawPass());
  EngineDrawing drawing(renderer);
  int64_t frame = 0;
  for (auto _ : state) {
    // The number runs from 100000 to 999999 and then repeats, so the text differs from one frame
    // to the next but keeps its length of eleven characters.
    label->text = CashText(frame++);
    drawing.Draw(engine, kWidth, kHeight);
    SDL_RenderFlush(offscreen.renderer);
  }
  // Set beside the iteration count, this shows whether the label was really rasterised again for
  // each new text.
  state.counters["rasterised"] = label->rasterCount();
}

void BM_ChangingLabelBareTtf(benchmark::State& state) {
  Offscreen offscreen(kWidth, kHeight);
  // This benchmark installs no font backend, so it starts SDL_ttf itself unless an earlier one
  // already has.
  if (TTF_WasInit() == 0 && TTF_Init() != 0) throw std::runtime_error(TTF_GetError());
  // The same file at the same pixel size as the toolkit's label: 64 units at scale 0.5.
  TTF_Font* font = TTF_OpenFont(Fonts::FindUiFont(FontWeight::Medium).c_str(), 32);
  if (!font) throw std::runtime_error(TTF_GetError());
  int64_t frame = 0;
  for (auto _ : state) {
    const std::string text = CashText(frame++);
    SDL_SetRenderDrawColor(offscreen.renderer, 0, 0, 0, 255);
    SDL_RenderClear(offscreen.renderer);
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    SDL_Texture* texture = SDL_CreateTextureFromSurface(offscreen.renderer, surface);
    // Centres the text: a surface 200 pixels wide lands at x = (540 - 200) / 2 = 170.
    const SDL_FRect at{(kWidth - static_cast<float>(surface->w)) / 2, (kHeight - static_cast<float>(surface->h)) / 2,
                       static_cast<float>(surface->w), static_cast<float>(surface->h)};
    SDL_RenderCopyF(offscreen.renderer, texture, nullptr, &at);
    SDL_RenderFlush(offscreen.renderer);
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(surface);
  }
  TTF_CloseFont(font);
}

void RegisterInterleaved() {
  // Each toolkit benchmark stands next to its bare counterpart, so by default the two run one
  // after the other. The first element spells out std::pair to fix the list's type. RatioReporter
  // looks results up by these names, so a rename must be made in both places.
  for (auto [name, function] : {std::pair{"BM_MenuToolkit", &BM_MenuToolkit}, {"BM_MenuBareSdl", &BM_MenuBareSdl},
                                {"BM_ChangingLabelToolkit", &BM_ChangingLabelToolkit},
                                {"BM_ChangingLabelBareTtf", &BM_ChangingLabelBareTtf}, {"BM_MenuInputPhase", &BM_MenuInputPhase}})
    benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMicrosecond);
}

// Prints the usual console table while keeping one time per benchmark, then prints the ratios once
// all runs are done.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      const std::string& name = run.run_name.function_name;
      // The first plain run is kept until a median arrives and replaces it. Repetitions of 10, 12
      // and 11 store 10, then the median 11; without repetitions the single run stands. Failed
      // runs were skipped above and leave no entry.
      if (median || !times_.count(name)) times_[name] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    Ratio("menu of 100 widgets, toolkit / bare SDL", "BM_MenuToolkit", "BM_MenuBareSdl", 1.3);
    Ratio("changing label, toolkit / bare TTF + upload", "BM_ChangingLabelToolkit", "BM_ChangingLabelBareTtf", 2.0);
  }

 private:
  void Ratio(const char* what, const std::string& a, const std::string& b, double goal) {
    auto ia = times_.find(a), ib = times_.find(b);
    // A benchmark that was filtered out or failed has no time, so its ratio is left out. Both
    // times are in microseconds, so the unit cancels: 2600 over 2000 prints 1.300. The goal is
    // only printed and does not affect the exit code.
    if (ia == times_.end() || ib == times_.end() || ib->second <= 0) return;
    std::printf("%-46s = %.3f (goal <= %.1f)\n", what, ia->second / ib->second, goal);
  }
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  RegisterInterleaved();
  // Takes the library's own flags, such as the filter and repetitions, out of argv; they must be
  // read before the benchmarks run.
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
