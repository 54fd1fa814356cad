#include "platform/log.h"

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

}  // namespace

void Log::Write(LogLevel level, std::string_view line) { TheOutput().Write(level, line); }

Log::Sink Log::SetSink(Sink sink) { return TheOutput().SetSink(std::move(sink)); }

void Log::Flush() { TheOutput().Flush(); }

std::FILE* Log::SetStream(std::FILE* stream) { return TheOutput().SetStream(stream); }

void Log::SetFlushInterval(double seconds) { TheOutput().SetFlushInterval(seconds); }
