// The career's record: a row for each run with what the menu visit after it bought, the
// milestones of the climb marked at the row that reached them, the same rows as CSV, and
// the summary's pacing figures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The career record belongs to the application, not to a library the tests link, so its
// one source is compiled in here.
#include "app/career.cpp"  // NOLINT(bugprone-suspicious-include)

namespace {

namespace fs = std::filesystem;

// Feeds a Career by hand with finished runs and menu visits and compares its rows, milestones,
// printed lines, CSV and summary with figures worked out beforehand. RunEnded comes first and
// VisitEnded after it, since the visit brings what a row still lacks: the purchases, the shop as
// they left it and the play time. The fixture lends a temporary folder for the CSV and a temporary
// stream for the printed lines, both read back as text.
ShopState Shop(int32_t cash) {
  ShopState shop;
  shop.cash = cash;
  shop.upgrades = {{"Growth, fast", "g", 150, 0, false}, {"Pop", "p", 120, 0, false}};
  shop.themes = {{"theme 0", 0, true}, {"theme 1", 0, true}, {"theme 2", 250, false}};
  return shop;
}

Bought Buy(Purchase::Kind kind, int index, int32_t paid, const std::string& label) {
  return {{kind, index, paid, label}, paid};
}

// The seconds are game time, the game_s column; play time arrives later, with the visit.
BotRun Played(int wave, int32_t cash, double seconds) { return {wave, cash, seconds, 0.1}; }

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class CareerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("popwave_career_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    lines = std::tmpfile();
  }
  void TearDown() override {
    std::fclose(lines);
    fs::remove_all(dir);
  }
  std::string Lines() const {
    // Going back to the start also lets the stream turn from writing to reading, for which C
    // requires a flush or a reposition.
    std::rewind(lines);
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, lines)) text += buffer;
    return text;
  }

  fs::path dir;
  std::FILE* lines = nullptr;
};

TEST_F(CareerTest, RowsMilestonesAndTheirCsv) {
  const fs::path csv = dir / "career.csv";
  {
    // The inner block ends the career's life before the CSV is read back, so the check does not
    // depend on when its rows are flushed.
    Career career(3, csv.string(), lines);
    career.VisitEnded({}, Shop(100), 1.0);  // a fresh save's menu: nothing to tell
    EXPECT_TRUE(career.rows().empty());

    career.RunEnded(Played(5, 140, 60), 5);
    ShopState shop = Shop(120);
    shop.upgrades[1] = {"Pop", "p", 420, 1, false};
    career.VisitEnded({Buy(Purchase::Kind::Upgrade, 1, 120, "Pop level 1")}, shop, 80);
    EXPECT_FALSE(career.finished());

    career.RunEnded(Played(7, 500, 90), 7);
    shop.cash = 370;
    // Themes 0 and 1 are owned from the start, so owning theme 2 completes the set, and one visit
    // reaches five milestones at once.
    shop.upgrades[0].maxed = shop.upgrades[1].maxed = true;
    shop.themes[2].owned = true;
    career.VisitEnded({Buy(Purchase::Kind::Upgrade, 0, 150, "Growth, fast level 1"),
                       Buy(Purchase::Kind::Theme, 2, 250, "theme 2")},
                      shop, 200);
    // The second argument is the best wave so far: it stays at 7 when this run ends at wave 6.
    career.RunEnded(Played(6, 90, 70), 7);
    EXPECT_TRUE(career.RunsDone());
    EXPECT_FALSE(career.finished()) << "the visit after the last run is still to come";
    shop.cash = 460;
    career.VisitEnded({}, shop, 290);
    EXPECT_TRUE(career.finished());

    ASSERT_EQ(career.rows().size(), 3u);
    EXPECT_EQ(career.rows()[0].milestones, std::vector<std::string>{"first purchase"});
    EXPECT_EQ(career.rows()[1].milestones,
              (std::vector<std::string>{"first theme", "Growth, fast maxed", "Pop maxed", "every upgrade maxed",
                                        "every theme owned"}));
    EXPECT_DOUBLE_EQ(career.rows()[1].totalGameSeconds, 150);
    EXPECT_TRUE(career.rows()[2].milestones.empty());
    for (const Milestone& m : career.milestones()) EXPECT_TRUE(m.reached) << m.name;
    EXPECT_EQ(career.milestones()[0].run, 1);
    EXPECT_EQ(career.milestones()[1].run, 2);
    EXPECT_DOUBLE_EQ(career.milestones()[1].playSeconds, 200);
  }
  // Play time is printed in hours to two places: 80 s is 0.02, 200 s is 0.06 and 290 s is 0.08.
  EXPECT_EQ(Lines(),
            "run 1: wave 5, cash +140, bought Pop level 1 (120); cash 120, play 0.02 h [first purchase]\n"
            "run 2: wave 7, cash +500, bought Growth, fast level 1 (150), theme 2 (250); cash 370, play 0.06 h "
            "[first theme; Growth, fast maxed; Pop maxed; every upgrade maxed; every theme owned]\n"
            "run 3: wave 6, cash +90, bought nothing; cash 460, play 0.08 h\n");
  // The name "Growth, fast" holds a comma, so fields with it are quoted, and semicolons part the
  // entries within a field. Paid is the visit's sum, 150 + 250 = 400.
  EXPECT_EQ(ReadAll(csv),
            "run,wave,best_wave,cash_earned,cash,game_s,total_game_s,play_s,bought,paid,milestones\n"
            "1,5,5,140,120,60.0,60.0,80.0,Pop level 1,120,first purchase\n"
            "2,7,7,500,370,90.0,150.0,200.0,\"Growth, fast level 1; theme 2\",400,"
            "\"first theme; Growth, fast maxed; Pop maxed; every upgrade maxed; every theme owned\"\n"
            "3,6,7,90,460,70.0,220.0,290.0,,0,\n");
}

