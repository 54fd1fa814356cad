#include "platform/log.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

// The buffered stream. It is never destroyed, so lines written by destructors of other
// statics still work; a handler registered with std::atexit flushes it when the process
// exits (after main has returned or std::exit was called), and from then on every line
// goes out at once.
class Output {
 public:
  void AtExit() {
    std::lock_guard lock(mutex_);
    FlushLocked();
    exiting_ = true;
  }

  void Write(LogLevel level, std::string_view line) {
    std::lock_guard lock(mutex_);
    if (sink_) {
      sink_(level, line);
      return;
    }
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    const Clock::time_point now = Clock::now();  // no system call: read from user space
    if (buffer_.empty()) oldest_ = now;
    buffer_ += prefix;
    buffer_ += line;
    buffer_ += '\n';
    if (level != LogLevel::Info || buffer_.size() >= Log::kBufferBytes || exiting_ || now - oldest_ >= interval_) FlushLocked();
  }

  void Flush() {
    std::lock_guard lock(mutex_);
    FlushLocked();
  }

  Log::Sink SetSink(Log::Sink sink) {
    std::lock_guard lock(mutex_);
    FlushLocked();
    Log::Sink previous = std::move(sink_);
    sink_ = std::move(sink);
    return previous;
  }

  std::FILE* SetStream(std::FILE* stream) {
    std::lock_guard lock(mutex_);
    FlushLocked();
    std::FILE* previous = stream_;
    stream_ = stream ? stream : stderr;
    return previous;
  }

  void SetFlushInterval(double seconds) {
    std::lock_guard lock(mutex_);
    interval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  }

 private:
  void FlushLocked() {
    if (buffer_.empty()) return;
    std::fwrite(buffer_.data(), 1, buffer_.size(), stream_);
    std::fflush(stream_);
    buffer_.clear();
  }

  std::recursive_mutex mutex_;  // a sink may write to the log itself
  bool exiting_ = false;
  Log::Sink sink_;
  std::FILE* stream_ = stderr;
  std::string buffer_;
  Clock::time_point oldest_;
  Clock::duration interval_ = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(Log::kDefaultFlushIntervalSeconds));
};

Output& TheOutput() {
  static Output* output = [] {
    auto* made = new Output();
    std::atexit([] { TheOutput().AtExit(); });
    return made;
  }();
  return *output;
}

// The line with each run of line breaks folded into "; ".
std::string OneLine(std::string_view line) {
  std::string folded;
  folded.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\n' && line[i] != '\r') {
      folded += line[i];
      continue;
    }
    while (i + 1 < line.size() && (line[i + 1] == '\n' || line[i + 1] == '\r')) ++i;
    if (!folded.empty() && i + 1 < line.size()) folded += "; ";
  }
  return folded;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The first bytes of text, at most maxBytes of them, ending on a UTF-8 character boundary.
std::string_view Head(std::string_view text, size_t maxBytes) {
  size_t end = std::min(maxBytes, text.size());
  while (end > 0 && end < text.size() && IsContinuationByte(text[end])) --end;
  return text.substr(0, end);
}

std::string_view Tail(std::string_view text, size_t maxBytes) {
  size_t start = text.size() > maxBytes ? text.size() - maxBytes : 0;
  while (start < text.size() && IsContinuationByte(text[start])) ++start;
  return text.substr(start);
}

}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
  if (line.find_first_of("\r\n") == std::string_view::npos) {
    TheOutput().Write(level, line);
  } else {
    TheOutput().Write(level, OneLine(line));
  }
}

std::string Log::Shorten(std::string_view text, size_t maxChars) {
  constexpr std::string_view kCut = "...";
  std::string shown(text.size() <= maxChars ? text : Head(text, maxChars > kCut.size() ? maxChars - kCut.size() : 0));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  if (text.size() > maxChars) shown += kCut;
  return shown;
}

std::string Log::ShortenPath(std::string_view path) {
  if (path.size() <= kMaxPathChars) return Shorten(path, kMaxPathChars);
  return "..." + Shorten(Tail(path, kMaxPathChars - 3), kMaxPathChars);
}


Log::Sink Log::SetSink(Sink sink) { return TheOutput().SetSink(std::move(sink)); }

void Log::Flush() { TheOutput().Flush(); }

std::FILE* Log::SetStream(std::FILE* stream) { return TheOutput().SetStream(stream); }

void Log::SetFlushInterval(double seconds) { TheOutput().SetFlushInterval(seconds); }
