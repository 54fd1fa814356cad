// The game-facing sound facade: loading WAV clips, playing voices through an output, the
// record of plays, pausing, and the SDL output under the dummy driver and without a device.

#include "platform/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <thread>

#include "platform/asset_decoder.h"
#include "platform/headless/null_audio_output.h"
#include "platform/log.h"
#include "platform/sdl/sdl_audio_output.h"

namespace {
namespace fs = std::filesystem;

// Points into the source tree, so these tests read the committed sounds.
std::string SoundPath(const std::string& name) { return std::string(POPWAVE_SOURCE_DIR) + "/content/sounds/" + name; }

// Suite and test name make the file name unique, so tests run at the same time do not overwrite
// each other's files. The names of parameterized tests contain slashes, as in
// "Formats/WavFormatTest", which would be taken for folders and are therefore replaced. Call it
// only inside a running test, since there is no current test info outside one.
fs::path TempPath(const std::string& name) {
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string unique = std::string(test->test_suite_name()) + "_" + test->name() + "_" + name;
  std::replace(unique.begin(), unique.end(), '/', '_');
  return fs::temp_directory_path() / unique;
}

// Callers name T, because T alone decides how many bytes are written: Append<uint16_t> adds two,
// whatever the type of the argument was. The bytes are copied raw, so T must be a plain number
// type.
template <class T>
void Append(std::string& bytes, T value) {
  char raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));  // WAV is little-endian, as is every machine we build on
  bytes.append(raw, sizeof(T));
}

// A minimal RIFF/WAVE file: a fmt chunk and a data chunk.
void WriteWav(const fs::path& path, uint16_t formatTag, uint16_t channels, uint16_t bits, uint32_t rateHz,
              const std::string& data) {
  std::string bytes = "RIFF";
  // The RIFF size counts everything after its own field: 4 bytes for "WAVE", 8 + 16 for the fmt
  // chunk, 8 for the data chunk's header, then the samples. With 4 bytes of samples it is 40 and
  // the file is 48 bytes long.
  Append<uint32_t>(bytes, static_cast<uint32_t>(4 + 8 + 16 + 8 + data.size()));
  bytes += "WAVEfmt ";
  Append<uint32_t>(bytes, 16);
  Append<uint16_t>(bytes, formatTag);
  Append<uint16_t>(bytes, channels);
  Append<uint32_t>(bytes, rateHz);
  // Bytes per second, then bytes per frame. For 16-bit stereo at 22050 Hz these are 22050 * 2 * 16
  // / 8 = 88200 and 2 * 16 / 8 = 4.
  Append<uint32_t>(bytes, rateHz * channels * bits / 8);
  Append<uint16_t>(bytes, static_cast<uint16_t>(channels * bits / 8));
  Append<uint16_t>(bytes, bits);
  bytes += "data";
  Append<uint32_t>(bytes, static_cast<uint32_t>(data.size()));
  bytes += data;
  std::ofstream(path, std::ios::binary) << bytes;
}

// Turns samples into the raw bytes of a data chunk. Stereo samples are given interleaved, left
// then right.
template <class T>
std::string SamplesOf(std::initializer_list<T> values) {
  std::string bytes;
  for (T value : values) Append<T>(bytes, value);
  return bytes;
}

// Every sample has the same value, so what is heard is easy to predict. At the default rate, 480
// samples last 10 ms.
std::shared_ptr<const AudioClip> ConstantClip(float value, int sampleCount, int rateHz = 48000) {
  return std::make_shared<const AudioClip>(AudioClip{"tone", rateHz, std::vector<float>(static_cast<size_t>(sampleCount), value)});
}

// Catches std::runtime_error and its subclasses; an exception of another type passes through and
// fails the test. The text for "nothing thrown" is compared literally in the memory test below, so
// change both together.
std::string MessageOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "(no exception)";
}

