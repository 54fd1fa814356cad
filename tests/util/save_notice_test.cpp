// The save notice in a small scene of its own: hidden while the store saves, faded in on
// real time when it cannot, faded out when it can again, and never in a touch's way.
#include <map>
#include <memory>
#include <string>

#include "platform/button.h"
#include "platform/saved_values.h"
#include "tests/support/switchable_store.h"
#include "platform/ui/group_alpha.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_image.h"
#include "tests/platform/ui/ui_fixture.h"
#include "util/save_notice.h"

namespace {

// Runs the notice on a canvas against a store whose ability to save can be switched by a test.
// SetUp installs that store in place of the current one and TearDown puts the old one back. A test
// sets canSave, steps frames, and reads how far the notice is shown, its group alpha and the draw
// list. The steps are 1/60 s, so a 0.3 s fade takes about 18 frames.
class SaveNoticeTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    auto owned = std::make_unique<SwitchableStore>();
    // The raw pointer is taken before ownership moves into SavedValues. It lets tests flip canSave
    // and must not be used after TearDown has replaced the store.
    store = owned.get();
    previous = SavedValues::Install(std::move(owned));
  }
  void TearDown() override {
    // The former store goes back before the base fixture is torn down, so later tests don't meet
    // the switchable one.
    SavedValues::Install(std::move(previous));
    UiFixture::TearDown();
  }

  SaveNotice* AddNotice() {
    Object& holder = scene().CreateObject("SaveNotice", &canvas->object());
    return holder.AddBehaviour<SaveNotice>();
  }
  // Whether anything of the notice's label is in the frame's draw list.
  bool LabelDrawn(const SaveNotice& notice) {
    // Any draw command counts, so this tells something about the label only in a scene where
    // nothing but the notice draws.
    return notice.label()->object().ActiveInHierarchy() && notice.shown() > 0 && !Draw().commands.empty();
  }

  SwitchableStore* store = nullptr;
  std::unique_ptr<SavedValues> previous;
};

TEST_F(SaveNoticeTest, StaysHiddenWhileSavingWorksAndFadesInAndOutOnRealTime) {
  SaveNotice* notice = nullptr;
  Load([&](Scene&) { notice = AddNotice(); });
  // Thirty frames are 0.5 s, longer than a whole fade, so a notice that wrongly began to show
  // would be visible by now.
  Frames(30);
  EXPECT_EQ(notice->shown(), 0);
  EXPECT_FALSE(notice->label()->object().ActiveInHierarchy());
  EXPECT_TRUE(Draw().commands.empty());

  store->canSave = false;
  Time::SetTimeScale(0);  // a paused game shows it too
  Frames(9);              // 0.15 s of the 0.3 s fade
  EXPECT_NEAR(notice->shown(), 0.5f, 0.06f);
  EXPECT_NEAR(notice->object().GetBehaviour<GroupAlpha>()->alpha, 0.5f, 0.09f);
  // With the 9 frames before, this makes 21 frames or 0.35 s, past the end of the fade, so the
  // value must rest at exactly 1.
  Frames(12);
  EXPECT_EQ(notice->shown(), 1);
  EXPECT_EQ(notice->object().GetBehaviour<GroupAlpha>()->alpha, 1);
  EXPECT_EQ(notice->label()->text, "Progress can't be saved right now");
  EXPECT_TRUE(LabelDrawn(*notice));
  Time::SetTimeScale(1);

  // The fade out runs at the same pace: half gone after 9 frames, fully hidden and inactive after
  // 21.
  store->canSave = true;
  Frames(9);
  EXPECT_NEAR(notice->shown(), 0.5f, 0.06f);
  Frames(12);
  EXPECT_EQ(notice->shown(), 0);
  EXPECT_FALSE(notice->label()->object().ActiveInHierarchy());
  EXPECT_TRUE(Draw().commands.empty());
}

TEST_F(SaveNoticeTest, ATouchOnItReachesTheControlUnderIt) {
  int clicks = 0;
  SaveNotice* notice = nullptr;
  // Saving is off before the scene loads, so the notice is fully shown after the 30 frames below.
  // The ASSERT guards this, since a hidden notice would let the touch through trivially.
  store->canSave = false;
  Load([&](Scene&) {
    RectTransform* under = Element("Under");
    under->Stretch();  // the whole screen, the notice's place included
    under->object().AddBehaviour<UiImage>();
    under->object().AddBehaviour<Button>()->onClick.AddListener([&] { ++clicks; });
    notice = AddNotice();
  });
  Frames(30);
  ASSERT_EQ(notice->shown(), 1);
  const Rect noticeRect = notice->object().GetBehaviour<RectTransform>()->ScreenRect();
  const Vec2 middle{noticeRect.x + noticeRect.width / 2, noticeRect.y + noticeRect.height / 2};
  tracker.FingerDown(0, middle, 1);
  Frame();
  // Press and release fall in separate frames at the same point, so the button sees a whole click.
  tracker.FingerUp(0, middle);
  Frame();
  EXPECT_EQ(clicks, 1);
}

TEST_F(SaveNoticeTest, UsesALabelTheSceneGaveIt) {
  SaveNotice* notice = nullptr;
  Label* own = nullptr;
  store->canSave = false;
  Load([&](Scene& s) {
    RectTransform* rect = Element("Notice");
    // Anchored at the top centre with a size of its own. The check that anchorMax.y is still 1
    // relies on this.
    rect->SetAnchorPoint({0.5f, 1}, {600, 80});
    Object& text = s.CreateObject("Text", &rect->object());
    text.AddBehaviour<RectTransform>()->Stretch();
    own = text.AddBehaviour<Label>();
    own->text = "Saving is off";
    // The label child exists before SaveNotice is added, so the notice finds it and keeps its text
    // instead of building its own.
    notice = rect->object().AddBehaviour<SaveNotice>();
  });
  Frames(30);
  EXPECT_EQ(notice->label(), own);
  EXPECT_EQ(own->text, "Saving is off");
  EXPECT_EQ(notice->object().ChildCount(), 1) << "it built nothing of its own";
  EXPECT_EQ(notice->object().GetBehaviour<RectTransform>()->anchorMax.y, 1) << "and kept the scene's placement";
  EXPECT_TRUE(own->object().ActiveInHierarchy());
}

}  // namespace
