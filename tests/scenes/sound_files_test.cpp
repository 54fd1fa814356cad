// The committed sound effects, checked as a player would hear them: every sound that
// sounds.json names is a short mono 16-bit WAV at 44.1 kHz (the format the sound script
// writes), peaks at the level the script normalises to, starts and ends in silence, and
// keeps its energy where a phone's own speaker plays (300 Hz to 3 kHz) at every pitch the
// sound registry picks. The files are read byte by byte here, not through the game's
// decoder (which converts any format); the band is measured with a small FFT of our own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

const fs::path kContentDir = fs::path(POPWAVE_SOURCE_DIR) / "content";

// What the sound script writes and what a sound may be.
constexpr uint32_t kRateHz = 44100;
constexpr double kPeakDb = -3.0;
constexpr double kMaxSeconds = 1.0;  // the browser build downloads every sound at start

// A phone speaker plays 300 Hz to 3 kHz well and little below. The registry plays each
// sound at a pitch from 0.8 to 1.2, which moves the whole spectrum with it.
constexpr double kPhoneLowHz = 300, kPhoneHighHz = 3000;
constexpr double kPitches[] = {0.8, 1.0, 1.2};
// At least half the energy in the band: a phone then plays the sound at most 3 dB quieter
// than full-range speakers do, "a little thinner" rather than gone. (The committed sounds
// keep 64% to 100% at every pitch; a boom that is all thump near 94 Hz keeps under 1%.)
constexpr double kMinPhoneShare = 0.5;
// The loudest 50 ms of the band alone reaches this level: every sound peaks at -3 dBFS and
// the committed ones reach -6 to -14 dBFS on a phone this way; one under -20 would be lost
// under the others (that thump-only boom reaches -32).
constexpr double kLoudestWindowSeconds = 0.05;
constexpr double kMinPhoneLoudestDb = -20;
// No click at either end: the first and the last sample are near silence, the first
// millisecond rises to at most half the peak (a pop may start quickly, but from silence)
// and the last millisecond stays under a tenth of it (every sound dies away).
constexpr double kMaxEndSample = 0.001;
constexpr double kMaxFirstMsOfPeak = 0.5, kMaxLastMsOfPeak = 0.1;

// A WAV file as stored: its format fields and, for 16-bit PCM, its first channel's samples
// in [-1, 1).
struct WavFile {
  uint16_t formatTag = 0, channels = 0, bitsPerSample = 0;
  uint32_t rateHz = 0;
  std::vector<double> samples;
  std::string error;  // why the bytes are not a WAV file; empty when they are
};

uint32_t LittleEndian(const std::string& bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size; ++i) value |= uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

WavFile ParseWav(const std::string& bytes) {
  WavFile wav;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    wav.error = "not a RIFF/WAVE file";
    return wav;
  }
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const size_t size = LittleEndian(bytes, at + 4, 4), body = at + 8;
    if (body + size > bytes.size()) {
      wav.error = "chunk '" + id + "' runs past the end of the file";
      return wav;
    }
    if (id == "fmt " && size >= 16) {
      wav.formatTag = uint16_t(LittleEndian(bytes, body, 2));
      wav.channels = uint16_t(LittleEndian(bytes, body + 2, 2));
      wav.rateHz = LittleEndian(bytes, body + 4, 4);
      wav.bitsPerSample = uint16_t(LittleEndian(bytes, body + 14, 2));
      haveFormat = true;
    } else if (id == "data" && haveFormat && wav.formatTag == 1 && wav.bitsPerSample == 16 && wav.channels > 0) {
      const size_t frame = 2u * wav.channels;
      for (size_t i = body; i + frame <= body + size; i += frame)
        wav.samples.push_back(int16_t(LittleEndian(bytes, i, 2)) / 32768.0);
    }
    at = body + size + (size & 1);  // chunks are padded to an even size
  }
  if (!haveFormat) wav.error = "no fmt chunk";
  return wav;
}

WavFile ReadWav(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    WavFile missing;
    missing.error = "cannot be read";
    return missing;
  }
  return ParseWav(std::string(std::istreambuf_iterator<char>(in), {}));
}

// In-place radix-2 FFT; the size is a power of two. The inverse leaves out the 1/n.
void Fft(std::vector<std::complex<double>>& a, bool inverse) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t length = 2; length <= n; length <<= 1) {
    const double angle = 2 * std::numbers::pi / double(length) * (inverse ? 1 : -1);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (size_t start = 0; start < n; start += length) {
      std::complex<double> w(1);
      for (size_t k = 0; k < length / 2; ++k, w *= step) {
        const std::complex<double> even = a[start + k], odd = a[start + k + length / 2] * w;
        a[start + k] = even + odd;
        a[start + k + length / 2] = even - odd;
      }
    }
  }
}