TEST(AudioLoadTest, AMissingFileThrowsWithThePath) {
  const std::string path = "/no/such/dir/missing.wav";
  const std::string message = MessageOf([&] { Audio::LoadClip(path); });
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // message begins with the path.
  EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
}

TEST(AudioLoadTest, AFileThatIsNotAWavThrowsWithThePath) {
  const fs::path text = TempPath("not_a.wav");
  std::ofstream(text) << "this is no sound";
  const std::string directory = fs::temp_directory_path().string();

  // The second path is a folder: it exists, but it holds no bytes to read as a sound, and it must
  // fail with the same kind of message.
  for (const std::string& path : {text.string(), directory}) {
    const std::string message = MessageOf([&] { Audio::LoadClip(path); });
    EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
  }
  fs::remove(text);
}

struct GameSoundCase {
  const char* file;
  float minSeconds, maxSeconds;
};

// GoogleTest finds this by the argument's namespace, so it must stay beside the struct. Without it
// a failing case would be printed as raw bytes.
void PrintTo(const GameSoundCase& sound, std::ostream* out) { *out << sound.file; }

class GameSoundTest : public testing::TestWithParam<GameSoundCase> {};

// The committed sounds: mono at 44.1 kHz, the expected length, peak near -3 dBFS (0.708),
// and silent at both ends so they never click.
TEST_P(GameSoundTest, LoadsAsAShortSoftClip) {
  const auto clip = Audio::LoadClip(SoundPath(GetParam().file));

  EXPECT_EQ(clip->name, fs::path(GetParam().file).stem().string());
  EXPECT_EQ(clip->sampleRateHz, 44100);
  EXPECT_GE(clip->LengthSeconds(), GetParam().minSeconds);
  EXPECT_LE(clip->LengthSeconds(), GetParam().maxSeconds);
  float peak = 0;
  for (float sample : clip->samples) peak = std::max(peak, std::fabs(sample));
  // The tolerance lets the peak lie between 0.678 and 0.738, so a clip that is clipped at full
  // scale or far too quiet fails.
  EXPECT_NEAR(peak, 0.708f, 0.03f);
  EXPECT_LT(std::fabs(clip->samples.front()), 0.001f);
  EXPECT_LT(std::fabs(clip->samples.back()), 0.001f);
}

// The bounds are in seconds. At 44100 Hz, 0.15 to 0.25 s is about 6615 to 11025 samples.
INSTANTIATE_TEST_SUITE_P(Content, GameSoundTest,
                         testing::Values(GameSoundCase{"pop.wav", 0.15f, 0.25f}, GameSoundCase{"click.wav", 0.04f, 0.06f}));

// The name becomes both the test's name and the temporary file's name, so it may hold only
// letters, digits and underscores and must be unique. Expected holds one value per frame, after
// the channels have been mixed.
struct WavFormatCase {
  const char* name;
  uint16_t formatTag, channels, bits;
  std::string data;
  std::vector<float> expected;
};

void PrintTo(const WavFormatCase& format, std::ostream* out) { *out << format.name; }

class WavFormatTest : public testing::TestWithParam<WavFormatCase> {};

TEST_P(WavFormatTest, DecodesToMonoFloatAtTheFilesRate) {
  const WavFormatCase& format = GetParam();
  const fs::path path = TempPath(std::string(format.name) + ".wav");
  WriteWav(path, format.formatTag, format.channels, format.bits, 22050, format.data);

  const auto clip = Audio::LoadClip(path.string());
  // The clip is in memory by now, so the file is removed before the checks and a failing ASSERT
  // leaves nothing behind.
  fs::remove(path);

  EXPECT_EQ(clip->sampleRateHz, 22050);
  ASSERT_EQ(clip->samples.size(), format.expected.size());
  for (size_t i = 0; i < format.expected.size(); ++i) EXPECT_NEAR(clip->samples[i], format.expected[i], 1e-4f) << i;
}

