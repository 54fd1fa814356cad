#pragma once
// The font library for Fonts: SDL_ttf. Text is rasterised with TTF_RenderUTF8_Blended in
// white and handed over as straight-alpha RGBA pixels.

#include <memory>

#include "platform/font.h"

std::shared_ptr<FontBackend> MakeSdlFontBackend();
// Installs it for Fonts unless a backend is already installed.
void InstallSdlFontBackend();
