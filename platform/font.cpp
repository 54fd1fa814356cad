/*
 * Locates the UI font files on disk and hands out fonts opened through the installed backend.
 * LoadUi turns a weight into a path, and Load looks that path and pixel size up in a process-wide
 * cache before it opens anything. Each Font shares ownership of the backend that opened it, so a
 * font still held after a backend change keeps working and closes its face through the backend
 * that made it.
 */
#include "platform/font.h"

#include <filesystem>
#include <map>
#include <stdexcept>
#include <system_error>

#include "platform/log.h"

namespace fs = std::filesystem;

namespace {
const char* const kFontRoot = "/usr/share/fonts";

// The key is path and pixel size, so one file at 12 and at 24 px makes two entries.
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
  // One bucket per name keeps the caller's preference: a file matching names[0] comes before one
  // matching names[1] even when the walk meets it later.
  std::vector<std::vector<std::string>> byName(names.size());
  std::error_code error;
  // Failures land in error instead of throwing: a missing root yields an empty list, and a failure
  // midway ends the walk with the paths found so far.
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
  // Name outside, folder inside: the weight's own file in either folder ranks above a variable
  // font.
  for (const std::string& name : QuicksandNames(weight)) {
    candidates.push_back(std::string(kFontRoot) + "/truetype/quicksand/" + name);
    candidates.push_back(std::string(kFontRoot) + "/opentype/quicksand/" + name);
  }
  return candidates;
}

std::shared_ptr<FontBackend>& Backend() {
  static std::shared_ptr<FontBackend> backend;
  return backend;
}
}  // namespace

// Members initialise in declaration order, so backend_ is set before metrics_ calls through it;
// the parameter has been moved from by then.
Font::Font(std::string path, int sizePx, std::shared_ptr<FontBackend> backend, void* face)
    : path_(std::move(path)), sizePx_(sizePx), backend_(std::move(backend)), face_(face), metrics_(backend_->Metrics(face)) {}

Font::~Font() { backend_->Close(face_); }

int Font::Width(std::string_view utf8) const { return utf8.empty() ? 0 : backend_->Width(face_, utf8); }

bool Font::Rasterise(std::string_view utf8, Bitmap& out) const { return !utf8.empty() && backend_->Rasterise(face_, utf8, out); }

void Fonts::UseBackend(std::shared_ptr<FontBackend> backend) {
  // Without this, Load would go on returning fonts the previous backend opened for the same path
  // and size.
  Cache().clear();
  Backend() = std::move(backend);
}

bool Fonts::HasBackend() { return Backend() != nullptr; }

std::vector<std::string> Fonts::UiFontCandidates(FontWeight weight) {
  std::vector<std::string> candidates = FixedCandidates(weight);
  for (std::string& path : FindUnder(kFontRoot, QuicksandNames(weight))) candidates.push_back(std::move(path));
  candidates.push_back(std::string(kFontRoot) + "/truetype/dejavu/" + DejaVuName(weight));
  for (std::string& path : FindUnder(kFontRoot, {DejaVuName(weight)})) candidates.push_back(std::move(path));
  return candidates;
}

std::string Fonts::FindUiFont(FontWeight weight) {
  // Labels ask on every rasterisation; the installed fonts do not change under a run.
  static std::map<FontWeight, std::string> found;
  if (auto it = found.find(weight); it != found.end()) return it->second;
  // The right side is evaluated first, so a search that throws stores no entry and the next call
  // searches again.
  return found[weight] = SearchUiFont(weight);
}

std::string Fonts::SearchUiFont(FontWeight weight) {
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
  // A hit skips the checks below, so backend, size and file are examined only when the key is not
  // cached.
  if (auto it = Cache().find(key); it != Cache().end()) return it->second;
  if (!Backend()) throw std::logic_error("no font backend installed (Fonts::UseBackend)");
  if (sizePx <= 0) throw std::runtime_error(Log::ShortenPath(path) + ": font size " + std::to_string(sizePx) + " px is not positive");
  std::error_code error;
  if (!fs::is_regular_file(path, error)) throw std::runtime_error(Log::ShortenPath(path) + ": no such font file");
  std::string reason;
  void* face = Backend()->Open(path, sizePx, reason);
  if (!face) throw std::runtime_error(Log::ShortenPath(path) + ": " + reason);
  FontRef loaded(new Font(path, sizePx, Backend(), face));
  // Stored last, so a failed load leaves no entry and a later call tries again.
  Cache()[key] = loaded;
  return loaded;
}

FontRef Fonts::LoadUi(FontWeight weight, int sizePx) { return Load(FindUiFont(weight), sizePx); }

void Fonts::ClearCache() { Cache().clear(); }