// Format tag 1 is PCM and 3 is float. In the stereo case, 16384 / 32768 = 0.5 is averaged with the
// silent right channel to 0.25. 8-bit samples are unsigned around 128, so 192 gives (192 - 128) /
// 128 = 0.5. Float samples beyond full scale are cut, 1.5 to 1 and -2 to -1.
INSTANTIATE_TEST_SUITE_P(
    Formats, WavFormatTest,
    testing::Values(WavFormatCase{"pcm16_stereo", 1, 2, 16, SamplesOf<int16_t>({16384, 0, -16384, -16384}), {0.25f, -0.5f}},
                    WavFormatCase{"pcm8_mono", 1, 1, 8, SamplesOf<uint8_t>({192, 64, 128}), {0.5f, -0.5f, 0.0f}},
                    WavFormatCase{"float32_mono", 3, 1, 32, SamplesOf<float>({0.75f, -0.25f, 1.5f}), {0.75f, -0.25f, 1.0f}},
                    // Samples that are not numbers become silence, never full scale.
                    WavFormatCase{"float32_not_finite", 3, 1, 32,
                                  SamplesOf<float>({0.25f, std::nanf(""), std::numeric_limits<float>::infinity(),
                                                    -std::numeric_limits<float>::infinity(), -2.0f}),
                                  {0.25f, 0.0f, 0.0f, 0.0f, -1.0f}}),
    [](const testing::TestParamInfo<WavFormatCase>& param) { return std::string(param.param.name); });

TEST(AudioLoadTest, AFloatWavWithNonFiniteSamplesSaysSoInOneLine) {
  const fs::path path = TempPath("nan.wav");
  const float nan = std::nanf("");
  // Eight stereo samples make four frames. Three of the samples are NaN, but they fall in just two
  // frames, the first and the third, and the warning counts mixed samples: "2 of 4".
  WriteWav(path, 3, 2, 32, 8000, SamplesOf<float>({nan, nan, 0.5f, 0.5f, nan, 0.1f, 0.2f, 0.2f}));
  std::vector<std::string> warnings;
  // Only warnings are collected, so that other log lines do not upset the count.
  Log::Sink previous = Log::SetSink([&](LogLevel level, std::string_view line) {
    if (level == LogLevel::Warning) warnings.emplace_back(line);
  });
  const auto clip = Audio::LoadClip(path.string());
  Log::SetSink(std::move(previous));
  fs::remove(path);

  // Fatal, because the lines below index the samples.
  ASSERT_EQ(clip->samples.size(), 4u);
  for (float sample : clip->samples) EXPECT_TRUE(std::isfinite(sample));
  EXPECT_EQ(clip->samples[0], 0.0f);
  EXPECT_NEAR(clip->samples[1], 0.5f, 1e-6f);
  EXPECT_EQ(clip->samples[2], 0.0f);  // one channel NaN: the mix of the frame is not a number
  EXPECT_NEAR(clip->samples[3], 0.2f, 1e-6f);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind(path.string() + ": 2 of 4 samples are not finite", 0), 0u) << warnings[0];
}

TEST(AudioLoadTest, BrokenAndOversizedWavFilesThrowWithThePath) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The header ends just after the fmt chunk's name, before its size, so the cases can append to
  // it or alter it.
  std::string header = "RIFF";
  Append<uint32_t>(header, 36);
  header += "WAVEfmt ";
  // The cut case passes the length 6 explicitly, because its bytes contain zeros that would
  // otherwise end the string at once. It promises a fmt chunk of 16 bytes and delivers two of
  // them.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"riff_only", "RIFF"},
      {"cut_in_fmt", header + std::string("\x10\0\0\0\x01\0", 6)},
      {"not_riff", "RIFX" + header.substr(4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = TempPath(std::string(c.name) + ".wav");
    std::ofstream(path, std::ios::binary) << c.bytes;
    const std::string message = MessageOf([&] { Audio::LoadClip(path.string()); });
    fs::remove(path);
    EXPECT_EQ(message.rfind(path.string() + ": ", 0), 0u) << message;
  }
  // A file past the size any sound may have is refused before it is read (sparse, so cheap).
  const fs::path huge = TempPath("huge.wav");
  std::ofstream(huge, std::ios::binary) << header;
  // One byte past the limit, so the refusal is tested right at its edge.
  fs::resize_file(huge, kMaxAssetFileBytes + 1);
  const std::string message = MessageOf([&] { Audio::LoadClip(huge.string()); });
  fs::remove(huge);
  EXPECT_EQ(message.rfind(huge.string() + ": ", 0), 0u) << message;
  EXPECT_NE(message.find("larger than the 64 MiB"), std::string::npos) << message;
}

