// The menu scene against bare SDL, in the same run.
//
// Frame, paired (bench/paired.h): the menu scene built from the game's content with both
// shops built (every upgrade row and every theme tile made: each panel slid in once, then
// the theme panel left open over the home view), one whole frame as the game runs it
// (update, the UI phase, the draw list built and rasterised by the SDL backend) on SDL's
// software renderer into an offscreen 540 x 960 surface; against the same frame's quads
// drawn by hand as the game's renderer draws them (bench/bare_draw.h: its textures, its
// blending, its batching and clips, nothing it leaves out). Goal: within 1.3x.
//
// Start to first menu frame, whole processes, paired: the real binary started headless for
// one frame with a fresh save (all content loaded and checked, the save opened, the menu
// scene built, one frame drawn and written as a screenshot) against the bare start-up of
// bench/first_frame_recipe.h, which does the same device, file and store work with plain
// SDL, SDL_image, SDL_ttf and SQLite on a fresh save file of its own. The figure is the
// median of the per-pair ratios with their spread. Goal: within 1.5x.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/bare_draw.h"
#include "bench/first_frame_recipe.h"
#include "bench/offscreen.h"
#include "bench/paired.h"
#include "bench/process_run.h"
#include "bench/spread.h"
#include "menu/slide_menu.h"
#include "menu/theme_ui.h"
#include "menu/upgrade_ui.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/memory_saved_values.h"
#include "bench/engine_drawing.h"
#include "platform/saved_values.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_font_backend.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/ui_layout.h"
#include "scenes/content.h"
#include "scenes/menu_scene.h"

namespace {

using namespace process_run;

namespace fs = std::filesystem;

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
  BuiltMenu(Offscreen& offscreen, SdlRenderer& renderer) : drawing(renderer) {
    previousStore = SavedValues::Install(std::make_unique<MemorySavedValues>());
    engine.SetUiInputHook(UiInput::Hook());  // layout and touches, as the game runs them
    engine.AddDrawPass(UiDrawPass());  // the menu is all interface, drawn as in the game
    engine.SetRenderHook([this, &offscreen](Scene&) {
      drawing.Draw(engine, kWidth, kHeight);
      SDL_RenderFlush(offscreen.renderer);
    });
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
  EngineDrawing drawing;  // every frame of the engine, as the game's frame loop draws it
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
  BareFrame frame = BareFrame::Make(f.menu.drawing.list, textures.Function());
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


fs::path ScratchDir() { return process_run::ScratchDir("menu_bench"); }


// The game opens in the menu scene (scene 0) with a fresh save each time.
double MenuFirstFrameRun() {
  const fs::path dir = ScratchDir();
  RemoveSaveFile(dir / "save.db");
  return TimeRun(BinaryPath(), {"--frames", "1", "--fixed-dt", "0.0166", "--seed", "1", "--save",
                                (dir / "save.db").string(), "--screenshot", (dir / "menu.png").string()});
}

constexpr const char* kBareFlag = "--bare-menu-start";

// The recipe of the menu's first frame on a fresh save, written once for the bare child.
const std::string& RecipePath() {
  static const std::string path = [] {
    const std::string file = (ScratchDir() / "recipe.txt").string();
    const first_frame::Recipe recipe = first_frame::TakeMenuRecipe(Content());
    if (recipe.UnknownTextQuads() > 0) throw std::runtime_error("the first frame draws text the recipe cannot make");
    recipe.Save(file);
    return file;
  }();
  return path;
}

double BareRun() {
  const fs::path dir = ScratchDir();
  RemoveSaveFile(dir / "bare.db");
  return TimeRun(SelfPath(), {kBareFlag, RecipePath(), (dir / "bare.db").string(), (dir / "bare.png").string()});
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
  if (argc == 5 && std::string(argv[1]) == kBareFlag) return first_frame::RunBareProgram(argv[2], argv[3], argv[4]);
  Audio::UseOutput(nullptr);
  InstallSdlFontBackend();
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
