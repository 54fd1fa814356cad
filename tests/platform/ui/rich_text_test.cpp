// Inline-sprite markup and line layout, with a fixed-width measure (10 px per character,
// icons 20 px), and the label's raster on the real font.
#include <gtest/gtest.h>

#include "platform/sprite.h"
#include "platform/ui/label.h"
#include "platform/ui/rich_text.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using Kind = RichRun::Kind;

// Follows label text from markup to runs, from runs to positioned lines, and from lines to a
// bitmap with icons. ParseRichText is compared with expected runs built by the short helpers here,
// in which -1 marks a run that is not an icon. LayoutRichText gets a fake measure, so widths can
// be added up by hand without a font. The LabelTest cases use a real font and check when a label
// rasterises again and where its pieces land, so they rely on relations and tolerances more than
// on exact text widths.
RichRun T(std::string s) { return {Kind::Text, std::move(s), -1}; }
RichRun I(int n) { return {Kind::Icon, {}, n}; }
RichRun Br() { return {Kind::LineBreak, {}, -1}; }

TEST(RichTextTest, ParsesSpritesAndLeavesEverythingElseAsText) {
  struct Case {
    const char* text;
    std::vector<RichRun> runs;
  };
  // Only a complete tag with plain digits becomes an icon. An unclosed, empty or non-numeric tag,
  // or one with an oversized number, stays visible as typed, and a stray "<" does not hide a valid
  // tag right after it.
  const Case cases[] = {
      {"", {}},
      {"250<sprite=0>", {T("250"), I(0)}},
      {"+2<sprite=0>", {T("+2"), I(0)}},
      {"<sprite=3>a<sprite=12>", {I(3), T("a"), I(12)}},
      {"a < b", {T("a < b")}},
      {"<sprite=0", {T("<sprite=0")}},
      {"<sprite=>", {T("<sprite=>")}},
      {"<sprite=x>", {T("<sprite=x>")}},
      {"<sprite=1 >", {T("<sprite=1 >")}},
      {"<b>bold</b>", {T("<b>bold</b>")}},
      {"<<sprite=1>", {T("<"), I(1)}},
      {"one\ntwo", {T("one"), Br(), T("two")}},
      {"<sprite=99999999>", {T("<sprite=99999999>")}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRichText(c.text), c.runs) << c.text;
}

RichMeasure FixedMeasure(int knownSprites) {
  RichMeasure m;
  m.textWidth = [](std::string_view s) { return 10.0f * static_cast<float>(s.size()); };
  // A negative width tells the layout that the sprite does not exist. With knownSprites = 1 only
  // icon 0 is known.
  m.iconWidth = [knownSprites](int n) { return n < knownSprites ? 20.0f : -1.0f; };
  return m;
}

TEST(RichTextTest, IconsTakeTheirPlaceInTheLineAndUnknownOnesTakeNone) {
  // A maximum width of 0 turns wrapping off. The pieces add up from the left: "250" takes 30, the
  // icon 20, and " x" another 20, so they start at 0, 30 and 50 and the line is 70 wide.
  auto lines = LayoutRichText(ParseRichText("250<sprite=0> x"), FixedMeasure(1), 0);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].pieces.size(), 3u);
  EXPECT_EQ(lines[0].pieces[1].kind, Kind::Icon);
  EXPECT_EQ(lines[0].pieces[1].x, 30);
  EXPECT_EQ(lines[0].pieces[2].x, 50);
  EXPECT_EQ(lines[0].width, 70);

  lines = LayoutRichText(ParseRichText("ab<sprite=7>cd"), FixedMeasure(1), 0);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].pieces.size(), 1u) << "the unknown icon is left out";
  // The text on both sides of the dropped icon joins into one piece, leaving no gap where the icon
  // was.
  EXPECT_EQ(lines[0].pieces[0].text, "abcd");
  EXPECT_EQ(lines[0].width, 40);
}

TEST(RichTextTest, WrapsBetweenWordsAndAtLineBreaks) {
  // "aaa bbb" is 70 wide and fits in 75; adding " ccc" would make 110. The space at the break
  // belongs to neither line.
  auto lines = LayoutRichText(ParseRichText("aaa bbb ccc"), FixedMeasure(0), 75);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].pieces[0].text, "aaa bbb");
  EXPECT_EQ(lines[0].width, 70);
  EXPECT_EQ(lines[1].pieces[0].text, "ccc");
  lines = LayoutRichText(ParseRichText("toolongword b"), FixedMeasure(0), 50);
  ASSERT_EQ(lines.size(), 2u) << "a word wider than the line stands alone";
  EXPECT_EQ(lines[0].width, 110);
  lines = LayoutRichText(ParseRichText("a\n\nb"), FixedMeasure(0), 0);
  // Two breaks in a row keep the empty line between them.
  EXPECT_EQ(lines.size(), 3u);
  lines = LayoutRichText(ParseRichText(""), FixedMeasure(0), 0);
  // Empty text still gives one line of zero width, so a caller can read lines[0] without checking.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].width, 0);
}

