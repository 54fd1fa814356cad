#pragma once
// The run trace captured in memory for the explorer: every line the game writes lands in a
// string, and TakeEvents hands over the events written since its last call, parsed. One
// capture at a time owns the trace; it closes it when it goes.

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/trace.h"

class TraceCapture {
 public:
  TraceCapture() {
    cookie_io_functions_t io{};
    io.write = [](void* self, const char* data, size_t size) -> ssize_t {
      static_cast<TraceCapture*>(self)->text_.append(data, size);
      return static_cast<ssize_t>(size);
    };
    stream_ = fopencookie(this, "w", io);
    std::setvbuf(stream_, nullptr, _IONBF, 0);
    Trace::OpenStream(stream_);
  }
  ~TraceCapture() {
    Trace::Close();
    std::fclose(stream_);
  }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  // The whole lines written since the last call, in order.
  std::vector<nlohmann::json> TakeEvents() {
    std::vector<nlohmann::json> events;
    size_t start = 0;
    for (size_t end; (end = text_.find('\n', start)) != std::string::npos; start = end + 1)
      events.push_back(nlohmann::json::parse(text_.begin() + static_cast<std::ptrdiff_t>(start),
                                             text_.begin() + static_cast<std::ptrdiff_t>(end)));
    text_.erase(0, start);
    return events;
  }

 private:
  std::FILE* stream_ = nullptr;
  std::string text_;
};
