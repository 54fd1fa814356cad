// Popwave: reads the command line, checks and loads the content, opens the window (or the
// headless surface), and runs the engine's frame loop until the window closes.
//
// Exit codes: 0 done, 1 the run could not start or failed, 2 a bad command line.

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/bot.h"
#include "app/bot_skill.h"
#include "app/career_shopping.h"
#include "app/command_line.h"
#include "app/content_preload.h"
#include "app/frame_loop.h"
#include "platform/application.h"
#include "platform/asset_decoder.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/headless/touch_script.h"
#include "platform/log.h"
#include "platform/particle_system.h"
#include "platform/random.h"
#include "platform/saved_values.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/ui_layout.h"
#include "platform/sdl/sdl_asset_decoder.h"
#include "platform/sdl/sdl_device.h"
#include "platform/sdl/sdl_font_backend.h"
#include "platform/storage/sqlite_saved_values.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/browser_storage.h"
#endif
#include "scenes/content.h"
#include "scenes/demo_scene.h"
#include "scenes/scenes.h"
#include "scenes/ui_gallery.h"
#include "scenes/theme_gallery.h"
#include "themes/themes.h"
#include "themes/register_effects.h"
#include "util/trace.h"

namespace {
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Keeps the save file installed for the run and closes it at the end, which folds its
// journal into the file.
class SaveFileScope {
 public:
  explicit SaveFileScope(const std::string& path) {
#ifdef __EMSCRIPTEN__
    // The page's file system is memory, and every changed file goes to IndexedDB whole after
    // the frame that saved: a short log that is never pre-sized keeps that copy small.
    SqliteSavedValuesOptions options;
    options.presizeLogPages = 0;
    options.checkpointAfterPages = 64;
    auto store = SqliteSavedValues::Open(path.empty() ? SqliteSavedValues::DefaultPath() : path, options);
#else
    auto store = SqliteSavedValues::Open(path.empty() ? SqliteSavedValues::DefaultPath() : path);
#endif
#ifdef __EMSCRIPTEN__
    // In a browser the file's folder is kept in IndexedDB; the frame loop hands writes over.
    store = BrowserStorage::NotingWrites(std::move(store));
#endif
    SavedValues::Install(std::move(store));
  }
  ~SaveFileScope() { SavedValues::Install(nullptr); }
  SaveFileScope(const SaveFileScope&) = delete;
  SaveFileScope& operator=(const SaveFileScope&) = delete;
};

// Keeps the trace file open for the run and closes it at the end, flushing its last lines.
class TraceScope {
 public:
  explicit TraceScope(const std::string& path) {
    if (!path.empty()) Trace::Open(path);
  }
  ~TraceScope() { Trace::Close(); }
  TraceScope(const TraceScope&) = delete;
  TraceScope& operator=(const TraceScope&) = delete;
};

// Keeps a sound output installed for the run and closes it before the device goes.
class SoundScope {
 public:
  explicit SoundScope(Device& device) { Audio::UseOutput(device.CreateAudioOutput()); }
  ~SoundScope() { Audio::UseOutput(nullptr); }
  SoundScope(const SoundScope&) = delete;
  SoundScope& operator=(const SoundScope&) = delete;
};

// The centre on screen of the shown, laid-out control of that name in the current scene:
// where a touch-script line that names a control presses.
std::optional<Vec2> ControlCentre(Engine& engine, const std::string& name) {
  if (!engine.HasScene()) return std::nullopt;
  for (RectTransform* rect : engine.scene().FindAll<RectTransform>(false)) {
    if (rect->object().name != name || !rect->laidOut()) continue;
    const Rect r = rect->ScreenRect();
    return Vec2{r.x + r.width / 2, r.y + r.height / 2};
  }
  return std::nullopt;
}

// What the frame loop runs on, in the order it starts (it stops in the reverse order). In a
// browser the loop runs on after main has returned, so there it is never freed.
struct Session {
  explicit Session(const std::string& savePath) : saveFile(savePath) {}
  SaveFileScope saveFile;
  SdlDevice device;
  Engine engine;
  std::optional<TraceScope> trace;
  std::optional<SoundScope> sound;
  std::optional<TouchScript> script;
  std::optional<CareerShopping> career;
  std::optional<Bot> bot;
  std::optional<FrameLoop> loop;
};

void ApplySeed(const CommandLine& line) {
  if (!line.seed) return;
  Random::Seed(*line.seed);
  ParticleSystem::SeedRandom(*line.seed);
}

int Run(const CommandLine& line) {
  AssetDecoders::Install(MakeSdlAssetDecoder());
  Application::SetContentDirectory(line.contentDir.empty() ? POPWAVE_CONTENT_DIR : line.contentDir);
  ApplySeed(line);
  std::optional<TouchScript> script;
  if (!line.scriptPath.empty()) script = TouchScript::Load(line.scriptPath);

  // Everything that can be wrong with the content shows before a window opens.
  InstallSdlFontBackend();
  PreloadContent();
  RegisterGameBehaviours();
  auto content = std::make_shared<const GameContent>(LoadGameContent(Application::ContentDirectory()));
  std::shared_ptr<const DemoContent> demo;
  if (line.demo) demo = std::make_shared<const DemoContent>(DemoContent::Load());
  std::shared_ptr<const UiGalleryContent> gallery;
  if (line.uiGallery) gallery = std::make_shared<const UiGalleryContent>(UiGalleryContent::Load());

  if (line.theme) {
    const size_t count = content->themes->list.size();
    if (static_cast<size_t>(*line.theme) >= count)
      throw std::runtime_error("--theme " + std::to_string(*line.theme) + ": there are themes 0 to " +
                               std::to_string(count - 1));
    Themes::previewTheme = *line.theme;
  }

  auto session = std::make_unique<Session>(line.savePath);
  SdlDevice& device = session->device;
  Engine& engine = session->engine;
  session->trace.emplace(line.tracePath);
  engine.SetSceneLoadedHook([](Scene& scene) {
    SavedValues::Current().Checkpoint();
    if (Trace::On()) Trace::Event("scene").Int("index", scene.buildIndex());
  });
  if (line.career > 0) session->career.emplace(line.career, line.careerCsvPath);
  if (line.bot) {
    const BotSkill skill = line.botSkill.empty() ? BotSkill::Steady() : *BotSkill::Named(line.botSkill);
    session->bot.emplace(line.runs, line.seed.value_or(1), skill, session->career ? &*session->career : nullptr);
  }
  if (Bot* bot = session->bot ? &*session->bot : nullptr) {
    // The bot's touches join the frame's before the UI phase sees them.
    engine.SetUiInputHook([bot](Scene& scene) {
      bot->Feed(scene);
      UiInput::ProcessFrame(scene);
    });
  } else {
    engine.SetUiInputHook(UiInput::Hook());
  }
  engine.AddDrawPass(UiDrawPass());  // the UI over the world, in every frame this engine draws
  Screen::SetSize(line.widthPx, line.heightPx);  // until the device reports its real output
  if (line.safeInsets) Screen::SetSafeArea(line.safeInsets->Inside(line.widthPx, line.heightPx));
  RegisterScenes(engine, content);
  const int gameScenes = engine.SceneCount();  // the menu and the play scene, before any gallery
  if (script) script->SetControlResolver([&engine](const std::string& name) { return ControlCentre(engine, name); });
  // A theme preview dresses the play scene, so it opens there; otherwise the menu comes first.
  int firstScene = line.theme ? kPlaySceneIndex : kMenuSceneIndex;
  if (demo) {
    firstScene = engine.SceneCount();  // after the game's own scenes
    engine.AddScene(firstScene, "Demo", [demo](Scene& scene) { BuildDemoScene(scene, *demo); });
  }
  if (gallery) {
    firstScene = engine.SceneCount();
    engine.AddScene(firstScene, "UI gallery", [gallery](Scene& scene) { BuildUiGalleryScene(scene, *gallery); });
  }
  if (line.themeGallery) {
    firstScene = engine.SceneCount();
    engine.AddScene(firstScene, "Theme gallery", [content](Scene& scene) { BuildThemeGallery(scene, *content); });
  }
  if (line.scene) {
    if (*line.scene >= gameScenes)
      throw std::runtime_error("--scene: there is no scene " + std::to_string(*line.scene) + " (scenes 0 to " +
                               std::to_string(gameScenes - 1) + ")");
    firstScene = *line.scene;
  }
  if (firstScene == kPlaySceneIndex) UseSavedUpgradeValues(*content);  // as if the start control was pressed
  engine.LoadScene(firstScene);

  DeviceOptions options;
  options.widthPx = line.widthPx;
  options.heightPx = line.heightPx;
  options.fullscreen = line.fullscreen;
  options.headless = line.Headless();
  device.Open(options);
  session->sound.emplace(device);

  FrameLoopOptions loopOptions;
  loopOptions.frames = line.frames;
  loopOptions.fixedDeltaSeconds = line.fixedDeltaSeconds;
  const bool soak = line.runs > 0 || line.career > 0;
  if (soak && loopOptions.fixedDeltaSeconds <= 0) loopOptions.fixedDeltaSeconds = 1.0f / 60;  // soak runs step flat out
  loopOptions.paced = !(line.Headless() && loopOptions.fixedDeltaSeconds > 0);  // tests run flat out
  loopOptions.screenshotPath = line.screenshotPath;
  loopOptions.safeInsets = line.safeInsets;
  loopOptions.drawEveryFrame = !line.Headless();
  session->script = std::move(script);
  loopOptions.script = session->script ? &*session->script : nullptr;
  session->loop.emplace(engine, device, loopOptions);
  session->loop->Run();
#ifdef __EMSCRIPTEN__
  session.release();  // the browser's animation frames run the loop from here on
#else
  if (session->bot && line.runs > 0) std::fputs(Bot::SummaryTable(session->bot->runs()).c_str(), stdout);
  if (session->career) std::fputs(session->career->record().SummaryTable().c_str(), stdout);
  // A trace whose last lines could not be written is an error, not a short file.
  if (const std::string failure = Trace::Close(); !failure.empty()) throw std::runtime_error(failure);
#endif
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  try {
    line = CommandLine::Parse(argc - 1, argv + 1);
  } catch (const CommandLineError& error) {
    std::fprintf(stderr, "popwave: %s\n\n%s", error.what(), CommandLine::Usage().c_str());
    return kExitUsage;
  }
  if (line.help) {
    std::fputs(CommandLine::Usage().c_str(), stdout);
    return 0;
  }
  if (line.version) {
    std::printf("popwave %s\n", Application::Version().c_str());
    return 0;
  }
  try {
    return Run(line);
  } catch (const std::exception& error) {
    Log::Error(error.what());
    return kExitFailed;
  }
}