// A WAV file whose header promises dataBytes of 8-bit mono samples at 44.1 kHz; the file is
// sparse past its header, so a huge one costs nothing to make.
void WriteSparseWav(const fs::path& path, uint32_t dataBytes) {
  // Writes a correct header for no samples at all, then patches its two size fields to promise
  // dataBytes.
  WriteWav(path, 1, 1, 8, 44100, "");
  // Opened for reading as well as writing, because writing alone would empty the file and lose the
  // header.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  std::string sizes;
  Append<uint32_t>(sizes, 36 + dataBytes);
  // The RIFF size stands at byte 4, after "RIFF". The data size stands at byte 40: 12 bytes of
  // RIFF header, 24 of fmt chunk and 4 for the name "data". The samples start at 44.
  file.seekp(4);
  file.write(sizes.data(), 4);
  sizes.clear();
  Append<uint32_t>(sizes, dataBytes);
  file.seekp(40);
  file.write(sizes.data(), 4);
  // Closed before the file is resized, so the patched sizes are written out first and no buffered
  // bytes come later.
  file.close();
  fs::resize_file(path, 44 + uintmax_t{dataBytes});
}

TEST(AudioLoadTest, ASoundPastItsShareOfMemoryIsRefusedFromItsHeaderBeforeItIsRead) {
  const fs::path path = TempPath("long.wav");
  // One byte per sample gives 62914560 samples, which at 44100 Hz last 1427 s, and at 4 bytes per
  // float they take 240 MiB. The file itself, at 60 MiB, stays under the 64 MiB file limit, so it
  // is the decoded size that must cause the refusal.
  WriteSparseWav(path, 60u << 20);  // 23 minutes: 240 MiB as floats
  bool decoded = false;
  // The replacement loader only notes that it was called. If the size check came after decoding,
  // the flag would be set.
  Audio::ClipLoader previous = Audio::SetClipLoader([&](const std::string&) {
    decoded = true;
    return AudioClip{};
  });
  const std::string message = MessageOf([&] { Audio::LoadClip(path.string()); });
  Audio::SetClipLoader(std::move(previous));
  fs::remove(path);
  EXPECT_FALSE(decoded);
  EXPECT_EQ(message, path.string() + ": a sound of 1427 s takes 240.0 MiB once decoded, more than the 32.0 MiB a sound may take");
}

TEST(AudioLoadTest, AHeldClipIsSharedAndAFilesWarningIsSaidOnce) {
  const fs::path path = TempPath("once.wav");
  WriteWav(path, 3, 1, 32, 8000, SamplesOf<float>({std::nanf(""), 0.5f}));
  int warnings = 0;
  Log::Sink previous = Log::SetSink([&](LogLevel level, std::string_view) { warnings += level == LogLevel::Warning; });
  auto first = Audio::LoadClip(path.string());
  // The same pointer must come back while someone holds the clip, not a second decoded copy.
  EXPECT_EQ(Audio::LoadClip(path.string()), first);
  // Dropped (the start checks every sound, then keeps those it plays), it loads again,
  // without a second warning.
  first.reset();
  // The loader's cache does not keep a clip alive: once the last holder lets go, its bytes are no
  // longer counted.
  EXPECT_EQ(Audio::LoadedClipBytes(), 0u);
  first = Audio::LoadClip(path.string());
  EXPECT_EQ(first->samples.size(), 2u);
  EXPECT_EQ(warnings, 1);
  // Changed on disk, it loads anew.
  WriteWav(path, 3, 1, 32, 8000, SamplesOf<float>({0.25f, 0.5f, 0.75f}));
  // The time is moved on by two seconds because the two writes may fall within one step of the
  // file system's clock, and the change would then not be visible by its time.
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(2));
  const auto changed = Audio::LoadClip(path.string());
  Log::SetSink(std::move(previous));
  fs::remove(path);
  // The old clip is still held in first, so the two addresses belong to two living clips and
  // cannot match by reuse of memory.
  EXPECT_NE(changed, first);
  EXPECT_EQ(changed->samples.size(), 3u);
}