// How a sound fares on a phone at one pitch: the share of its energy that lands in the
// phone band, and the level of the loudest 50 ms of that band alone (dBFS).
struct PhoneFigures {
  double share = 0;
  double loudestDb = -200;
};

// Played at pitch, a file frequency f sounds at pitch * f, so the phone band is
// [low / pitch, high / pitch] in the file. The band is cut out of the spectrum exactly
// (Parseval gives the share) and transformed back for the loudness.
PhoneFigures OnAPhone(const std::vector<double>& samples, double rateHz, double pitch) {
  size_t n = 1;
  while (n < 2 * samples.size()) n <<= 1;  // room, so the band's ringing does not wrap round
  std::vector<std::complex<double>> spectrum(n);
  std::copy(samples.begin(), samples.end(), spectrum.begin());
  Fft(spectrum, false);
  double total = 0, inBand = 0;
  for (size_t k = 0; k < n; ++k) {
    const double hz = double(std::min(k, n - k)) * rateHz / double(n);
    const double energy = std::norm(spectrum[k]);
    total += energy;
    if (hz >= kPhoneLowHz / pitch && hz <= kPhoneHighHz / pitch)
      inBand += energy;
    else
      spectrum[k] = 0;
  }
  PhoneFigures figures;
  if (total <= 0) return figures;
  figures.share = inBand / total;
  Fft(spectrum, true);
  const size_t window = size_t(kLoudestWindowSeconds * rateHz);
  for (size_t start = 0; start < samples.size(); start += window) {
    const size_t end = std::min(samples.size(), start + window);
    double sum = 0;
    for (size_t i = start; i < end; ++i) sum += std::norm(spectrum[i] / double(n));
    if (sum > 0) figures.loudestDb = std::max(figures.loudestDb, 10 * std::log10(sum / double(end - start)));
  }
  return figures;
}

double PeakOf(const std::vector<double>& samples, size_t from, size_t to) {
  double peak = 0;
  for (size_t i = from; i < to && i < samples.size(); ++i) peak = std::max(peak, std::fabs(samples[i]));
  return peak;
}

template <class... Parts>
std::string Text(const Parts&... parts) {
  std::ostringstream line;
  (line << ... << parts);
  return line.str();
}

// Everything wrong with a sound file, one line each; empty for a sound fit to ship.
std::vector<std::string> SoundProblems(const WavFile& wav) {
  if (!wav.error.empty()) return {wav.error};
  std::vector<std::string> problems;
  if (wav.formatTag != 1 || wav.bitsPerSample != 16) problems.push_back("not 16-bit PCM");
  if (wav.channels != 1) problems.push_back("not mono");
  if (wav.rateHz != kRateHz) problems.push_back("not 44.1 kHz");
  if (wav.samples.empty()) problems.push_back("no samples");
  if (!problems.empty()) return problems;

  const std::vector<double>& s = wav.samples;
  const double seconds = double(s.size()) / wav.rateHz;
  if (seconds > kMaxSeconds) problems.push_back(Text("long: ", seconds, " s"));
  const double peak = PeakOf(s, 0, s.size());
  const double peakDb = 20 * std::log10(std::max(peak, 1e-12));
  if (std::fabs(peakDb - kPeakDb) > 0.05) problems.push_back(Text("peak at ", peakDb, " dBFS"));

  const size_t ms = std::min<size_t>(wav.rateHz / 1000, s.size());
  const double firstMs = PeakOf(s, 0, ms) / peak, lastMs = PeakOf(s, s.size() - ms, s.size()) / peak;
  if (std::fabs(s.front()) > kMaxEndSample || firstMs > kMaxFirstMsOfPeak)
    problems.push_back(Text("starts loud: first sample ", s.front(), ", first ms at ", firstMs, " of the peak"));
  if (std::fabs(s.back()) > kMaxEndSample || lastMs > kMaxLastMsOfPeak)
    problems.push_back(Text("ends loud: last sample ", s.back(), ", last ms at ", lastMs, " of the peak"));

  for (double pitch : kPitches) {
    const PhoneFigures phone = OnAPhone(s, wav.rateHz, pitch);
    if (phone.share < kMinPhoneShare)
      problems.push_back(Text("at pitch ", pitch, " only ", 100 * phone.share, "% in the phone band"));
    if (phone.loudestDb < kMinPhoneLoudestDb)
      problems.push_back(Text("at pitch ", pitch, " the phone band reaches only ", phone.loudestDb, " dBFS"));
  }
  return problems;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += (text.empty() ? "" : "; ") + l;
  return text;
}

