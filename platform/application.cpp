#include "platform/application.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cctype>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/time.h"
#include "popwave_version.h"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace {
constexpr std::string_view kHttpsScheme = "https://";
constexpr size_t kMaxUrlLength = 2048;
#ifndef __EMSCRIPTEN__
const char* const kUrlOpener = "xdg-open";
#endif

std::string& ContentDirectoryValue() {
  static std::string directory = "content";
  return directory;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

#ifdef __EMSCRIPTEN__
// clang-format off
// Opens the address in a new browser tab that gets no handle on this page. The address comes
// in as a string argument and is only ever a value here, never part of a script's text.
// Browsers open tabs only shortly after a touch, click or key press; without one it says so.
EM_JS(int, popwave_open_in_new_tab, (const char* url), {
  if (navigator.userActivation && !navigator.userActivation.isActive) return 0;
  window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
  return 1;
});
// clang-format on
#else
// Reaps the opener on a thread of its own, so the frame never waits and no zombie stays.
void ReapWhenDone(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
}
#endif
}  // namespace

std::string Application::Version() { return POPWAVE_VERSION; }

bool Application::IsOpenableUrl(std::string_view url) {
  if (url.size() > kMaxUrlLength || !StartsWithNoCase(url, kHttpsScheme)) return false;
  for (char c : url)
    if (!std::isgraph(static_cast<unsigned char>(c))) return false;  // no spaces, no control characters
  std::string_view rest = url.substr(kHttpsScheme.size());
  std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  if (size_t at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
  return !host.empty() && host.front() != ':';
}

bool Application::OpenURL(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    Log::Warning("not opening '", Log::Shorten(url), "': only https addresses are opened");
    return false;
  }
#ifdef __EMSCRIPTEN__
  if (popwave_open_in_new_tab(url.c_str()) == 0) {
    Log::Warning("not opening '", Log::Shorten(url), "': the browser opens a tab only just after a touch, click or key press");
    return false;
  }
  return true;
#else
  // The address goes to the opener as one argument; no shell ever sees it.
  std::string program = kUrlOpener;
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  int error = posix_spawnp(&pid, kUrlOpener, nullptr, nullptr, argv, environ);
  if (error != 0) {
    Log::Warning("cannot open '", Log::Shorten(url), "': ", kUrlOpener, ": ", std::strerror(error));
    return false;
  }
  ReapWhenDone(pid);
  return true;
#endif
}

void Application::Quit() {
  if (Engine::HasCurrent()) Engine::Current().RequestQuit();
}

bool Application::CanQuit() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return true;
#endif
}

void Application::SetTargetFrameRate(int fps) { Time::SetTargetFrameRate(fps); }

int Application::TargetFrameRate() { return Time::TargetFrameRate(); }

const std::string& Application::ContentDirectory() { return ContentDirectoryValue(); }

void Application::SetContentDirectory(std::string directory) { ContentDirectoryValue() = std::move(directory); }

std::string Application::ContentPath(std::string_view relative) {
  return (std::filesystem::path(ContentDirectoryValue()) / relative).string();
}