class LabelTest : public UiFixture {
 protected:
  Label* MakeLabel(const std::string& text) {
    Label* label = nullptr;
    Load([&](Scene&) {
      RectTransform* rt = Element("label");
      rt->SetAnchorPoint({0.5f, 0.5f}, {800, 200});
      label = rt->object().AddBehaviour<Label>();
      label->text = text;
      label->fontSizeUnits = 64;
      auto set = std::make_shared<SpriteSet>();
      // The set holds a single sprite, so <sprite=0> is the only icon these labels can show.
      set->push_back(Sprites::Load(std::string(POPWAVE_SOURCE_DIR) + "/content/sprites/coin.svg"));
      label->sprites = set;
    });
    return label;
  }
};

TEST_F(LabelTest, RasterisesAtOutputSizeOnlyWhenTextOrScaleChanges) {
  Label* label = MakeLabel("250<sprite=0>");
  DrawList list = Draw();
  EXPECT_EQ(label->rasterCount(), 1);
  ASSERT_EQ(list.commands.size(), 2u) << "the text and the coin";
  EXPECT_NE(list.commands[0].quad.bitmap, nullptr);
  EXPECT_NE(list.commands[1].quad.sprite, nullptr);
  const uint64_t id = list.commands[0].quad.bitmap->id;
  for (int i = 0; i < 5; ++i) {
    // The string is built anew each time, so the label has to compare contents to find that
    // nothing changed.
    label->text = std::string("250") + "<sprite=0>";  // rewritten every frame, as the HUD does
    Frame();
    list = Draw();
  }
  EXPECT_EQ(label->rasterCount(), 1);
  EXPECT_EQ(list.commands[0].quad.bitmap->id, id) << "the backend uploads nothing new";
  label->object().SetLocalScale({1.5f, 1.5f, 1});
  Draw();
  EXPECT_EQ(label->rasterCount(), 1) << "a local scale tween does not rasterise";
  label->text = "251<sprite=0>";
  Draw();
  EXPECT_EQ(label->rasterCount(), 2);
  // Doubling the screen takes the canvas scale from 0.5 to 1, so the old bitmap would have too few
  // pixels.
  Screen::SetSize(1080, 1920);
  Draw();
  EXPECT_EQ(label->rasterCount(), 3);
  // RasterFor takes the scale and the width in canvas units. Equal heights mean the bitmap is
  // drawn one pixel to one pixel, without resampling.
  EXPECT_EQ(label->RasterFor(1, 800).bitmap->heightPx, label->RasterFor(1, 800).bitmapPx.height);
}

TEST_F(LabelTest, TheCoinSitsRightOfTheDigitsAtTextHeight) {
  Label* label = MakeLabel("250<sprite=0>");
  const Label::Raster& r = label->RasterFor(0.5f, 800);
  ASSERT_EQ(r.icons.size(), 1u);
  const float textRight = r.bitmapPx.x + r.bitmapPx.width;
  EXPECT_GE(r.icons[0].rectPx.x, textRight);
  EXPECT_LE(r.icons[0].rectPx.x, textRight + 3) << "a thin gap at most";
  // The font size of 64 units at a scale of 0.5 gives 32 px.
  EXPECT_EQ(r.icons[0].rectPx.height, 32) << "the font's size in pixels";
  // Centred on the text line.
  EXPECT_NEAR(r.icons[0].rectPx.y + r.icons[0].rectPx.height / 2, r.contentPx.y / 2, 1.0f);
  EXPECT_NEAR(r.contentPx.x, r.icons[0].rectPx.x + r.icons[0].rectPx.width, 1.0f);
}

TEST_F(LabelTest, EdgeTexts) {
  struct Case {
    const char* text;
    bool bitmap;
    size_t icons;
  };
  const Case cases[] = {{"", false, 0}, {"<sprite=0>", false, 1}, {"<sprite=5>", false, 0},
                        {"a < b", true, 0}, {"<sprite=0", true, 0}, {"two\nlines<sprite=0>", true, 1}};
  Label* label = MakeLabel("");
  for (const Case& c : cases) {
    // One label serves every case, so each text must also replace the bitmap and icons left by the
    // one before.
    label->text = c.text;
    const Label::Raster& r = label->RasterFor(0.5f, 800);
    EXPECT_EQ(r.bitmap != nullptr, c.bitmap) << c.text;
    EXPECT_EQ(r.icons.size(), c.icons) << c.text;
  }
  label->text = "two\nlines";
  EXPECT_EQ(label->RasterFor(0.5f, 800).lineCount, 2);
}

TEST_F(LabelTest, WrapsAtTheRectWidthAndAlignsInTheRect) {
  Label* label = MakeLabel("one two three four five six seven");
  label->wrap = true;
  const Label::Raster& r = label->RasterFor(0.5f, 300);
  EXPECT_GT(r.lineCount, 1);
  // The wrap width is 300 units, which is 150 px at a scale of 0.5.
  EXPECT_LE(r.contentPx.x, 150);
  label->wrap = false;
  label->alignment = TextAnchor::MiddleLeft;
  label->text = "left";
  DrawList list = Draw();
  ASSERT_EQ(list.commands.size(), 1u);
  // The rect is 400 px wide around the centre (270): its left edge at x = 70.
  EXPECT_NEAR(list.commands[0].quad.corners[0].x, 70, 1.0f);
  label->alignment = TextAnchor::MiddleRight;
  list = Draw();
  // Corner 1 lies on the right side of the quad, and the rect's right edge is 70 + 400 = 470.
  EXPECT_NEAR(list.commands[0].quad.corners[1].x, 470, 1.0f);
}

}  // namespace
