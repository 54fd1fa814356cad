#pragma once
// The full-screen background Images (platform/image.h) as the first commands of a frame:
// stretched over the output or tiled from its lower-left corner, by the images' sorting
// order. When the first of them is opaque it covers the output, so the list needs no clear.

#include "platform/render/draw_list.h"

void AddBackgroundImages(Scene& scene, DrawList& list);
