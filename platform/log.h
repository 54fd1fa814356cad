#pragma once
// The engine's log: one line per call, to stderr by default. Tests and the headless
// runner can install a sink to capture lines.
//
// Informational lines are buffered on their way to stderr, so a line written every frame
// costs no system call: the buffer goes out when it fills, when a line finds it older than
// the flush interval, before any warning or error (which are written at once, after the
// lines before them), when Flush() is called, when the sink changes and at the exit of the
// process. Lines always arrive in the order they were written. Safe to call from any
// thread.
//
// Every line is one line: a line break inside one (a library's message of several lines)
// is folded into "; ". Values quoted in a message go through Shorten or ShortenPath, so
// that a huge name or path read from a file never makes a huge line.

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static constexpr double kDefaultFlushIntervalSeconds = 0.5;
  static constexpr size_t kBufferBytes = 8192;
  // The most characters of a value (a name, a key, a text from a file) that a message quotes.
  static constexpr size_t kMaxQuotedChars = 48;
  // The most characters of a path that a message shows; no path a person types is longer.
  static constexpr size_t kMaxPathChars = 256;

  // text as a message quotes it: control characters (a line break) become spaces, and past
  // maxChars it is cut at a character boundary and ends in "...".
  static std::string Shorten(std::string_view text, size_t maxChars = kMaxQuotedChars);
  // A path as a message shows it: whole up to kMaxPathChars, else "..." and its end, which
  // holds the file's name.
  static std::string ShortenPath(std::string_view path);

  static void Write(LogLevel level, std::string_view line);
  // Replaces the sink; an empty sink restores stderr. Returns the previous sink.
  static Sink SetSink(Sink sink);
  // Writes the buffered lines out now.
  static void Flush();

  // Where lines go without a sink: stderr unless changed (tests write to a file). The
  // buffer is flushed to the old stream first. Returns the previous stream.
  static std::FILE* SetStream(std::FILE* stream);
  // How old the oldest buffered line may get before the next line sends the buffer out.
  static void SetFlushInterval(double seconds);

  template <class... Args>
  static void Info(const Args&... args) { Write(LogLevel::Info, Join(args...)); }
  template <class... Args>
  static void Warning(const Args&... args) { Write(LogLevel::Warning, Join(args...)); }
  template <class... Args>
  static void Error(const Args&... args) { Write(LogLevel::Error, Join(args...)); }

 private:
  template <class... Args>
  static std::string Join(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    return out.str();
  }
};
