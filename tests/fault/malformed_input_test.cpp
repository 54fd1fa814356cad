// The game itself given what a demanding user could give it: content files nested too
// deep, scripts that are no scripts, flags without values, a save file another program
// holds. Each ends with one clear line and the stated exit code, never a crash.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/binary_runner.h"
#include "tests/support/png_bytes.h"

namespace {

namespace fs = std::filesystem;
using e2e::BinaryTest;
using e2e::Lines;
using e2e::RunResult;

std::vector<std::string> Problems(const std::string& err) {
  std::vector<std::string> lines;
  for (const std::string& line : Lines(err)) {
    if (line.rfind("warning: ", 0) == 0 || line.rfind("error: ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

// What a case's arguments may use: the test's folder, and a copy of the content folder
// (made at its first use) with files of it replaced.
struct Scratch {
  fs::path dir;
  // The copy with file's text replaced; returns the copy's folder.
  std::function<fs::path(const std::string& file, const std::string& text)> contentWith;
  // The copy with the value at a JSON pointer of one of its files replaced.
  std::function<fs::path(const std::string& file, const std::string& pointer, const nlohmann::json& value)> contentChanged;
};

struct Malformed {
  std::string label;
  std::function<std::vector<std::string>(const Scratch& scratch)> args;
  int exitCode;
  // Of stderr, or, for a warning or an error, of the warnings and errors it holds (the
  // device's info line comes before a failure once the window is open).
  std::string firstLineStartsWith;
  size_t problemLines = 0;  // warnings and errors in all; 0: not counted (one when the exit code is 1)
  friend void PrintTo(const Malformed& m, std::ostream* out) { *out << m.label; }
};

class MalformedInput : public BinaryTest, public ::testing::WithParamInterface<Malformed> {
 protected:
  fs::path Content() const {
    if (!fs::exists(dir / "content")) CopyOfContent();
    return dir / "content";
  }
  Scratch MakeScratch() const {
    Scratch scratch{dir, {}, {}};
    scratch.contentWith = [this](const std::string& file, const std::string& text) {
      const fs::path content = Content();
      Write("content/" + file, text);
      return content;
    };
    scratch.contentChanged = [this](const std::string& file, const std::string& pointer, const nlohmann::json& value) {
      const fs::path content = Content();
      nlohmann::json document = nlohmann::json::parse(e2e::ReadFile(content / file));
      document[nlohmann::json::json_pointer(pointer)] = value;
      Write("content/" + file, document.dump());
      return content;
    };
    return scratch;
  }
};

std::string Le32(uint32_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

// A WAV header of mono samples (formatTag 1: PCM, 3: float) followed by data.
std::string Wav(uint16_t formatTag, uint16_t bits, uint32_t dataBytes, const std::string& data) {
  const uint32_t rate = 44100;
  std::string fmt = std::string(1, static_cast<char>(formatTag)) + '\0' + '\x01' + '\0' + Le32(rate) +
                    Le32(rate * bits / 8) + static_cast<char>(bits / 8) + '\0' + static_cast<char>(bits) + '\0';
  return "RIFF" + Le32(36 + dataBytes) + "WAVEfmt " + Le32(16) + fmt + "data" + Le32(dataBytes) + data;
}

std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

const std::vector<Malformed> kMalformed = {
    {"EnemiesNested80000Deep",
     [](const Scratch& s) {
       return std::vector<std::string>{"--frames", "2", "--content", s.contentWith("enemies.json", Nested(80000)).string()};
     },
     1, "error: enemies.json: /0/0/0/0"},
    {"ThemesWithAHugeBadValue",
     [](const Scratch& s) {
       const std::string hugeString = "{\"themes\": \"" + std::string(1 << 22, 'x') + "\"}";
       return std::vector<std::string>{"--frames", "2", "--content", s.contentWith("themes.json", hugeString).string()};
     },
     1, "error: themes.json: /themes: expected"},
    {"ScriptIsADirectory",
     [](const Scratch& s) { return std::vector<std::string>{"--frames", "2", "--script", s.dir.string()}; },
     1, "error: "},
    {"ScriptIsEndless",
     [](const Scratch&) { return std::vector<std::string>{"--frames", "2", "--script", "/dev/zero"}; },
     1, "error: /dev/zero: the touch script is larger than the limit of 4 MiB"},
    {"SaveWithoutItsPath",
     [](const Scratch&) { return std::vector<std::string>{"--save", "--frames", "2"}; },
     2, "popwave: --save needs a value (found the option '--frames')"},

    // Sizes, masses and scales that would reach the physics or the renderer: Box2D aborts
    // on a collider a trillion units across once the first enemy spawns.
    {"ColliderRadius1e12",
     [](const Scratch& s) {
       return std::vector<std::string>{"--scene", "1", "--frames", "1500", "--fixed-dt", "0.02", "--content",
                                       s.contentChanged("enemies.json", "/kinds/0/collider/radius", 1e12).string()};
     },
     1, "error: enemies.json: /kinds/0/collider/radius: expected a number above 0 and at most 100"},
    {"RigidbodyMass2e30",
     [](const Scratch& s) {
       return std::vector<std::string>{"--scene", "1", "--frames", "1500", "--fixed-dt", "0.02", "--content",
                                       s.contentChanged("enemies.json", "/kinds/0/rigidbody/mass", 2e30).string()};
     },
     1, "error: enemies.json: /kinds/0/rigidbody/mass: expected a number above 0 and at most 10000"},
    {"StartSize1e9",
     [](const Scratch& s) {
       return std::vector<std::string>{"--scene", "1", "--frames", "1500", "--fixed-dt", "0.02", "--content",
                                       s.contentChanged("enemies.json", "/kinds/0/startSize", 1e9).string()};
     },
     1, "error: enemies.json: /kinds/0/startSize: expected a number above 0 and at most 100"},
    {"ExplosionParticleGravity1e30",
     [](const Scratch& s) {
       return std::vector<std::string>{"--frames", "2", "--content",
                                       s.contentChanged("enemies.json", "/explosion/particles/gravity",
                                                        nlohmann::json::array({0, -1e30}))
                                           .string()};
     },
     1, "error: enemies.json: /explosion/particles/gravity: expected 2 numbers [x, y], each from -1000 to 1000"},
    {"BackgroundPixelsPerUnit1e20",
     [](const Scratch& s) {
       return std::vector<std::string>{"--frames", "2", "--content",
                                       s.contentChanged("themes.json", "/themes/0/pixelsPerUnit", 1e20).string()};
     },
     1, "error: themes.json: /themes/0/pixelsPerUnit: expected a number from 0.01 to 100"},

    // One clear line, whatever the file holds.
    {"SpritePathOf200000Characters",
     [](const Scratch& s) {
       return std::vector<std::string>{"--frames", "2", "--content",
                                       s.contentChanged("enemies.json", "/kinds/0/sprite/image", std::string(200000, 'p')).string()};
     },
     1, "error: enemies.json: /kinds/0/sprite/image: expected a sprite file that loads (..."},
    {"EffectNameOf200000Characters",
     [](const Scratch& s) {
       return std::vector<std::string>{"--frames", "2", "--content",
                                       s.contentChanged("themes.json", "/themes/2/behaviourName", std::string(200000, 'e')).string()};
     },
     0, "warning: themes.json: /themes/2/behaviourName: theme 2", 1},
    // A single argument may be at most 128 KiB long (the kernel refuses longer ones).
    {"UnknownOptionOf100000Characters",
     [](const Scratch&) { return std::vector<std::string>{"--" + std::string(100000, 'o')}; },
     2, "popwave: unknown option '--ooo"},
    {"SizeOf100000Characters",
     [](const Scratch&) { return std::vector<std::string>{"--size", std::string(100000, '9')}; },
     2, "popwave: --size: '999"},
    {"ContentFolderOf100000Characters",
     [](const Scratch& s) { return std::vector<std::string>{"--frames", "2", "--content", (s.dir / std::string(100000, 'c')).string()}; },
     1, "error: "},
    {"ADamagedPng",
     [](const Scratch& s) {
       return std::vector<std::string>{"--frames", "2", "--content", s.contentWith("sprites/damaged.png", png_bytes::RedPng(true)).string()};
     },
     1, "error: "},  // the path, then "not a decodable image (Error reading the PNG file: IDAT: incorrect data check)"
    {"AFloatWavWithNaN",
     [](const Scratch& s) {
       std::string samples;
       for (uint32_t bits : {0x7FC00000u, 0x3F000000u, 0x7FC00000u, 0x3E800000u}) samples += Le32(bits);  // NaN, 0.5, NaN, 0.25
       return std::vector<std::string>{"--frames", "2", "--content", s.contentWith("sounds/pop.wav", Wav(3, 32, 16, samples)).string()};
     },
     0, "warning: ", 1},
    {"AWavPastWhatASoundMayTake",
     [](const Scratch& s) {
       const fs::path content = s.contentWith("sounds/long.wav", Wav(1, 8, 60u << 20, ""));
       fs::resize_file(content / "sounds/long.wav", 44 + (60u << 20));  // sparse: nothing to write
       return std::vector<std::string>{"--frames", "2", "--content", content.string()};
     },
     1, "error: "},  // the path, then "a sound of 1427 s takes 240.0 MiB once decoded, more than ..."

    // Outputs that fail say so.
    {"ScreenshotOnAFullDisk",
     [](const Scratch&) { return std::vector<std::string>{"--frames", "3", "--screenshot", "/dev/full"}; },
     1, "error: /dev/full: cannot write it: No space left on device"},
    {"TraceOnAFullDisk",
     [](const Scratch&) {
       return std::vector<std::string>{"--scene", "1", "--frames", "120", "--fixed-dt", "0.02", "--trace", "/dev/full"};
     },
     1, "error: cannot write the trace file /dev/full: No space left on device"},
};

TEST_P(MalformedInput, EndsWithOneLineAndItsExitCode) {
  const Malformed& m = GetParam();
  RunResult run = Run(m.args(MakeScratch()));
  EXPECT_EQ(run.exitCode, m.exitCode) << run.err.substr(0, 600);
  ASSERT_FALSE(run.err.empty());
  const bool problem = m.firstLineStartsWith.rfind("error: ", 0) == 0 || m.firstLineStartsWith.rfind("warning: ", 0) == 0;
  const std::vector<std::string> lines = problem ? Problems(run.err) : Lines(run.err);
  ASSERT_FALSE(lines.empty()) << run.err.substr(0, 600);
  const std::string& first = lines.front();
  EXPECT_EQ(first.rfind(m.firstLineStartsWith, 0), 0u) << first.substr(0, 300);
  for (const std::string& line : Lines(run.err)) EXPECT_LT(line.size(), 600u) << line.substr(0, 300);
  const size_t problems = m.problemLines > 0 ? m.problemLines : m.exitCode == 1 ? 1 : 0;
  if (problems > 0) {
    EXPECT_EQ(Problems(run.err).size(), problems) << run.err.substr(0, 600);
  }
  // Nothing but the game's own lines: no library speaks for itself (a bad command line
  // prints the usage after its line).
  if (m.exitCode == 2) return;
  for (const std::string& line : Lines(run.err)) {
    const bool ours = line.rfind("error: ", 0) == 0 || line.rfind("warning: ", 0) == 0 || line.rfind("video: ", 0) == 0;
    EXPECT_TRUE(ours) << line.substr(0, 300);
  }
}

INSTANTIATE_TEST_SUITE_P(Fault, MalformedInput, ::testing::ValuesIn(kMalformed),
                         [](const ::testing::TestParamInfo<Malformed>& row) { return row.param.label; });

// Size, inode and modification time of a file, read without opening it.
std::string Status(const fs::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return "missing";
  return std::to_string(info.st_size) + " bytes, inode " + std::to_string(info.st_ino) + ", modified " +
         std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
}

// Another program holds the save file: the game waits a moment, plays on an in-memory
// store with one error line, and leaves the file's bytes as they were.
TEST_F(BinaryTest, ALockedSaveFileIsLeftAloneAndTheGameRunsWithOneError) {
  const fs::path save = dir / "save.db";
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(save.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder,
                         "PRAGMA journal_mode = WAL; CREATE TABLE saved_values (key TEXT PRIMARY KEY NOT NULL, "
                         "value INTEGER NOT NULL); INSERT INTO saved_values VALUES ('cash', 321);"
                         "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE saved_values SET value = value;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(holder);
  // Compared by their status, not read: closing any descriptor of a file drops every
  // POSIX lock this process holds on it, the holder's included.
  const std::string mainBefore = Status(save);
  const std::string walBefore = Status(save.string() + "-wal");

  RunResult run = Run({"--frames", "3", "--fixed-dt", "0.02"});

  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> problems = Problems(run.err);
  ASSERT_EQ(problems.size(), 1u) << run.err;
  EXPECT_EQ(problems[0].rfind("error: Saved values: cannot keep a save file at '" + save.string() + "'", 0), 0u)
      << problems[0];
  EXPECT_NE(problems[0].find("waited 200 ms"), std::string::npos) << problems[0];
  EXPECT_EQ(Status(save), mainBefore);
  EXPECT_EQ(Status(save.string() + "-wal"), walBefore);
  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
}

}  // namespace
