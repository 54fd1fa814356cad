// The menu says so while progress cannot be saved, and stays quiet while it can; the notice
// never stands between the player and the start control.
#include <map>
#include <memory>
#include <string>

#include "platform/saved_values.h"
#include "tests/explore/real_game.h"
#include "tests/support/switchable_store.h"
#include "util/save_notice.h"

namespace {

class SaveNoticeMenuTest : public RealGame {};

TEST_F(SaveNoticeMenuTest, TheMenuShowsTheNoticeOnlyWhileProgressCannotBeSaved) {
  for (bool canSave : {true, false}) {
    SCOPED_TRACE(canSave);
    auto owned = std::make_unique<SwitchableStore>();
    owned->canSave = canSave;
    owned->values["tutwatch"] = 1;  // a returning player: the whole menu is shown
    owned->values["menutut"] = 1;
    SavedValues::Install(std::move(owned));
    Start(0);
    Seconds(1);
    SaveNotice* notice = Find<SaveNotice>();
    ASSERT_NE(notice, nullptr) << "the menu carries the notice";
    EXPECT_EQ(notice->shown(), canSave ? 0.0f : 1.0f);
    Press("StartButton");
    EXPECT_TRUE(FramesUntil([&] { return SceneIndex() == 1; }, 1.5f)) << "the start control still starts a run";
  }
}

}  // namespace
