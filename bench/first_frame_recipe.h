#pragma once
// The bare side of the start-up benchmarks: a plain SDL, SDL_image, SDL_ttf and SQLite
// program that does the device and file work of the game's start to its first menu frame,
// and none of the engine's.
//
// The recipe is taken in the benchmark's own process, once: the menu scene built from the
// game's content on a fresh store and one frame run and drawn by the game's renderer, with
// a font library and a store that note what the frame asks of them. It lists the sprites
// the frame's list names (each at the size the game rasterised it), the fonts opened and
// the text measured and rasterised, the store's reads and writes, and the frame's quads.
// The bare program, this benchmark run again as a child, then does that work itself:
// opens SDL's dummy video with a software renderer (a headless game's sound goes to a null
// output, so neither opens an audio device); reads every
// sprite file and parses every JSON table of the content, as the game's loading does;
// decodes every sound and converts it to one float channel, as the game does; opens the UI
// font in its two weights at the preload size and at every size the frame used, measures
// and renders the same text; opens a SQLite file in WAL mode with the same table and runs
// the same reads and writes, each write its own transaction; decodes the frame's sprites at
// their sizes; draws the frame's quads as the game's renderer does (bench/bare_draw.h);
// reads the frame back and writes it as a PNG.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/bare_draw.h"
#include "bench/offscreen.h"
#include "bench/engine_drawing.h"
#include "platform/engine.h"
#include "platform/ui/ui_layout.h"
#include "platform/font.h"
#include "platform/memory_saved_values.h"
#include "platform/saved_values.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_font_backend.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/ui/ui_input.h"
#include "scenes/content.h"
#include "scenes/menu_scene.h"

namespace first_frame {

namespace fs = std::filesystem;

constexpr int kWidth = 540, kHeight = 960;
constexpr float kFrameSeconds = 0.0166f;
constexpr int kPreloadFontSizePx = 32;  // the size the game's start opens the UI faces at

// --- The recipe ---

struct SpriteUse {
  std::string path;
  int widthPx = 0, heightPx = 0;
};
struct FontUse {
  std::string path;
  int sizePx = 0;
};
struct TextUse {
  int font = 0;  // index in fonts
  std::string text;
  bool rasterised = false;  // false: measured only
  uint64_t bitmapId = 0;    // the bitmap it made, when rasterised
};
struct StoreUse {
  bool write = false;
  std::string key;
  int32_t value = 0;
};

struct Recipe {
  std::vector<SpriteUse> sprites;
  std::vector<FontUse> fonts;
  std::vector<TextUse> texts;
  std::vector<StoreUse> store;
  // The frame's commands. A quad's sprite pointer holds a handle, not an address: the
  // sprite's index in sprites + 1 (0: none); its bitmap pointer holds the bitmap's id.
  DrawList list;

