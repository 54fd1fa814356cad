// The browser backend's parts that are plain C++: the store wrapper that notes writes for
// the hand-over to IndexedDB, and the safe area computed from the page's CSS insets. The
// page itself is tested in headless Chromium (tests/web/run-web-test.sh).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/memory_saved_values.h"
#include "platform/web/browser_storage.h"
#include "platform/web/web_page.h"

namespace {

// Each test gets a fresh in-memory store inside the noting wrapper, but the write note itself
// belongs to BrowserStorage as a whole and is read through static calls. It therefore outlives any
// one store, and a test must not count on it being clear unless SetUp has run.
class BrowserStorageTest : public ::testing::Test {
 protected:
  // Taking the note and dropping the result clears what an earlier test left. The store member is
  // built before SetUp runs, so a note made while wrapping would go too.
  void SetUp() override { BrowserStorage::TakeWrites(); }
  std::unique_ptr<SavedValues> store = BrowserStorage::NotingWrites(std::make_unique<MemorySavedValues>());
};

TEST_F(BrowserStorageTest, ReadsAndWritesGoToTheWrappedStore) {
  EXPECT_EQ(store->GetInt("cash", 7), 7);
  store->SetInt("cash", 120);
  EXPECT_EQ(store->GetInt("cash", 7), 120);
  store->DeleteAll();
  EXPECT_EQ(store->GetInt("cash", 7), 7);
}

TEST_F(BrowserStorageTest, EveryKindOfWriteIsNotedOnceAndReadsAreNot) {
  struct Case {
    const char* what;
    void (*act)(SavedValues&);
    bool noted;
  };
  const Case cases[] = {
      {"read", [](SavedValues& s) { s.GetInt("level", 0); }, false},
      {"write", [](SavedValues& s) { s.SetInt("level", 3); }, true},
      {"delete all", [](SavedValues& s) { s.DeleteAll(); }, true},
      {"checkpoint", [](SavedValues& s) { s.Checkpoint(); }, true},
  };
  // All cases share one store and one note, so the second TakeWrites also guarantees that a case
  // starts without the note of the case before it.
  for (const Case& c : cases) {
    c.act(*store);
    EXPECT_EQ(BrowserStorage::TakeWrites(), c.noted) << c.what;
    EXPECT_FALSE(BrowserStorage::TakeWrites()) << c.what << ": the note is taken once";
  }
}

// Five writes are followed by a single PersistWrites; a note kept per write would leave some
// behind for TakeWrites to find.
TEST_F(BrowserStorageTest, PersistingClearsTheNoteAndManyWritesMakeOneNote) {
  for (int i = 0; i < 5; ++i) store->SetInt("combo", i);
  BrowserStorage::PersistWrites();
  EXPECT_FALSE(BrowserStorage::TakeWrites());
}

TEST(BrowserStorage, WrappingNoStoreGivesNone) { EXPECT_EQ(BrowserStorage::NotingWrites(nullptr), nullptr); }

TEST(WebPageSafeArea, InsetsBecomeAnAreaFromTheLowerLeftInOutputPixels) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    CssInsets insets;
    float pixelsPerCss;
    int width, height;
    Rect expected;
  };
  // The first inset comes off the top and the third raises the lower edge. With 47 and 34 at scale
  // 3 these are 141 and 102 pixels, so the area starts at y 102 and is 2532 - 141 - 102 = 2289
  // high. Insets of 500 and 700 in a height of 1000 would give -200, and the height must stop at
  // 0.
  const Case cases[] = {
      {"no insets", {0, 0, 0, 0}, 3, 1170, 2532, {0, 0, 1170, 2532}},
      {"notch and home bar at 3x", {47, 0, 34, 0}, 3, 1170, 2532, {0, 102, 1170, 2532 - 141 - 102}},
      {"landscape sides at 2x", {0, 44, 21, 44}, 2, 1688, 780, {88, 42, 1688 - 176, 780 - 42}},
      {"negative and non-numbers count as none", {-5, nan, inf, -inf}, 2, 800, 600, {0, 0, 800, 600}},
      {"a bad scale counts as 1", {10, 0, 0, 0}, nan, 100, 100, {0, 0, 100, 90}},
      {"insets larger than the output leave an empty area", {500, 0, 700, 0}, 1, 300, 1000, {0, 700, 300, 0}},
      {"sides larger than the output too", {0, 400, 0, 400}, 1, 600, 100, {400, 0, 0, 100}},
  };
  for (const Case& c : cases) {
    const Rect area = WebPage::SafeAreaPx(c.insets, c.pixelsPerCss, c.width, c.height);
    EXPECT_EQ(area, c.expected) << c.what << ": got " << area.x << "," << area.y << " " << area.width << "x"
                                << area.height;
    // Checked apart from the table, so that a negative size fails even if a case's expected area
    // were written with one.
    EXPECT_GE(area.width, 0) << c.what;
    EXPECT_GE(area.height, 0) << c.what;
  }
}

}  // namespace
