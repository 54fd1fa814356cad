/*
 * Collects the visible background images, sorts them and appends each as one stretched quad or a
 * grid of tiles. It has to run before anything else is added to the list, since the list can be
 * marked as covered only if it was empty on entry.
 */
#include "platform/render/background_pass.h"

#include <algorithm>
#include <vector>

#include "platform/image.h"
#include "platform/scene.h"

void AddBackgroundImages(Scene& scene, DrawList& list) {
  std::vector<const Image*> images;
  for (const Image* image : scene.FindAll<Image>(false))
    if (image->enabled() && image->sprite && image->color.a > 0) images.push_back(image);
  if (images.empty()) return;
  // A stable sort keeps images of equal order in the sequence FindAll gave.
  std::stable_sort(images.begin(), images.end(),
                   [](const Image* a, const Image* b) { return a->sortingOrder < b->sortingOrder; });

  const float w = static_cast<float>(list.outputWidthPx), h = static_cast<float>(list.outputHeightPx);
  const bool first = list.commands.empty();
  for (const Image* image : images) {
    DrawQuad quad;
    quad.color = image->color;
    quad.opaque = list.IsOpaque(image->sprite.get(), image->color);
    Vec2 tile = image->TileSizePx(h);
    // Tiles under one pixel are stretched instead; a zero step would never end the loops below.
    if (!image->tiled || tile.x < 1 || tile.y < 1) {
      quad.corners[0] = {0, h};
      quad.corners[1] = {w, h};
      quad.corners[2] = {w, 0};
      quad.corners[3] = {0, 0};
      list.AddQuad(quad, image->sprite);
    } else {
      // Tiles start at the lower-left corner; the last column and row are cut to the
      // output, showing the part of the tile that lies on it.
      for (float y = 0; y < h; y += tile.y) {
        float top = std::min(y + tile.y, h);
        for (float x = 0; x < w; x += tile.x) {
          float right = std::min(x + tile.x, w);
          quad.corners[0] = {x, h - y};
          quad.corners[1] = {right, h - y};
          quad.corners[2] = {right, h - top};
          quad.corners[3] = {x, h - top};
          quad.uv[0] = 0;
          quad.uv[1] = 1;
          // With an output 250 wide and tiles of 100, the third column spans 200 to 250 and ends
          // at u 0.5, so the image is cut rather than squeezed.
          quad.uv[2] = (right - x) / tile.x;
          quad.uv[3] = 1 - (top - y) / tile.y;
          list.AddQuad(quad, image->sprite);
        }
      }
    }
  }
  if (first && list.IsOpaque(images.front()->sprite.get(), images.front()->color)) list.coversOutput = true;
}
