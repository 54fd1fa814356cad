#pragma once
// Reads WAV files with SDL_LoadWAV_RW (PCM, float, ADPCM and companded formats, which it
// gives as 8, 16 or 32-bit samples) and turns them into a mono float clip at the file's own
// rate, each frame the mean of its channels, straight into the clip's buffer. The SDL
// asset decoder's WAV reader.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

// The clip in a WAV file's bytes, named after path's stem. Samples are as converted (a float
// WAV may hold values past full scale, or ones that are not finite). Throws
// std::runtime_error("path: reason") when the bytes are not a WAV SDL can decode.
AudioClip DecodeWavClip(const std::vector<uint8_t>& bytes, const std::string& path);
