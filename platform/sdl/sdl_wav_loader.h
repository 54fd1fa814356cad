#pragma once
// Reads WAV files with SDL_LoadWAV and converts any PCM, float, ADPCM or companded format,
// at any channel count SDL can downmix, to a mono float clip at the file's own rate. This
// is Audio's default clip loader.

#include <string>

#include "platform/audio/audio_clip.h"

// The clip in the WAV file at path, named after the file's stem. Throws std::runtime_error
// "path: reason" when the file is missing, unreadable or not a WAV SDL can decode.
AudioClip LoadWavClip(const std::string& path);