  void Save(const std::string& path) const;
  static Recipe Load(const std::string& path);
  // Quads of text whose bitmap no noted rasterisation made (a label of several runs put
  // together): the bare program would leave them out, so a recipe should have none.
  size_t UnknownTextQuads() const {
    size_t unknown = 0;
    for (const DrawCommand& c : list.commands) {
      if (c.kind != DrawCommand::Kind::Quad || !c.quad.bitmap) continue;
      const uintptr_t id = reinterpret_cast<uintptr_t>(c.quad.bitmap);
      bool found = false;
      for (const TextUse& t : texts) found = found || (t.rasterised && t.bitmapId == id);
      unknown += !found;
    }
    return unknown;
  }
};

inline std::string Hex(std::string_view s) {
  static const char* digits = "0123456789abcdef";
  std::string out = s.empty() ? "-" : "";
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}
inline std::string Unhex(const std::string& s) {
  if (s == "-") return {};
  std::string out;
  for (size_t i = 0; i + 1 < s.size(); i += 2) out += static_cast<char>(std::stoi(s.substr(i, 2), nullptr, 16));
  return out;
}

// One line per item: "sprite W H PATH", "font SIZE PATH", "text FONT RASTERISED ID TEXT",
// "store WRITE KEY VALUE", "clear R G B A COVERS", "quad SPRITE BITMAP x0 y0 .. u0 v0 u1 v1
// r g b a OPAQUE", "push X Y W H", "pop" (strings in hex).
inline void Recipe::Save(const std::string& path) const {
  std::ofstream out(path);
  out.precision(9);
  for (const SpriteUse& s : sprites) out << "sprite " << s.widthPx << ' ' << s.heightPx << ' ' << Hex(s.path) << '\n';
  for (const FontUse& f : fonts) out << "font " << f.sizePx << ' ' << Hex(f.path) << '\n';
  for (const TextUse& t : texts) out << "text " << t.font << ' ' << t.rasterised << ' ' << t.bitmapId << ' ' << Hex(t.text) << '\n';
  for (const StoreUse& s : store) out << "store " << s.write << ' ' << Hex(s.key) << ' ' << s.value << '\n';
  const Color& c = list.clearColor;
  out << "clear " << c.r << ' ' << c.g << ' ' << c.b << ' ' << c.a << ' ' << list.coversOutput << '\n';
  for (const DrawCommand& command : list.commands) {
    if (command.kind == DrawCommand::Kind::PushClip) {
      const Rect& r = command.clipPx;
      out << "push " << r.x << ' ' << r.y << ' ' << r.width << ' ' << r.height << '\n';
      continue;
    }
    if (command.kind == DrawCommand::Kind::PopClip) {
      out << "pop\n";
      continue;
    }
    const DrawQuad& q = command.quad;
    out << "quad " << reinterpret_cast<uintptr_t>(q.sprite) << ' ' << reinterpret_cast<uintptr_t>(q.bitmap);
    for (const Vec2& p : q.corners) out << ' ' << p.x << ' ' << p.y;
    for (float uv : q.uv) out << ' ' << uv;
    out << ' ' << q.color.r << ' ' << q.color.g << ' ' << q.color.b << ' ' << q.color.a << ' ' << q.opaque << '\n';
  }
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline Recipe Recipe::Load(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  Recipe recipe;
  recipe.list.outputWidthPx = kWidth;
  recipe.list.outputHeightPx = kHeight;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind, a;
    words >> kind;
    if (kind == "sprite") {
      SpriteUse s;
      words >> s.widthPx >> s.heightPx >> a;
      s.path = Unhex(a);
      recipe.sprites.push_back(s);
    } else if (kind == "font") {
      FontUse f;
      words >> f.sizePx >> a;
      f.path = Unhex(a);
      recipe.fonts.push_back(f);
    } else if (kind == "text") {
      TextUse t;
      words >> t.font >> t.rasterised >> t.bitmapId >> a;
      t.text = Unhex(a);
      recipe.texts.push_back(t);
    } else if (kind == "store") {
      StoreUse s;
      words >> s.write >> a >> s.value;
      s.key = Unhex(a);
      recipe.store.push_back(s);
    } else if (kind == "clear") {
      Color& c = recipe.list.clearColor;
      words >> c.r >> c.g >> c.b >> c.a >> recipe.list.coversOutput;
    } else if (kind == "push") {
      Rect r;
      words >> r.x >> r.y >> r.width >> r.height;
      recipe.list.PushClip(r);
    } else if (kind == "pop") {
      recipe.list.PopClip();
    } else if (kind == "quad") {
      DrawQuad q;
      uintptr_t sprite = 0, bitmap = 0;
      words >> sprite >> bitmap;
      q.sprite = reinterpret_cast<const Sprite*>(sprite);
      q.bitmap = reinterpret_cast<const Bitmap*>(bitmap);
      for (Vec2& p : q.corners) words >> p.x >> p.y;
      for (float& uv : q.uv) words >> uv;
      words >> q.color.r >> q.color.g >> q.color.b >> q.color.a >> q.opaque;
      recipe.list.AddQuad(q);
    }
    if (!words && kind != "pop") throw std::runtime_error(path + ": a bad line: " + line);
  }
  return recipe;
}

// --- Taking the recipe in this process ---

// The SDL_ttf backend, noting every font opened and every text measured or rasterised.
class NotingFontBackend final : public FontBackend {
 public:
  NotingFontBackend(std::shared_ptr<FontBackend> inner, Recipe& recipe) : inner_(std::move(inner)), recipe_(recipe) {}
  void* Open(const std::string& path, int sizePx, std::string& error) override {
    void* face = inner_->Open(path, sizePx, error);
    if (face) {
      faces_[face] = static_cast<int>(recipe_.fonts.size());
      recipe_.fonts.push_back({path, sizePx});
    }
    return face;
  }
  void Close(void* face) override { inner_->Close(face); }
  FontMetrics Metrics(void* face) override { return inner_->Metrics(face); }
  int Width(void* face, std::string_view utf8) override {
    recipe_.texts.push_back({faces_[face], std::string(utf8), false, 0});
    return inner_->Width(face, utf8);
  }
  bool Rasterise(void* face, std::string_view utf8, Bitmap& out) override {
    const bool made = inner_->Rasterise(face, utf8, out);
    recipe_.texts.push_back({faces_[face], std::string(utf8), made, made ? out.id : 0});
    return made;
  }

