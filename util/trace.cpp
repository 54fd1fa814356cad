/*
 * Builds each event as one JSON line in memory and writes it in a single call when its Line is
 * destroyed. Open, OpenStream and Close set the shared stream the lines go to. A failed write is
 * kept in failure_ and surfaces later, either thrown by the next Line or returned by Close.
 */
#include "util/trace.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/log.h"
#include "platform/time.h"

void Trace::Open(const std::string& path) {
  Close();
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) throw std::runtime_error("cannot write the trace file " + Log::ShortenPath(path) + ": " + std::strerror(errno));
  std::setvbuf(file, nullptr, _IOLBF, BUFSIZ);
  file_ = file;
  owned_ = true;
  name_ = "the trace file " + Log::ShortenPath(path);
}

void Trace::OpenStream(std::FILE* stream) {
  Close();
  file_ = stream;
  owned_ = false;
  name_ = "the trace stream";
}

std::string Trace::Close() {
  if (file_) {
    const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
    if (!flushed) WriteFailed();
    // fclose runs before flushed is tested, so an owned file is closed even after a failed flush.
    if (owned_ && std::fclose(file_) != 0 && flushed) WriteFailed();
  }
  file_ = nullptr;
  owned_ = false;
  // Clears the failure as it is handed over, so the next trace starts without it.
  return std::exchange(failure_, {});
}

void Trace::WriteFailed() {
  // Keeps the first failure only; EIO stands in when errno is 0.
  if (failure_.empty()) failure_ = "cannot write " + name_ + ": " + std::strerror(errno ? errno : EIO);
}

std::string Trace::Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
        // character without the cast.
        if (static_cast<unsigned char>(c) < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += buffer;
        } else {
          out += c;
        }
    }
  }
  return out;
}

Trace::Line::Line(std::string_view event) {
  if (!file_) return;
  if (!failure_.empty()) {
    const std::string failure = Close();
    throw std::runtime_error(failure);
  }
  char head[64];
  std::snprintf(head, sizeof head, "{\"frame\":%lld,\"t\":%.4f,\"event\":\"", static_cast<long long>(Time::FrameCount()),
                Time::GameTime());
  text_ = head;
  text_ += Escape(event);
  text_ += '"';
}

Trace::Line::~Line() {
  // Empty text_ marks a line begun while the trace was off.
  if (!file_ || text_.empty()) return;
  text_ += "}\n";
  // A destructor must not throw, so the failure is only recorded here.
  if (std::fwrite(text_.data(), 1, text_.size(), file_) != text_.size()) WriteFailed();
}

void Trace::Line::Key(std::string_view key) {
  // The comma always fits, as the constructor has already written three fields.
  text_ += ",\"";
  text_ += Escape(key);
  text_ += "\":";
}

Trace::Line& Trace::Line::Int(std::string_view key, int64_t value) {
  if (text_.empty()) return *this;
  Key(key);
  text_ += std::to_string(value);
  return *this;
}

Trace::Line& Trace::Line::Float(std::string_view key, double value) {
  if (text_.empty()) return *this;
  Key(key);
  if (!std::isfinite(value)) {
    text_ += "null";  // JSON has no infinities
    return *this;
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  text_ += buffer;
  return *this;
}

Trace::Line& Trace::Line::Bool(std::string_view key, bool value) {
  if (text_.empty()) return *this;
  Key(key);
  text_ += value ? "true" : "false";
  return *this;
}

Trace::Line& Trace::Line::String(std::string_view key, std::string_view value) {
  if (text_.empty()) return *this;
  Key(key);
  text_ += '"';
  text_ += Escape(value);
  text_ += '"';
  return *this;
}