TEST(AudioLoadTest, AllSoundsTogetherKeepToTheirShareOfMemory) {
  // Small files on disk; the loader makes each one a clip of 30 MiB.
  Audio::ClipLoader previous = Audio::SetClipLoader([](const std::string& path) {
    // 30 MiB / 4 bytes = 7864320 samples. The clip is under the 32 MiB limit for one sound, so
    // only the limit for all sounds together can refuse it.
    return AudioClip{fs::path(path).stem().string(), 44100, std::vector<float>((30u << 20) / sizeof(float), 0.0f)};
  });
  std::vector<fs::path> files;
  std::vector<std::shared_ptr<const AudioClip>> held;
  std::string refused;
  // Four clips take 120 MiB and fit into 128; the fifth would make 150 and is refused, which ends
  // the loop with its path as the last in files.
  for (int i = 0; i < 5 && refused.empty(); ++i) {
    files.push_back(TempPath("share" + std::to_string(i) + ".wav"));
    WriteWav(files.back(), 1, 1, 16, 44100, SamplesOf<int16_t>({0, 0}));
    refused = MessageOf([&] { held.push_back(Audio::LoadClip(files.back().string())); });
    // An empty text means the load succeeded and lets the loop go on.
    if (refused == "(no exception)") refused.clear();
  }
  // Measured while all four clips are held, before the test lets any of them go.
  const size_t loaded = Audio::LoadedClipBytes();
  EXPECT_EQ(held.size(), 4u);
  held.pop_back();  // a clip let go makes room
  // The file refused a moment ago now loads, since 90 + 30 = 120 MiB fits. A refusal is therefore
  // not remembered.
  EXPECT_EQ(MessageOf([&] { held.push_back(Audio::LoadClip(files.back().string())); }), "(no exception)");
  held.clear();
  Audio::SetClipLoader(std::move(previous));
  for (const fs::path& file : files) fs::remove(file);
  // The first fatal check comes after the loader is restored and the files are removed, so a
  // failure here leaves nothing behind for later tests.
  ASSERT_EQ(files.size(), 5u);
  EXPECT_EQ(loaded, 4 * (30u << 20));
  EXPECT_EQ(refused, files.back().string() +
                         ": with this sound of 30.0 MiB the sounds would take more than the 128.0 MiB all sounds may "
                         "take together");
  EXPECT_EQ(Audio::LoadedClipBytes(), 0u);  // a new loader forgets every clip
}

// Tests of playing run on the headless output, pulled by hand.
class AudioPlayTest : public testing::Test {
 protected:
  // Audio owns the output after the move, and null is only a way to look at it. It is valid until
  // the next UseOutput, so a test that installs another output must not use null afterwards. The
  // format has the same 48000 Hz as ConstantClip, so at pitch 1 the samples come out unchanged.
  void SetUp() override {
    auto output = std::make_unique<NullAudioOutput>();
    null = output.get();
    Audio::UseOutput(std::move(output), {48000, 2});
    Audio::ClearRecentPlays();
  }
  // The output, the pause, the volume and the record are shared by the whole process, so they go
  // back to their normal state for the next test.
  void TearDown() override {
    Audio::UseOutput(nullptr);
    Audio::Pause(false);
    Audio::SetListenerVolume(1);
    Audio::ClearRecentPlays();
  }
  NullAudioOutput* null = nullptr;
};

