#pragma once
// Career: the record of the career bot's runs, for tuning the economy. For each run it
// keeps the wave, the cash earned and the time, and what the menu visit after the run
// bought; from the shops as each visit leaves them it marks the milestones of the climb
// (the first purchase, the first theme, each upgrade maxed, every upgrade maxed, every
// theme owned) with the runs and the time they took. It prints a line per run as the
// visit after it ends, a summary table at the end, and writes the same rows as CSV while
// it goes, so a long career cut short keeps what it played. main owns it for a career.
//
// Time is counted two ways: game time, the sum of the runs' game seconds (the waves
// themselves), and play time, the frame clock from the start of the process, which also
// counts the menu, the scene changes and the tutorial's reading pauses: a player's hour.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/bot.h"
#include "app/shopper.h"

struct CareerRow {
  int run = 0;               // 0: the visit of the menu before the first run
  int wave = 0;              // the wave the run was lost at
  int bestWave = 0;          // saved best after the run
  int32_t cashEarned = 0;
  int32_t cash = 0;          // held when the visit after the run ended
  double gameSeconds = 0;    // this run's
  double totalGameSeconds = 0;
  double playSeconds = 0;    // the frame clock when the visit after the run ended
  std::vector<Bought> bought;
  std::vector<std::string> milestones;  // reached with this row
};

struct Milestone {
  std::string name;
  bool reached = false;
  int run = 0;  // the row that reached it
  double totalGameSeconds = 0;
  double playSeconds = 0;
};

class Career {
 public:
  // Runs that make the recent means the strategy reads.
  static constexpr int kRecentRuns = 5;

  // Opens csvPath (none when empty) and writes its header; the run lines go to out.
  // Throws std::runtime_error with the path and the reason when it cannot be written.
  Career(int runs, const std::string& csvPath, std::FILE* out = stdout);
  ~Career();
  Career(const Career&) = delete;
  Career& operator=(const Career&) = delete;

  int runs() const { return runs_; }
  bool RunsDone() const { return static_cast<int>(played_.size()) >= runs_; }
  // The last visit, after the last run, has ended.
  bool finished() const { return RunsDone() && visitedAfter_ == static_cast<int>(played_.size()); }
  // The means of the latest kRecentRuns runs; 0 before any.
  RecentRuns Recent() const;

  // A run has been lost; bestWave as saved after it.
  void RunEnded(const BotRun& run, int bestWave);
  // The menu visit after the latest run (or before the first) has ended with these
  // purchases and the shops as shown; playSeconds is the frame clock now. Prints the
  // run's line and writes its CSV row.
  void VisitEnded(const std::vector<Bought>& bought, const ShopState& shop, double playSeconds);

  const std::vector<CareerRow>& rows() const { return rows_; }
  const std::vector<Milestone>& milestones() const { return milestones_; }

  // "run 3: wave 5, cash +96, bought Cash per pop 2 (60), theme 2 (250); cash 14, play 0.05 h"
  static std::string RunLine(const CareerRow& row);
  // The milestones with their run and time, then the career's totals and pacing.
  std::string SummaryTable() const;
  static std::string CsvHeader();
  static std::string CsvRow(const CareerRow& row);

 private:
  void MarkMilestones(CareerRow& row, const ShopState& shop);

  int runs_;
  std::vector<BotRun> played_;
  std::vector<int> bestWaves_;
  int visitedAfter_ = -1;  // the number of runs played when the last visit ended
  bool boughtAny_ = false, boughtTheme_ = false;
  std::vector<CareerRow> rows_;
  std::vector<Milestone> milestones_;
  std::FILE* out_;
  std::FILE* csv_ = nullptr;
};
