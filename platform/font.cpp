#include "platform/font.h"

#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {
const char* const kFontRoot = "/usr/share/fonts";

std::map<std::pair<std::string, int>, FontRef>& Cache() {
  static std::map<std::pair<std::string, int>, FontRef> cache;
  return cache;
}

std::vector<std::string> QuicksandNames(FontWeight weight) {
  const char* name = weight == FontWeight::Bold ? "Quicksand-Bold.ttf"
                     : weight == FontWeight::Medium ? "Quicksand-Medium.ttf"
                                                    : "Quicksand-Regular.ttf";
  // Newer packages ship one variable font for every weight.
  return {name, "Quicksand[wght].ttf", "Quicksand-VariableFont_wght.ttf"};
}

std::string DejaVuName(FontWeight weight) { return weight == FontWeight::Bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf"; }

// Every file under root whose name is one of names, in the order of names.
std::vector<std::string> FindUnder(const fs::path& root, const std::vector<std::string>& names) {
  std::vector<std::vector<std::string>> byName(names.size());
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error)) {
    const std::string file = it->path().filename().string();
    for (size_t i = 0; i < names.size(); ++i)
      if (file == names[i]) byName[i].push_back(it->path().string());
  }
  std::vector<std::string> found;
  for (auto& paths : byName) found.insert(found.end(), paths.begin(), paths.end());
  return found;
}

std::vector<std::string> FixedCandidates(FontWeight weight) {
  std::vector<std::string> candidates;
  for (const std::string& name : QuicksandNames(weight)) {
    candidates.push_back(std::string(kFontRoot) + "/truetype/quicksand/" + name);
    candidates.push_back(std::string(kFontRoot) + "/opentype/quicksand/" + name);
  }
  return candidates;
}

void EnsureTtf() {
  if (TTF_WasInit() == 0 && TTF_Init() != 0) throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
}
}  // namespace

Font::~Font() { TTF_CloseFont(static_cast<TTF_Font*>(handle_)); }

std::vector<std::string> Fonts::UiFontCandidates(FontWeight weight) {
  std::vector<std::string> candidates = FixedCandidates(weight);
  for (std::string& path : FindUnder(kFontRoot, QuicksandNames(weight))) candidates.push_back(std::move(path));
  candidates.push_back(std::string(kFontRoot) + "/truetype/dejavu/" + DejaVuName(weight));
  for (std::string& path : FindUnder(kFontRoot, {DejaVuName(weight)})) candidates.push_back(std::move(path));
  return candidates;
}

std::string Fonts::FindUiFont(FontWeight weight) {
  std::error_code error;
  // The package's own folders first, so the usual case needs no walk over every font.
  for (const std::string& path : FixedCandidates(weight))
    if (fs::is_regular_file(path, error)) return path;
  for (const std::string& path : UiFontCandidates(weight))
    if (fs::is_regular_file(path, error)) return path;
  throw std::runtime_error(std::string("no UI font: neither ") + QuicksandNames(weight).front() + " (fonts-quicksand) nor " +
                           DejaVuName(weight) + " (fonts-dejavu-core) is under " + kFontRoot);
}

FontRef Fonts::Load(const std::string& path, int sizePx) {
  auto key = std::make_pair(path, sizePx);
  if (auto it = Cache().find(key); it != Cache().end()) return it->second;
  EnsureTtf();
  std::error_code error;
  if (!fs::is_regular_file(path, error)) throw std::runtime_error(path + ": no such font file");
  TTF_Font* font = TTF_OpenFont(path.c_str(), sizePx);
  if (!font) throw std::runtime_error(path + ": " + TTF_GetError());
  FontRef loaded(new Font(path, sizePx, font));
  Cache()[key] = loaded;
  return loaded;
}

FontRef Fonts::LoadUi(FontWeight weight, int sizePx) { return Load(FindUiFont(weight), sizePx); }

void Fonts::ClearCache() { Cache().clear(); }
