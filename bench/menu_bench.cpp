// The menu scene against bare SDL, in the same run.
//
// Frame: the menu scene built from the game's content with both shops built (every
// upgrade row and every theme tile made: each panel slid in once, then the theme panel
// left open over the home view), one whole frame as the game runs it (update, the UI
// phase, the draw list built and rasterised by the SDL backend) on SDL's software renderer
// into an offscreen 540 x 960 surface; against a bare loop drawing the same quads with the
// same textures (the game renderer's rasterised sprites, the text bitmaps uploaded once)
// with SDL_RenderGeometry, one call per run of quads that share a texture and blending,
// opaque ones unblended. Goal: within 1.3x.
//
// Start to first menu frame, whole processes, paired: the real binary started headless for
// one frame with a fresh save (all content loaded and checked, the save opened, the menu
// scene built, one frame drawn and written as a screenshot) against a bare program, this
// benchmark run again as a child, that loads the same sprites and fonts: it reads every
// file under sprites/, decodes with SDL_image the sprites that the menu's first frame
// draws at the sizes the game rasterises them (found beforehand in this process from the
// same frame), opens the UI font in every weight at the menu's text sizes with one line
// rendered by each, draws it all and writes the frame as a PNG. The figure is the median
// of the per-pair ratios. Goal: within 1.5x.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/bare_draw.h"
#include "bench/offscreen.h"
#include "bench/paired.h"
#include "bench/spread.h"
#include "menu/slide_menu.h"
#include "menu/theme_ui.h"
#include "menu/upgrade_ui.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/font.h"
#include "platform/memory_saved_values.h"
#include "platform/saved_values.h"
#include "platform/render/draw_list_builder.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_font_backend.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/ui_layout.h"
#include "scenes/content.h"
#include "scenes/menu_scene.h"


#include "bench/process_run.h"

namespace {

using namespace process_run;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 540, kHeight = 960;
constexpr float kFrameSeconds = 1 / 60.0f;
constexpr double kFrameGoal = 1.3;
constexpr double kStartGoal = 1.5;
constexpr int kStartPairs = 15;
constexpr int kFramePairs = 15;
constexpr int kFramesPerBlock = 20;

const GameContent& Content() {
  static const GameContent content = LoadGameContent(POPWAVE_CONTENT_DIR);
  return content;
}

// The menu scene of a returning player (both tutorials seen, some cash, a few levels and
// themes bought) with both shops built and the theme panel open.
struct BuiltMenu {
  BuiltMenu(Offscreen& offscreen, SdlRenderer& renderer, bool freshSave = false) {
    previousStore = SavedValues::Install(std::make_unique<MemorySavedValues>());
    engine.SetUiInputHook(UiInput::Hook());  // layout and touches, as the game runs them
    engine.SetRenderHook([&offscreen, &renderer](Scene& scene) {
      renderer.Draw(scene, kWidth, kHeight);
      SDL_RenderFlush(offscreen.renderer);
    });
    if (freshSave) {
      engine.AddScene(0, "Menu", [](Scene& scene) { BuildMenuScene(scene, Content()); });
      engine.LoadScene(0);
      engine.RunFrame(kFrameSeconds);
      return;
    }
    SavedValues& store = SavedValues::Current();
    store.SetInt("tutwatch", 1);
    store.SetInt("menutut", 1);
    store.SetInt("cash", 1234);
    store.SetInt("bestWave", 17);
    store.SetInt("t2", 1);
    store.SetInt("t3", 1);
    for (const UpgradeUI::UpgradeData& row : Content().upgrades) store.SetInt(row.saveKeyName, 2);
    engine.AddScene(0, "Menu", [](Scene& scene) { BuildMenuScene(scene, Content()); });
    engine.LoadScene(0);
    Settle();
    SlideMenu* slide = engine.scene().FindFirst<SlideMenu>();
    if (!slide) throw std::runtime_error("the menu scene has no slide menu");
    slide->SlideLeftMenu();
    Settle();
    slide->SlideRightMenu();
    Settle();
    UpgradeUI* upgrades = engine.scene().FindFirst<UpgradeUI>();
    ThemeUI* themes = engine.scene().FindFirst<ThemeUI>();
    if (!upgrades || static_cast<size_t>(upgrades->scrollContent->ChildCount()) != Content().upgrades.size() / 2)
      throw std::runtime_error("the upgrade shop's rows were not built");
    if (!themes || themes->scrollContentHolder->ChildCount() == 0) throw std::runtime_error("the theme shop's tiles were not built");
    upgradeRows = static_cast<size_t>(upgrades->scrollContent->ChildCount());
    themeRows = static_cast<size_t>(themes->scrollContentHolder->ChildCount());
  }
  ~BuiltMenu() { SavedValues::Install(std::move(previousStore)); }
  void Settle() {
    for (int frame = 0; frame < 120; ++frame) engine.RunFrame(kFrameSeconds);  // tweens and slides end
  }