 private:
  std::shared_ptr<FontBackend> inner_;
  Recipe& recipe_;
  std::map<void*, int> faces_;
};

// An in-memory store noting every read and write.
class NotingStore final : public SavedValues {
 public:
  explicit NotingStore(Recipe& recipe) : recipe_(recipe) {}
  int32_t GetInt(std::string_view key, int32_t defaultValue) const override {
    recipe_.store.push_back({false, std::string(key), defaultValue});
    return values_.GetInt(key, defaultValue);
  }
  bool SetInt(std::string_view key, int32_t value) override {
    recipe_.store.push_back({true, std::string(key), value});
    return values_.SetInt(key, value);
  }
  bool DeleteAll() override { return values_.DeleteAll(); }

 private:
  Recipe& recipe_;
  MemorySavedValues values_;
};

// The menu's first frame on a fresh store, as the game's start makes it. Call where no
// other engine runs; it puts the previous font library and store back when done.
inline Recipe TakeMenuRecipe(const GameContent& content) {
  Recipe recipe;
  Screen::SetSize(kWidth, kHeight);
  Fonts::UseBackend(std::make_shared<NotingFontBackend>(MakeSdlFontBackend(), recipe));
  auto previousStore = SavedValues::Install(std::make_unique<NotingStore>(recipe));
  {
    Offscreen offscreen(kWidth, kHeight);
    SdlRenderer renderer(offscreen.renderer);
    Engine engine;
    engine.SetUiInputHook(UiInput::Hook());
    engine.AddDrawPass(UiDrawPass());  // the frame draws its interface, as the game's does
    engine.AddScene(0, "Menu", [&content](Scene& scene) { BuildMenuScene(scene, content); });
    engine.LoadScene(0);
    engine.RunFrame(kFrameSeconds);
    EngineDrawing drawing(renderer);
    drawing.Draw(engine, kWidth, kHeight);
    std::map<const Sprite*, uintptr_t> handles;
    for (const SpriteRef& sprite : drawing.list.sprites) {
      int w = 0, h = 0;
      SDL_Texture* texture = renderer.textures().Get(sprite);
      if (handles.count(sprite.get()) || !texture || SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0) continue;
      recipe.sprites.push_back({sprite->path, w, h});
      handles[sprite.get()] = recipe.sprites.size();
    }
    // Handles in place of addresses, taken while the scene still holds what they point at.
    recipe.list = drawing.list;
    recipe.list.sprites.clear();
    recipe.list.spriteIsOpaque = nullptr;
    for (DrawCommand& command : recipe.list.commands) {
      DrawQuad& q = command.quad;
      if (q.sprite) q.sprite = reinterpret_cast<const Sprite*>(handles[q.sprite]);
      if (q.bitmap) q.bitmap = reinterpret_cast<const Bitmap*>(static_cast<uintptr_t>(q.bitmap->id));
    }
  }
  SavedValues::Install(std::move(previousStore));
  Fonts::UseBackend(MakeSdlFontBackend());
  return recipe;
}

// --- The bare program ---

struct Failed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline void Check(bool ok, const std::string& what) {
  if (!ok) throw Failed(what + ": " + SDL_GetError());
}

inline std::vector<char> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes(static_cast<size_t>(fs::file_size(path)));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!in) throw Failed("cannot read " + path.string());
  return bytes;
}

