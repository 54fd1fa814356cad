/*
 * Turns a label's text into one cached bitmap plus a list of icon boxes, then draws both as quads.
 * Emit asks RasterFor for the raster at the current scale and width. RasterFor returns the cached
 * one while its key matches; otherwise it parses the text, lays it out through callbacks that
 * measure with the loaded font, and rasterises the pieces. Raster positions are pixels with y down
 * from the content's top-left corner, and Emit converts them to canvas units with y up. The cache
 * is mutable because both methods are const, and a rebuild overwrites the raster that earlier
 * references point to.
 */
#include "platform/ui/label.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/ui/rich_text.h"

namespace {
constexpr int kMaxFontSizePx = 512;

float HorizontalShare(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::MiddleLeft:
    case TextAnchor::LowerLeft:
      return 0;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight:
      return 1;
    default:
      return 0.5f;
  }
}

// 0: content at the top of the rect, 1: at the bottom.
float VerticalShare(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::UpperCenter:
    case TextAnchor::UpperRight:
      return 0;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight:
      return 1;
    default:
      return 0.5f;
  }
}

// Draws src into dst at x, y keeping the stronger coverage (pieces of one label do not
// overlap, except for a glyph's overhang into its neighbour).
void Blit(const Bitmap& src, Bitmap& dst, int x0, int y0) {
  // Pixels that fall outside dst are skipped, so an overhanging glyph is cut at the edge. Only
  // alpha is written, so dst must already hold its colour.
  for (int y = 0; y < src.heightPx; ++y) {
    const int dy = y0 + y;
    if (dy < 0 || dy >= dst.heightPx) continue;
    for (int x = 0; x < src.widthPx; ++x) {
      const int dx = x0 + x;
      if (dx < 0 || dx >= dst.widthPx) continue;
      const uint8_t a = src.rgba[(static_cast<size_t>(y) * static_cast<size_t>(src.widthPx) + static_cast<size_t>(x)) * 4 + 3];
      uint8_t& d = dst.rgba[(static_cast<size_t>(dy) * static_cast<size_t>(dst.widthPx) + static_cast<size_t>(dx)) * 4 + 3];
      d = std::max(d, a);
    }
  }
}
}  // namespace

int Label::FontSizePx(float canvasScale) const {
  // 48 units at a scale of 0.5 give 24 px. A tiny scale still gives 1 px.
  return std::clamp(static_cast<int>(std::lround(fontSizeUnits * canvasScale)), 1, kMaxFontSizePx);
}