TEST_F(AudioPlayTest, APlayIsHeardThroughTheOutputUntilTheClipEnds) {
  const VoiceId voice = Audio::CreateVoice();
  Audio::Play(voice, ConstantClip(0.5f, 480), 1.0f);
  EXPECT_TRUE(Audio::IsPlaying(voice));

  // Two channels are interleaved, so frame f lies at 2 * f and 2 * f + 1, and the mono clip must
  // sound equally in both. The voice advances only as the output is pulled, so it ends during this
  // call, after frame 479.
  const std::vector<float> out = null->Render(1000);

  for (size_t frame = 0; frame < 1000; ++frame) {
    const float expected = frame < 480 ? 0.5f : 0.0f;
    ASSERT_EQ(out[2 * frame], expected) << frame;
    ASSERT_EQ(out[2 * frame + 1], expected) << frame;
  }
  EXPECT_FALSE(Audio::IsPlaying(voice));
  Audio::DestroyVoice(voice);
}

TEST_F(AudioPlayTest, EachPlayIsRecordedWithItsPitchAndTheListenerVolume) {
  const VoiceId voice = Audio::CreateVoice();
  const auto clip = ConstantClip(0.5f, 10);
  Audio::Play(voice, clip, 0.8f);
  // The record must keep the volume of the moment of each play, so the first stays at 1 and the
  // second gets 0. A play at volume 0 is still recorded.
  Audio::SetListenerVolume(0);
  Audio::Play(voice, clip, 1.2f);
  // A play without a clip is ignored and leaves no record, so the count below stays at two.
  Audio::Play(voice, nullptr, 1.0f);
  Audio::DestroyVoice(voice);
  Audio::Play(voice, clip, 1.0f);  // stale: not played, not recorded

  const std::vector<AudioPlayRecord> plays = Audio::RecentPlays();

  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0].clipName, "tone");
  EXPECT_FLOAT_EQ(plays[0].pitch, 0.8f);
  EXPECT_FLOAT_EQ(plays[0].listenerVolume, 1.0f);
  EXPECT_FLOAT_EQ(plays[1].pitch, 1.2f);
  EXPECT_FLOAT_EQ(plays[1].listenerVolume, 0.0f);
  Audio::ClearRecentPlays();
  EXPECT_TRUE(Audio::RecentPlays().empty());
}

TEST_F(AudioPlayTest, TheRecordKeepsOnlyTheLatestPlays) {
  const VoiceId voice = Audio::CreateVoice();
  const auto clip = ConstantClip(0.5f, 10);
  const int plays = static_cast<int>(Audio::kMaxRecentPlays) + 10;
  // Each play gets its own pitch, which serves as its number in the record.
  for (int i = 0; i < plays; ++i) Audio::Play(voice, clip, 0.8f + 0.001f * static_cast<float>(i));
  Audio::DestroyVoice(voice);

  const std::vector<AudioPlayRecord> records = Audio::RecentPlays();

  ASSERT_EQ(records.size(), Audio::kMaxRecentPlays);
  // Ten plays more than fit were made, so plays 0 to 9 are dropped and the oldest one left is
  // number 10.
  EXPECT_FLOAT_EQ(records.front().pitch, 0.8f + 0.001f * 10);
  EXPECT_FLOAT_EQ(records.back().pitch, 0.8f + 0.001f * static_cast<float>(plays - 1));
}