TEST_F(CareerTest, TheSummaryTellsTheMilestonesAndThePacing) {
  Career career(12, "", lines);
  // Purchases after runs 1, 2, 6 and 9: three runs in a row without one, runs 3 to 5.
  const std::vector<int> buyAfter{1, 2, 6, 9};
  // Game times run from 41 to 50 s and add up to 455 s, 0.13 h; the last visit puts play time at
  // 1000 s, 0.28 h.
  for (int run = 1; run <= 10; ++run) {
    career.RunEnded(Played(4 + run % 3, 100, 40.0 + run), 6);
    std::vector<Bought> bought;
    if (std::find(buyAfter.begin(), buyAfter.end(), run) != buyAfter.end())
      bought.push_back(Buy(Purchase::Kind::Upgrade, 1, 100, "Pop level " + std::to_string(run)));
    career.VisitEnded(bought, Shop(50), 100.0 * run);
  }
  const std::string summary = career.SummaryTable();
  EXPECT_NE(summary.find("| first purchase | 1 | 0.01 | 0.03 |"), std::string::npos) << summary;
  // No snapshot here has a maxed upgrade, and the text counts the 10 runs played, not the 12
  // planned.
  EXPECT_NE(summary.find("| every upgrade maxed | not in 10 runs | | |"), std::string::npos) << summary;
  EXPECT_NE(summary.find("runs 10, best wave 6, cash earned 1000, game 0.13 h, play 0.28 h"), std::string::npos)
      << summary;
  EXPECT_NE(summary.find("most runs in a row without a purchase, runs 1 to 30: 3"), std::string::npos) << summary;
  EXPECT_NE(summary.find("shortest of runs 1 to 10: 41.0 s of game time"), std::string::npos) << summary;
}

TEST(CareerCsvTest, AnUnwritableTableStopsTheStart) {
  try {
    Career career(1, "/nonexistent-folder/career.csv");
    FAIL() << "opened a file in a folder that does not exist";
  } catch (const std::runtime_error& error) {
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the rest of the message free.
    EXPECT_EQ(std::string(error.what()).rfind("/nonexistent-folder/career.csv: cannot write the career's table", 0), 0u)
        << error.what();
  }
}

}  // namespace