// A texture from a surface in the renderer's pixel order, and whether it is all opaque.
inline BareTexture TextureOf(SDL_Renderer* renderer, SDL_Surface* decoded) {
  SDL_Surface* surface = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(decoded);
  Check(surface != nullptr, "convert");
  BareTexture made{SDL_CreateTextureFromSurface(renderer, surface), true};
  for (int y = 0; y < surface->h && made.opaque; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w && made.opaque; ++x) made.opaque = (row[x] >> 24) == 255;
  }
  SDL_FreeSurface(surface);
  Check(made.texture != nullptr, "texture");
  SDL_SetTextureScaleMode(made.texture, SDL_ScaleModeLinear);
  return made;
}

// One float channel at the file's rate, as the game keeps its sounds.
inline void DecodeSound(const std::vector<char>& bytes) {
  SDL_AudioSpec spec{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  Check(SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, &spec, &data, &length) != nullptr,
        "wav");
  SDL_AudioStream* stream = SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 1, spec.freq);
  Check(stream && SDL_AudioStreamPut(stream, data, static_cast<int>(length)) == 0 && SDL_AudioStreamFlush(stream) == 0,
        "convert sound");
  std::vector<float> samples(static_cast<size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(float));
  SDL_AudioStreamGet(stream, samples.data(), static_cast<int>(samples.size() * sizeof(float)));
  SDL_FreeAudioStream(stream);
  SDL_FreeWAV(data);
}

// The store's reads and writes on a SQLite file in WAL mode.
inline void RunStore(const std::string& savePath, const std::vector<StoreUse>& uses) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(savePath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    throw Failed("cannot open " + savePath);
  const char* setup[] = {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL",
                         "CREATE TABLE IF NOT EXISTS saved_values (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)"};
  for (const char* sql : setup)
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw Failed(sqlite3_errmsg(db));
  sqlite3_stmt *get = nullptr, *set = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM saved_values WHERE key = ?1", -1, &get, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO saved_values (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2",
                     -1, &set, nullptr);
  if (!get || !set) throw Failed(sqlite3_errmsg(db));
  for (const StoreUse& use : uses) {
    sqlite3_stmt* statement = use.write ? set : get;
    sqlite3_bind_text(statement, 1, use.key.data(), static_cast<int>(use.key.size()), SQLITE_TRANSIENT);
    if (use.write) sqlite3_bind_int(statement, 2, use.value);
    while (sqlite3_step(statement) == SQLITE_ROW) {
    }
    sqlite3_reset(statement);
  }
  sqlite3_finalize(get);
  sqlite3_finalize(set);
  sqlite3_close(db);
}

