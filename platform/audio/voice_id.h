#pragma once
// Names one voice of the mixer (a channel that plays one clip at a time). Ids are
// generational: once a voice is destroyed its id goes stale, and every call made with it is
// ignored, even after the slot is reused by a new voice.

#include <cstdint>

struct VoiceId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 names no voice

  bool IsNone() const { return generation == 0; }
  friend bool operator==(VoiceId, VoiceId) = default;
};
