#pragma once
// The SDL backend's asset decoder: raster images through SDL_image, WAV files through SDL's
// WAV reader. The application installs it (AssetDecoders::Install) before content loads.

#include <memory>

#include "platform/asset_decoder.h"

class SdlAssetDecoder final : public AssetDecoder {
 public:
  // Decodes a raster image in full (its header's size must match the pixels). An SVG's
  // structure and size are all the core needs and were checked from its header: nanosvg
  // draws any well-formed document, so it is rasterised only when drawn, at the size drawn.
  void CheckImage(const std::vector<uint8_t>& bytes, const std::string& path, const ImageInfo& info) override;
  AudioClip DecodeWav(const std::vector<uint8_t>& bytes, const std::string& path) override;
};

std::shared_ptr<AssetDecoder> MakeSdlAssetDecoder();
