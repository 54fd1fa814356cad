#pragma once
// Decoding of image and sound files, supplied by the backend. The core reads asset files and
// the sizes written in their headers itself; whatever needs a codec (checking that a raster
// image's pixels decode, turning a WAV file into samples) goes through the decoder that the
// application installs before content loads (the SDL backend's: platform/sdl/sdl_asset_decoder.h).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/image_info.h"

class AssetDecoder {
 public:
  virtual ~AssetDecoder() = default;

  // Checks that bytes, whose header gave info, decode to an image; vector images are never
  // rasterised at their full size here. Throws std::runtime_error("<path>: <reason>").
  virtual void CheckImage(const std::vector<uint8_t>& bytes, const std::string& path, const ImageInfo& info) = 0;

  // The sound in a WAV file's bytes as mono float samples at the file's own rate (values
  // as decoded: the caller clamps them and silences any that are not finite). Throws
  // std::runtime_error("<path>: <reason>") when they are not a WAV the decoder can read.
  virtual AudioClip DecodeWav(const std::vector<uint8_t>& bytes, const std::string& path) = 0;
};

namespace AssetDecoders {
// Makes decoder the process's decoder (null: none) and returns the previous one.
// Main thread only, before content loads.
std::shared_ptr<AssetDecoder> Install(std::shared_ptr<AssetDecoder> decoder);
// The installed decoder. Throws std::logic_error when the application installed none.
AssetDecoder& Current();
}  // namespace AssetDecoders

// The largest asset file read whole (64 MiB): a sprite or a short sound is far smaller.
inline constexpr uint64_t kMaxAssetFileBytes = 64ull << 20;

// Reads a whole asset file. Throws std::runtime_error("<path>: <reason>") when it is
// missing, not a regular file, empty, larger than kMaxAssetFileBytes or unreadable.
std::vector<uint8_t> ReadAssetFile(const std::string& path);
