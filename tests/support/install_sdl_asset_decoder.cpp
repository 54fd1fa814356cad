// Tests and benchmarks load content the way the game does: through the SDL backend's asset
// decoder, installed here before main runs (the game installs it at the start of its run).
#include "platform/asset_decoder.h"
#include "platform/sdl/sdl_asset_decoder.h"

namespace {
const bool kInstalled = (AssetDecoders::Install(MakeSdlAssetDecoder()), true);
}  // namespace