TEST_F(AudioPlayTest, PauseHoldsEveryVoiceInPlace) {
  std::vector<float> ramp(1000);
  // Starts above zero, so no sample of the ramp can be mistaken for the silence of a pause, and
  // each value tells its position.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i + 1) / 2000.0f;
  const VoiceId voice = Audio::CreateVoice();
  Audio::Play(voice, std::make_shared<const AudioClip>(AudioClip{"ramp", 48000, ramp}), 1.0f);
  null->Render(100);

  Audio::Pause(true);
  // Pulling while paused must give silence without using up any of the clip.
  const std::vector<float> paused = null->Render(100);
  EXPECT_TRUE(Audio::IsPaused());
  EXPECT_TRUE(null->IsPaused());
  EXPECT_TRUE(std::all_of(paused.begin(), paused.end(), [](float s) { return s == 0.0f; }));
  EXPECT_TRUE(Audio::IsPlaying(voice));

  Audio::Pause(false);
  // 100 samples were heard before the pause, so the next is ramp[100] = 101 / 2000 = 0.0505. Had
  // the paused pull moved the voice, ramp[200] would come instead.
  EXPECT_FLOAT_EQ(null->Render(1)[0], ramp[100]);
  Audio::DestroyVoice(voice);
}

TEST_F(AudioPlayTest, AnOutputInstalledWhilePausedStartsPaused) {
  Audio::Pause(true);
  auto output = std::make_unique<NullAudioOutput>();
  // The reference is taken before the move and stays good, because the move hands over ownership
  // and leaves the object where it is.
  NullAudioOutput& second = *output;
  Audio::UseOutput(std::move(output));

  EXPECT_TRUE(second.IsOpen());
  EXPECT_TRUE(second.IsPaused());
  // With no format given, the output is opened with the default AudioFormat.
  EXPECT_EQ(second.Format().sampleRateHz, AudioFormat{}.sampleRateHz);
}

// SDL's dummy driver has a device thread that pulls at real-time pace, so a short clip
// finishes on its own; the deadline is only there to fail instead of hanging.
TEST_F(AudioPlayTest, TheSdlOutputPullsTheMixOnItsOwnThread) {
  // The last argument 0 keeps a driver that is already set in the environment. The variable must
  // be set before the output opens a device.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  auto output = std::make_unique<SdlAudioOutput>();
  SdlAudioOutput& sdl = *output;
  Audio::UseOutput(std::move(output));
  ASSERT_TRUE(sdl.IsOpen());
  // The device may choose its own rate, so the test asks only for a valid one.
  EXPECT_GT(sdl.Format().sampleRateHz, 0);

  const VoiceId voice = Audio::CreateVoice();
  // 2400 samples at 48000 Hz last 50 ms, far below the deadline of 20 s even on a busy machine.
  Audio::Play(voice, ConstantClip(0.5f, 2400), 1.0f);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Audio::IsPlaying(voice) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  EXPECT_FALSE(Audio::IsPlaying(voice));
  Audio::DestroyVoice(voice);
}

TEST_F(AudioPlayTest, WithoutASoundDeviceTheGameRunsSilentAndSaysSoOnce) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  int warnings = 0;
  Log::Sink previous = Log::SetSink([&](LogLevel level, std::string_view) { warnings += level == LogLevel::Warning; });

  // Two outputs fail one after the other but only one warning may come, so the note that it was
  // said must outlive the output object.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto output = std::make_unique<SdlAudioOutput>("no such sound device");
    SdlAudioOutput& sdl = *output;
    Audio::UseOutput(std::move(output));
    EXPECT_FALSE(sdl.IsOpen());
    // Pausing and resuming an output that never opened must do no harm, since the game does not
    // check for a device first.
    Audio::Pause(true);
    Audio::Pause(false);
  }
  const VoiceId voice = Audio::CreateVoice();
  // The play is recorded even though nothing can be heard, so code that reads the record behaves
  // the same without a device.
  Audio::Play(voice, ConstantClip(0.5f, 10), 1.0f);
  Audio::DestroyVoice(voice);
  Log::SetSink(std::move(previous));

  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(Audio::RecentPlays().size(), 1u);
}
}  // namespace