// The names and files sounds.json lists, in its order; empty when it cannot be read (the
// listing test then says why).
struct ListedSound {
  std::string name, file;
};

std::vector<ListedSound> ListedSounds() {
  std::vector<ListedSound> sounds;
  std::ifstream in(kContentDir / "sounds.json");
  const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
  if (!json.is_object() || !json.contains("sounds") || !json["sounds"].is_array()) return sounds;
  for (const nlohmann::json& entry : json["sounds"])
    if (entry.is_object() && entry.value("name", "") != "" && entry.value("file", "") != "")
      sounds.push_back({entry["name"], entry["file"]});
  return sounds;
}

void PrintTo(const ListedSound& sound, std::ostream* out) { *out << sound.file; }

class CommittedSound : public testing::TestWithParam<ListedSound> {};

TEST_P(CommittedSound, SoundsRightOnAPhone) {
  const std::vector<std::string> problems = SoundProblems(ReadWav(kContentDir / GetParam().file));
  EXPECT_TRUE(problems.empty()) << GetParam().file << ": " << Joined(problems);
}

INSTANTIATE_TEST_SUITE_P(Content, CommittedSound, testing::ValuesIn(ListedSounds()),
                         [](const testing::TestParamInfo<ListedSound>& param) {
                           std::string name = param.param.name;  // a test name takes letters, digits and _
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// Every WAV in content/sounds is listed, so none ships in the browser build unplayed, and
// every listed file is a WAV in that folder.
TEST(SoundFiles, TheListAndTheFolderHoldTheSameFiles) {
  std::set<std::string> listed, inFolder;
  for (const ListedSound& sound : ListedSounds()) listed.insert(sound.file);
  for (const fs::directory_entry& entry : fs::directory_iterator(kContentDir / "sounds"))
    if (entry.path().extension() == ".wav") inFolder.insert("sounds/" + entry.path().filename().string());
  EXPECT_FALSE(listed.empty()) << "sounds.json lists no sounds (or cannot be read)";
  EXPECT_EQ(listed, inFolder);
}

const double kPeak = std::pow(10.0, kPeakDb / 20);

// wav with its samples scaled so that its peak is at level (1 = full scale).
WavFile AtPeak(WavFile wav, double level = kPeak) {
  const double peak = PeakOf(wav.samples, 0, wav.samples.size());
  for (double& sample : wav.samples) sample *= level / peak;
  return wav;
}

// A made sound: a sine at hz peaking at -3 dBFS, faded in over 5 ms and out over 20 ms
// unless told otherwise.
WavFile Tone(double hz, double seconds, double fadeInSeconds = 0.005, double fadeOutSeconds = 0.02) {
  WavFile wav{1, 1, 16, kRateHz, {}, ""};
  const size_t n = size_t(seconds * kRateHz);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / kRateHz, left = double(n - 1 - i) / kRateHz;
    double gain = 1;
    if (fadeInSeconds > 0) gain = std::min(gain, t / fadeInSeconds);
    if (fadeOutSeconds > 0) gain = std::min(gain, left / fadeOutSeconds);
    wav.samples.push_back(gain * std::sin(2 * std::numbers::pi * hz * t));
  }
  return AtPeak(wav);
}

// Two made sounds of one length mixed at the given gains, peaking at -3 dBFS.
WavFile Mixed(const WavFile& a, double aGain, const WavFile& b, double bGain) {
  WavFile mix = a;
  for (size_t i = 0; i < mix.samples.size(); ++i) mix.samples[i] = aGain * a.samples[i] + bGain * b.samples[i];
  return AtPeak(mix);
}

// A quiet note with one full-scale sample in its middle: the peak is right, the note is not.
WavFile QuietNoteWithAClick() {
  WavFile wav = AtPeak(Tone(1000, 0.3), 0.05 * kPeak);  // -29 dBFS: lost under the others
  wav.samples[wav.samples.size() / 2] = kPeak;
  return wav;
}

WavFile WithFormat(uint16_t channels, uint16_t bitsPerSample, uint32_t rateHz) {
  WavFile wav = Tone(1000, 0.2);
  wav.channels = channels;
  wav.bitsPerSample = bitsPerSample;
  wav.rateHz = rateHz;
  return wav;
}

struct MadeSoundCase {
  const char* name;
  std::function<WavFile()> make;
  const char* problem;  // a part of every problem expected (at least one); empty: none
};

void PrintTo(const MadeSoundCase& c, std::ostream* out) { *out << c.name; }

class MadeSound : public testing::TestWithParam<MadeSoundCase> {};

// The checks above find the faults they are there for, and pass a sound without them.
TEST_P(MadeSound, HasTheExpectedProblem) {
  const std::vector<std::string> problems = SoundProblems(GetParam().make());
  if (std::string(GetParam().problem).empty()) {
    EXPECT_TRUE(problems.empty()) << Joined(problems);
  } else {
    ASSERT_FALSE(problems.empty());
    for (const std::string& problem : problems)
      EXPECT_NE(problem.find(GetParam().problem), std::string::npos) << problem;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MadeSound,
    testing::Values(MadeSoundCase{"AToneInTheBand", [] { return Tone(1000, 0.2); }, ""},
                    // Near the band's edges a pitch of 0.8 or 1.2 moves a tone out of it.
                    MadeSoundCase{"AToneThatPitch08TakesBelow300Hz", [] { return Tone(350, 0.2); }, "at pitch 0.8 "},
                    MadeSoundCase{"AToneThatPitch12TakesAbove3kHz", [] { return Tone(2800, 0.2); }, "at pitch 1.2 "},
                    // A little of it in the band, loud enough there, but too small a share.
                    MadeSoundCase{"AThumpBelowThePhone",
                                  [] { return Mixed(Tone(94, 0.4, 0.005, 0.2), 0.9, Tone(800, 0.4), 0.35); },
                                  "% in the phone band"},
                    MadeSoundCase{"AQuietNoteUnderAClick", QuietNoteWithAClick, "the phone band reaches only"},
                    MadeSoundCase{"CutOffWithoutAFade", [] { return Tone(1000, 0.2037, 0.005, 0); }, "ends loud"},
                    MadeSoundCase{"StartedWithoutAFade", [] { return Tone(1000, 0.2, 0, 0.02); }, "starts loud"},
                    MadeSoundCase{"NormalisedTooLow", [] { return AtPeak(Tone(1000, 0.2), 0.5 * kPeak); }, "peak at"},
                    MadeSoundCase{"TooLongToDownload", [] { return Tone(1000, 1.5); }, "long"},
                    MadeSoundCase{"Stereo", [] { return WithFormat(2, 16, kRateHz); }, "not mono"},
                    MadeSoundCase{"EightBit", [] { return WithFormat(1, 8, kRateHz); }, "not 16-bit"},
                    MadeSoundCase{"AnotherRate", [] { return WithFormat(1, 16, 48000); }, "not 44.1 kHz"},
                    MadeSoundCase{"NotAWavAtAll", [] { return ParseWav("RIFX....WAVE"); }, "not a RIFF/WAVE file"},
                    MadeSoundCase{"ATruncatedChunk",
                                  [] { return ParseWav(std::string("RIFF\0\0\0\0WAVEdata\xff\0\0\0ab", 22)); },
                                  "runs past the end"}),
    [](const testing::TestParamInfo<MadeSoundCase>& param) { return std::string(param.param.name); });

// The phone figures themselves, on tones whose answers are known: a 1 kHz sine peaking at
// -3 dBFS has an RMS of -6 dBFS, all of it in the band; a 100 Hz one has none there.
TEST(SoundFiles, PhoneFiguresOfKnownTones) {
  const PhoneFigures inBand = OnAPhone(Tone(1000, 0.3).samples, kRateHz, 1.0);
  EXPECT_NEAR(inBand.share, 1.0, 0.001);
  EXPECT_NEAR(inBand.loudestDb, kPeakDb - 3.01, 0.1);
  const PhoneFigures below = OnAPhone(Tone(100, 0.3).samples, kRateHz, 1.0);
  EXPECT_LT(below.share, 0.001);
  EXPECT_LT(below.loudestDb, -30);
  // A 1 kHz tone at half the amplitude of a 150 Hz one: a fifth of the energy is in the band.
  EXPECT_NEAR(OnAPhone(Mixed(Tone(1000, 0.3), 0.5, Tone(150, 0.3), 1).samples, kRateHz, 1.0).share, 0.25 / 1.25, 0.01);
}

}  // namespace