const Label::Raster& Label::RasterFor(float canvasScale, float wrapWidthUnits) const {
  const int sizePx = FontSizePx(canvasScale);
  // 0 stands for no wrapping, so without wrap a change of the rect's width does not rebuild the
  // raster. The lower bound of 1 keeps a very narrow wrapping label from being taken for an
  // unwrapped one.
  const int wrapPx = wrap ? std::max(1, static_cast<int>(std::floor(wrapWidthUnits * canvasScale))) : 0;
  // Compared field by field, so an unchanged label costs no copy of its text.
  if (hasRaster_ && key_.sizePx == sizePx && key_.wrapPx == wrapPx && key_.weight == weight && key_.alignment == alignment &&
      key_.sprites == sprites.get() && key_.text == text)
    return raster_;
  key_ = {text, sizePx, wrapPx, weight, alignment, sprites.get()};
  const Key& key = key_;
  hasRaster_ = true;
  ++rasterCount_;
  raster_ = {};

  FontRef font = Fonts::LoadUi(weight, key.sizePx);
  const FontMetrics& m = font->metrics();
  const float textHeight = static_cast<float>(m.ascent + m.descent);
  const float iconHeight = static_cast<float>(key.sizePx);
  // A thin gap before each icon, so a coin does not touch the digit it follows.
  const float iconGap = std::round(iconHeight * 0.06f);
  auto spriteAt = [this](int index) -> SpriteRef {
    if (!sprites || index < 0 || index >= static_cast<int>(sprites->size())) return nullptr;
    return (*sprites)[static_cast<size_t>(index)];
  };

  // Without wrapping each measured piece is a whole run of text, so it is rasterised while
  // it is measured and drawn from that bitmap: one pass of the font library per piece.
  std::map<std::string, Bitmap, std::less<>> rasterised;
  RichMeasure measure;
  measure.textWidth = [&](std::string_view s) -> float {
    // Wrapping measures many trial strings that are never drawn, so it asks only for their width
    // and leaves the bitmaps for later.
    if (key.wrapPx > 0) return static_cast<float>(font->Width(s));
    auto it = rasterised.find(s);
    if (it == rasterised.end()) {
      Bitmap b;
      if (!font->Rasterise(s, b)) b = {};
      it = rasterised.emplace(std::string(s), std::move(b)).first;
    }
    return static_cast<float>(it->second.widthPx);
  };
  measure.iconWidth = [&](int index) -> float {
    const SpriteRef s = spriteAt(index);
    // A negative width tells LayoutRichText to drop the icon, so a missing sprite takes no room in
    // the line.
    if (!s) return -1;
    // Icons are as high as the font size and keep their proportions: a 64 x 32 sprite at 24 px is
    // 48 px wide, plus the gap.
    const float w = s->heightPx > 0 ? iconHeight * static_cast<float>(s->widthPx) / static_cast<float>(s->heightPx) : iconHeight;
    return iconGap + w;
  };
  const std::vector<RichLine> lines = LayoutRichText(ParseRichText(text), measure, static_cast<float>(key.wrapPx));

  float contentWidth = 0;
  for (const RichLine& line : lines) contentWidth = std::max(contentWidth, line.width);
  const float lineHeight = static_cast<float>(std::max(m.lineHeight, 1));
  raster_.lineCount = static_cast<int>(lines.size());
  // The last line counts with its text height, not the full line height: three lines of 30 px with
  // 26 px text are 86 px high. LayoutRichText returns at least one line, so size() - 1 does not
  // wrap around.
  raster_.contentPx = {std::ceil(contentWidth), lineHeight * static_cast<float>(lines.size() - 1) + textHeight};
  const float share = HorizontalShare(alignment);

  struct Placed {
    const std::string* text;
    int x, y;
  };
  std::vector<Placed> texts;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Lines align within the widest one: a 60 px line in 100 px of content starts at 0, 20 or 40
    // for left, centre or right.
    const float lineX = std::round((raster_.contentPx.x - lines[i].width) * share);
    const float top = lineHeight * static_cast<float>(i);
    for (const RichPiece& piece : lines[i].pieces) {
      if (piece.kind == RichRun::Kind::Text) {
        // Points into lines, which must stay unchanged until the pieces are drawn below.
        texts.push_back({&piece.text, static_cast<int>(lineX + piece.x), static_cast<int>(top)});
      } else if (SpriteRef s = spriteAt(piece.sprite)) {
        // Centred on the text's height, so the icon sits in the line like a capital.
        const float y = top + (textHeight - iconHeight) / 2;
        raster_.icons.push_back({s, {lineX + piece.x + iconGap, y, piece.width - iconGap, iconHeight}});
      }
    }
  }
  auto rasterOf = [&](const std::string& s) -> Bitmap {
    if (auto it = rasterised.find(s); it != rasterised.end()) return std::move(it->second);
    Bitmap b;
    if (!font->Rasterise(s, b)) b = {};
    return b;
  };
  // A single piece needs no compositing: its own bitmap becomes the label's, offset by bitmapPx.
  // If it has no pixels the bitmap stays null and Emit draws icons only.
  if (texts.size() == 1) {
    Bitmap b = rasterOf(*texts[0].text);
    if (b.widthPx > 0 && b.heightPx > 0) {
      raster_.bitmapPx = {static_cast<float>(texts[0].x), static_cast<float>(texts[0].y), static_cast<float>(b.widthPx),
                          static_cast<float>(b.heightPx)};
      raster_.bitmap = std::make_shared<const Bitmap>(std::move(b));
    }
  } else if (texts.size() > 1) {
    auto canvas = std::make_shared<Bitmap>();
    canvas->widthPx = static_cast<int>(raster_.contentPx.x);
    canvas->heightPx = static_cast<int>(std::ceil(raster_.contentPx.y));
    // White with zero alpha: Blit fills in only the coverage, and the label's colour is applied
    // when the quad is drawn, so a colour change needs no new raster.
    canvas->rgba.assign(static_cast<size_t>(canvas->widthPx) * static_cast<size_t>(canvas->heightPx) * 4, 255);
    for (size_t i = 3; i < canvas->rgba.size(); i += 4) canvas->rgba[i] = 0;
    for (const Placed& p : texts) {
      Bitmap b = rasterOf(*p.text);
      Blit(b, *canvas, p.x, p.y);
    }
    raster_.bitmapPx = {0, 0, static_cast<float>(canvas->widthPx), static_cast<float>(canvas->heightPx)};
    raster_.bitmap = std::move(canvas);
  }
  return raster_;
}

void Label::Emit(const UiDrawContext& context, DrawList& list) const {
  const Color c = DrawnColor(context.alpha);
  // Nothing visible means no layout or font work; the scale check also guards the division below.
  if (c.a <= 0 || text.empty() || context.canvasScale <= 0) return;
  const Rect& r = context.rect;
  const Raster& raster = RasterFor(context.canvasScale, r.width);
  const float k = 1 / context.canvasScale;  // canvas units per raster pixel
  const Vec2 content = raster.contentPx * k;
  // The spare room is shared out by the alignment: 200 units of rect with 120 of content, centred,
  // leave 40 on the left. Content larger than the rect makes the spare room negative and spills
  // over, equally on both sides when centred.
  const float left = r.x + (r.width - content.x) * HorizontalShare(alignment);
  const float top = r.y + r.height - (r.height - content.y) * VerticalShare(alignment);
  // Flips y: the quad's lower edge is the raster's px.y + px.height, measured down from top.
  auto toUnits = [&](const Rect& px) { return Rect{left + px.x * k, top - (px.y + px.height) * k, px.width * k, px.height * k}; };
  // v is 1 at the lower corner and 0 at the upper one, because bitmap rows run downwards.
  constexpr float kFullUv[4] = {0, 1, 1, 0};
  if (raster.bitmap) context.AddQuad(list, toUnits(raster.bitmapPx), kFullUv, c, nullptr, raster.bitmap.get());
  // Icons keep their own colours; only the alpha of the label applies.
  const Color iconColor{1, 1, 1, c.a};
  for (const Raster::Icon& icon : raster.icons) context.AddQuad(list, toUnits(icon.rectPx), kFullUv, iconColor, icon.sprite);
}