  std::unique_ptr<SavedValues> previousStore;
  Engine engine;
  size_t upgradeRows = 0, themeRows = 0;
};

// One menu for both sides, built once, so both see the same scene (the first menu of
// the session: no promotion panel) with the same textures.
struct MenuFrameFixture {
  MenuFrameFixture() : offscreen(kWidth, kHeight), renderer(offscreen.renderer), menu(offscreen, renderer) {}
  Offscreen offscreen;
  SdlRenderer renderer;
  BuiltMenu menu;
};

std::unique_ptr<MenuFrameFixture>& MenuSlot() {
  static std::unique_ptr<MenuFrameFixture> fixture;
  return fixture;
}

MenuFrameFixture& SharedMenu() {
  if (!MenuSlot()) {
    Screen::SetSize(kWidth, kHeight);
    MenuSlot() = std::make_unique<MenuFrameFixture>();
  }
  return *MenuSlot();
}

std::vector<double>& FrameRatios() {
  static std::vector<double> ratios;
  return ratios;
}

// The engine's frame (update, the UI phase, the draw list built and rasterised) against
// the same frame drawn by hand: the quads the game's renderer draws, with its textures,
// blending and clips, issued with plain SDL calls.
void BM_MenuFramePaired(benchmark::State& state) {
  static int pair = 0;
  MenuFrameFixture& f = SharedMenu();
  f.menu.engine.RunFrame(kFrameSeconds);
  BareTextures textures(f.offscreen.renderer, f.renderer.textures());
  BareFrame frame = BareFrame::Make(f.renderer.list(), textures.Function());
  PairTimes times;
  for (auto _ : state) {
    times = TimePair(pair++, kFramesPerBlock, [&f] { f.menu.engine.RunFrame(kFrameSeconds); },
                     [&] {
                       frame.Draw(f.offscreen.renderer);
                       SDL_RenderFlush(f.offscreen.renderer);
                     });
    state.SetIterationTime(times.firstSeconds);
  }
  FrameRatios().push_back(times.Ratio());
  state.counters["bare_us"] = times.secondSeconds * 1e6;
  state.counters["x_bare"] = times.Ratio();
  state.counters["quads"] = f.renderer.lastFrame().quads;
  state.counters["bareQuads"] = static_cast<double>(frame.QuadCount());
  state.counters["geometryCalls"] = f.renderer.lastFrame().geometryCalls;
  state.counters["bareGeometryCalls"] = frame.geometryCalls();
  state.counters["upgradeRows"] = static_cast<double>(f.menu.upgradeRows);
  state.counters["themeRows"] = static_cast<double>(f.menu.themeRows);
}

// --- Start to first menu frame ---


fs::path ScratchDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("popwave_menu_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}


// The game opens in the menu scene (scene 0) with a fresh save each time.
double MenuFirstFrameRun() {
  const fs::path dir = ScratchDir();
  std::error_code ignored;
  fs::remove(dir / "save.db", ignored);
  return TimeRun(BinaryPath(), {"--frames", "1", "--fixed-dt", "0.0166", "--seed", "1", "--save",
                                (dir / "save.db").string(), "--screenshot", (dir / "menu.png").string()});
}

constexpr const char* kBareFlag = "--bare-menu-start";
// The menu's text sizes in pixels at this output (canvas units of 36, 44, 56, 88 and 200
// on the 1920-unit reference, at 960 px).
constexpr int kTextSizesPx[] = {18, 22, 28, 44, 100};

// The sprites the menu's first frame draws with a fresh save, one "widthPx heightPx path"
// line each at the size the game's renderer rasterises it, written for the bare child.
std::string FirstFrameSpriteList() {
  const fs::path listPath = ScratchDir() / "sprites.txt";
  Screen::SetSize(kWidth, kHeight);
  Offscreen offscreen(kWidth, kHeight);
  SdlRenderer renderer(offscreen.renderer);
  BuiltMenu menu(offscreen, renderer, true);
  std::FILE* file = std::fopen(listPath.c_str(), "w");
  if (!file) throw std::runtime_error("cannot write " + listPath.string());
  std::vector<const Sprite*> seen;
  for (const SpriteRef& sprite : renderer.list().sprites) {
    if (std::find(seen.begin(), seen.end(), sprite.get()) != seen.end()) continue;
    seen.push_back(sprite.get());
    int w = 0, h = 0;
    SDL_Texture* texture = renderer.textures().Get(sprite);
    if (!texture || SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0) continue;
    std::fprintf(file, "%d %d %s\n", w, h, sprite->path.c_str());
  }
  std::fclose(file);
  return listPath.string();
}

int BareMenuStart(const std::string& spriteListPath, const std::string& screenshotPath) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (!renderer) return 1;
  // Every sprite file read, as the game reads each one its content names.
  std::map<std::string, std::vector<char>> files;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(POPWAVE_CONTENT_DIR) / "sprites")) {
    if (!entry.is_regular_file()) continue;
    std::FILE* file = std::fopen(entry.path().c_str(), "rb");
    if (!file) return 1;
    std::vector<char>& bytes = files[fs::weakly_canonical(entry.path()).string()];
    bytes.resize(static_cast<size_t>(entry.file_size()));
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    if (got != bytes.size()) return 1;
  }
  // The first frame's sprites decoded at their drawn sizes.
  std::vector<SDL_Texture*> textures;
  std::FILE* list = std::fopen(spriteListPath.c_str(), "r");
  if (!list) return 1;
  int w = 0, h = 0;
  char path[4096];
  while (std::fscanf(list, "%d %d %4095[^\n]\n", &w, &h, path) == 3) {
    auto it = files.find(fs::weakly_canonical(path).string());
    if (it == files.end()) return 1;
    SDL_RWops* rw = SDL_RWFromConstMem(it->second.data(), static_cast<int>(it->second.size()));
    const bool svg = fs::path(path).extension() == ".svg";
    SDL_Surface* decoded = svg ? IMG_LoadSizedSVG_RW(rw, w, h) : IMG_Load_RW(rw, 0);
    SDL_RWclose(rw);
    if (!decoded) return 1;
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (!surface) return 1;
    textures.push_back(SDL_CreateTextureFromSurface(renderer, surface));
    SDL_FreeSurface(surface);
  }
  std::fclose(list);
  if (textures.empty()) return 1;
  std::vector<TTF_Font*> fonts;
  for (FontWeight weight : {FontWeight::Regular, FontWeight::Medium, FontWeight::Bold})
    for (int sizePx : kTextSizesPx) {
      TTF_Font* font = TTF_OpenFont(Fonts::FindUiFont(weight).c_str(), sizePx);
      if (!font) return 1;
      fonts.push_back(font);
      SDL_Surface* line = TTF_RenderUTF8_Blended(font, "Popwave START 1234", SDL_Color{255, 255, 255, 255});
      if (!line) return 1;
      textures.push_back(SDL_CreateTextureFromSurface(renderer, line));
      SDL_FreeSurface(line);
    }
  SDL_RenderClear(renderer);
  for (SDL_Texture* texture : textures) SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 24, SDL_PIXELFORMAT_RGB24);
  if (!frame || SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, frame->pixels, frame->pitch) != 0 ||
      IMG_SavePNG(frame, screenshotPath.c_str()) != 0)
    return 1;
  SDL_FreeSurface(frame);
  SDL_RenderPresent(renderer);
  for (SDL_Texture* texture : textures) SDL_DestroyTexture(texture);
  for (TTF_Font* font : fonts) TTF_CloseFont(font);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  TTF_Quit();
  SDL_Quit();
  return 0;
}

