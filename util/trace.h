#pragma once
// The run trace: what the game does, one JSON object a line, for players who want to see
// their runs and for tests. Each line has the frame number, the game time "t" and the
// event's name, then the event's own fields. Writing it never changes what the game does.
//
// Off unless a file is open. Call sites test Trace::On() first, so a run without a trace
// pays one load and one branch per event point:
//
//   if (Trace::On()) Trace::Event("pop").Int("id", id).Int("reward", reward);

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class Trace {
 public:
  static bool On() { return file_ != nullptr; }

  // Starts writing to path, replacing what was there. Throws std::runtime_error with the
  // path and the reason when the file cannot be opened. Each line goes out whole when its
  // event is done, so a trace read after a crash holds every event up to it.
  static void Open(const std::string& path);
  // Writes to an already open stream (tests); the trace does not close it.
  static void OpenStream(std::FILE* stream);
  // Flushes and stops; later events are dropped. Returns why the trace could not be written
  // whole ("cannot write the trace file PATH: No space left on device"), or empty when
  // every line was written: a trace that failed is an error for the caller to report.
  static std::string Close();

  // One line, written when the builder goes out of scope.
  class Line {
   public:
    // Throws std::runtime_error with the failure when an earlier line could not be
    // written (a full disk): the trace stops there, and the run with it, rather than go on
    // writing a trace that misses events.
    explicit Line(std::string_view event);
    ~Line();
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    Line& Int(std::string_view key, int64_t value);
    Line& Float(std::string_view key, double value);
    Line& Bool(std::string_view key, bool value);
    Line& String(std::string_view key, std::string_view value);

   private:
    void Key(std::string_view key);
    std::string text_;
  };
  static Line Event(std::string_view event) { return Line(event); }

  // JSON string escaping of text, without the quotes.
  static std::string Escape(std::string_view text);

 private:
  static void WriteFailed();

  static inline std::FILE* file_ = nullptr;
  static inline bool owned_ = false;
  static inline std::string name_;     // as messages call it
  static inline std::string failure_;  // the first write that failed, or empty
};
