#include "platform/application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/time.h"
#include "popwave_version.h"

extern char** environ;

namespace {
constexpr std::string_view kHttpsScheme = "https://";
constexpr size_t kMaxUrlLength = 2048;
const char* const kUrlOpener = "xdg-open";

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

// Reaps the opener on a thread of its own, so the frame never waits and no zombie stays.
void ReapWhenDone(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
}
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
    Log::Warning("not opening '", url, "': only https addresses are opened");
    return false;
  }
  // The address goes to the opener as one argument; no shell ever sees it.
  std::string program = kUrlOpener;
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  int error = posix_spawnp(&pid, kUrlOpener, nullptr, nullptr, argv, environ);
  if (error != 0) {
    Log::Warning("cannot open '", url, "': ", kUrlOpener, ": ", std::strerror(error));
    return false;
  }
  ReapWhenDone(pid);
  return true;
}

void Application::Quit() {
  if (Engine::HasCurrent()) Engine::Current().RequestQuit();
}

void Application::SetTargetFrameRate(int fps) { Time::SetTargetFrameRate(fps); }

int Application::TargetFrameRate() { return Time::TargetFrameRate(); }

const std::string& Application::ContentDirectory() { return ContentDirectoryValue(); }

void Application::SetContentDirectory(std::string directory) { ContentDirectoryValue() = std::move(directory); }

std::string Application::ContentPath(std::string_view relative) {
  return (std::filesystem::path(ContentDirectoryValue()) / relative).string();
}
