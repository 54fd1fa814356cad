#pragma once
// A decoded sound: mono float samples at the rate they were recorded. A clip is immutable once
// loaded and shared as std::shared_ptr<const AudioClip> by whoever plays it; a voice that plays
// a clip keeps it alive.

#include <string>
#include <vector>

struct AudioClip {
  std::string name;            // the file's stem ("pop"), for logs and the record of plays
  int sampleRateHz = 44100;    // the rate the samples were recorded at
  std::vector<float> samples;  // mono, each in [-1, 1]

  float LengthSeconds() const {
    return sampleRateHz > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRateHz) : 0.0f;
  }
};
