#include "app/content_preload.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/application.h"
#include "platform/audio.h"
#include "platform/font.h"
#include "platform/log.h"
#include "platform/sprite.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_page.h"
#endif

namespace fs = std::filesystem;

namespace {
// The UI's two faces; text sizes are picked when drawn, this only proves the files open.
constexpr int kProbeFontSizePx = 32;

// Names in folder (inside the content folder) ending in one of extensions, sorted.
std::vector<std::string> ContentFiles(const std::string& folder, const std::vector<std::string>& extensions) {
  const fs::path dir = Application::ContentPath(folder);
  std::error_code error;
  if (!fs::is_directory(dir, error)) throw std::runtime_error(Log::ShortenPath(dir.string()) + ": no such folder");
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
      names.push_back(folder + "/" + entry.path().filename().string());
  }
  if (error) throw std::runtime_error(Log::ShortenPath(dir.string()) + ": " + error.message());
  std::sort(names.begin(), names.end());
  return names;
}
}  // namespace

ContentSummary PreloadContent() {
  ContentSummary summary;
  for (const std::string& name : ContentFiles("sprites", {".svg", ".png"})) {
    Sprites::Load(Application::ContentPath(name));
    ++summary.sprites;
  }
#ifdef __EMSCRIPTEN__
  // A page whose sounds arrive after its first frame hands out silent clips until then.
  if (WebPage::SoundsComeLater()) Audio::DeferLoading(true);
#endif
  if (!Audio::LoadingDeferred()) {
    for (const std::string& name : ContentFiles("sounds", {".wav"})) {
      Audio::LoadClip(Application::ContentPath(name));
      ++summary.sounds;
    }
  }
  for (FontWeight weight : {FontWeight::Medium, FontWeight::Bold}) {
    FontRef font = Fonts::LoadUi(weight, kProbeFontSizePx);
    if (weight == FontWeight::Medium) summary.uiFontPath = font->path();
  }
  return summary;
}