// Returns the exit status: 0 when it all worked.
inline int RunBareProgram(const std::string& recipePath, const std::string& savePath, const std::string& screenshotPath) {
  try {
    const fs::path contentDir = POPWAVE_CONTENT_DIR;
    const Recipe recipe = Recipe::Load(recipePath);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // Video and events only: a headless game plays into a null sound output.
    Check(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0 && TTF_Init() == 0, "init");
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    Check(renderer != nullptr, "renderer");

    // The content as the game's loading reads it: every table, sprite file and sound.
    size_t tableEntries = 0;
    for (const auto& entry : fs::directory_iterator(contentDir))
      if (entry.path().extension() == ".json") {
        const std::vector<char> bytes = ReadFile(entry.path());
        tableEntries += nlohmann::json::parse(bytes.begin(), bytes.end()).size();
      }
    if (tableEntries == 0) throw Failed("no content tables in " + contentDir.string());
    std::map<std::string, std::vector<char>> spriteFiles;
    for (const auto& entry : fs::recursive_directory_iterator(contentDir / "sprites"))
      if (entry.is_regular_file()) spriteFiles[fs::weakly_canonical(entry.path()).string()] = ReadFile(entry.path());
    for (const auto& entry : fs::directory_iterator(contentDir / "sounds"))
      if (entry.path().extension() == ".wav") DecodeSound(ReadFile(entry.path()));

    // The UI faces at the preload size and the frame's fonts and text.
    // Each file opened once per size, as the game's font cache does.
    std::map<std::pair<std::string, int>, TTF_Font*> open;
    auto openFont = [&open](const std::string& path, int sizePx) {
      TTF_Font*& font = open[{path, sizePx}];
      if (!font) font = TTF_OpenFont(path.c_str(), sizePx);
      Check(font != nullptr, path);
      return font;
    };
    openFont(Fonts::FindUiFont(FontWeight::Medium), kPreloadFontSizePx);
    openFont(Fonts::FindUiFont(FontWeight::Bold), kPreloadFontSizePx);
    std::vector<TTF_Font*> fonts;
    for (const FontUse& f : recipe.fonts) fonts.push_back(openFont(f.path, f.sizePx));
    std::map<uint64_t, BareTexture> texts;
    for (const TextUse& t : recipe.texts) {
      TTF_Font* font = fonts.at(static_cast<size_t>(t.font));
      if (!t.rasterised) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, t.text.c_str(), &w, &h);
        continue;
      }
      SDL_Surface* line = TTF_RenderUTF8_Blended(font, t.text.c_str(), SDL_Color{255, 255, 255, 255});
      Check(line != nullptr, "text");
      texts[t.bitmapId] = TextureOf(renderer, line);
    }

    RunStore(savePath, recipe.store);

    // The frame's sprites at their sizes, then the frame.
    std::vector<BareTexture> sprites;
    for (const SpriteUse& s : recipe.sprites) {
      auto file = spriteFiles.find(fs::weakly_canonical(s.path).string());
      if (file == spriteFiles.end()) throw Failed(s.path + ": not among the content's sprites");
      SDL_RWops* rw = SDL_RWFromConstMem(file->second.data(), static_cast<int>(file->second.size()));
      SDL_Surface* decoded = IMG_LoadSizedSVG_RW(rw, s.widthPx, s.heightPx);
      SDL_RWclose(rw);
      Check(decoded != nullptr, s.path);
      sprites.push_back(TextureOf(renderer, decoded));
    }
    BareFrame frame = BareFrame::Make(recipe.list, [&](const DrawQuad& q) -> BareTexture {
      if (const auto sprite = reinterpret_cast<uintptr_t>(q.sprite)) return sprites.at(sprite - 1);
      if (const auto bitmap = reinterpret_cast<uintptr_t>(q.bitmap)) {
        auto it = texts.find(bitmap);
        return it == texts.end() ? BareTexture{} : it->second;
      }
      return {};
    });
    frame.Draw(renderer);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 24, SDL_PIXELFORMAT_RGB24);
    Check(shot && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0 &&
              IMG_SavePNG(shot, screenshotPath.c_str()) == 0,
          "screenshot");
    SDL_FreeSurface(shot);
    SDL_RenderPresent(renderer);

    for (auto& [id, texture] : texts) SDL_DestroyTexture(texture.texture);
    for (BareTexture& texture : sprites) SDL_DestroyTexture(texture.texture);
    for (auto& [key, font] : open) TTF_CloseFont(font);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bare start-up: %s\n", error.what());
    return 1;
  }
}

}  // namespace first_frame