double BareRun() {
  static const std::string spriteList = FirstFrameSpriteList();
  return TimeRun(SelfPath(), {kBareFlag, spriteList, (ScratchDir() / "bare.png").string()});
}

std::vector<double>& PairRatios() {
  static std::vector<double> ratios;
  return ratios;
}

// Each iteration times a pair, alternating which runs first, so drift in the machine's
// load falls on both alike.
void BM_StartToMenuFramePaired(benchmark::State& state) {
  static int pair = 0;
  double game = 0, bare = 0;
  for (auto _ : state) {
    if (pair++ % 2 == 0) {
      bare = BareRun();
      game = MenuFirstFrameRun();
    } else {
      game = MenuFirstFrameRun();
      bare = BareRun();
    }
    state.SetIterationTime(game);
  }
  PairRatios().push_back(game / bare);
  state.counters["bare_ms"] = bare * 1000;
  state.counters["x_bare"] = game / bare;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == kBareFlag) return BareMenuStart(argv[2], argv[3]);
  Audio::UseOutput(nullptr);
  InstallSdlFontBackend();
  DrawListBuilder::AddPass(UiDrawPass());  // the menu is all interface, drawn as in the game
  benchmark::RegisterBenchmark("BM_MenuFramePaired", BM_MenuFramePaired)
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(kFramePairs)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_StartToMenuFramePaired", BM_StartToMenuFramePaired)
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(kStartPairs)
      ->DisplayAggregatesOnly()
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const Spread frame = Spread::Of(FrameRatios());
  if (frame.count > 0)
    std::printf("menu frame, both shops built: %s bare SDL (goal within %.1fx: %s)\n", frame.Text("%.3f").c_str(), kFrameGoal,
                frame.median <= kFrameGoal ? "met" : "MISSED");
  if (!PairRatios().empty()) {
    const Spread start = Spread::Of(PairRatios());
    std::printf("start to first menu frame: %s the bare start-up (goal within %.1fx: %s)\n", start.Text().c_str(),
                kStartGoal, start.median <= kStartGoal ? "met" : "MISSED");
  }
  MenuSlot().reset();
  std::error_code ignored;
  fs::remove_all(ScratchDir(), ignored);
  return 0;
}
