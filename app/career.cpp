/*
 * Joins each lost run with the menu visit that follows it into one row, prints that row and writes
 * it as CSV straight away, and sums everything up at the end. RunEnded only stores the run;
 * VisitEnded builds the row from it, has the milestones marked and sends it out. The size of
 * played_ serves as the run number, so RunEnded has to come before the VisitEnded for the same
 * run. The summary draws on the stored runs, the rows and the milestones together.
 */
#include "app/career.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

constexpr double kSecondsPerHour = 3600;
// The pacing the summary reports on: purchases over the first runs, and their length.
constexpr int kPacingRuns = 30;
constexpr int kShortRunsChecked = 10;

// The format must take exactly one double; text beyond 63 characters is cut off.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Two decimals of an hour: 5400 s gives "1.50".
std::string Hours(double seconds) { return Format("%.2f", seconds / kSecondsPerHour); }

// With prices the items read "theme 2 (250), ..." for the run line; without them they are split by
// semicolons, so the separator alone does not force quotes in the CSV.
std::string BoughtList(const std::vector<Bought>& bought, bool withPrices) {
  std::string out;
  for (const Bought& b : bought) {
    if (!out.empty()) out += withPrices ? ", " : "; ";
    out += b.purchase.label;
    if (withPrices) out += " (" + std::to_string(b.paid) + ")";
  }
  return out;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : "; ") + item;
  return out;
}

// A CSV field, quoted when it holds a separator, a quote or a line break.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string out = "\"";
  // A quote inside the field is doubled, so a "b" is written as "a ""b""".
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

// Mode "w" empties a table left at that path by an earlier career. out is borrowed: the destructor
// closes only the CSV file.
Career::Career(int runs, const std::string& csvPath, std::FILE* out) : runs_(runs), out_(out) {
  if (csvPath.empty()) return;
  csv_ = std::fopen(csvPath.c_str(), "w");
  if (!csv_) throw std::runtime_error(csvPath + ": cannot write the career's table (" + std::strerror(errno) + ")");
  std::fputs(CsvHeader().c_str(), csv_);
  std::fflush(csv_);
}

Career::~Career() {
  if (csv_) std::fclose(csv_);
}

RecentRuns Career::Recent() const {
  RecentRuns recent;
  // With no runs n would be 0 and the means below would divide by it.
  if (played_.empty()) return recent;
  const size_t n = std::min(played_.size(), static_cast<size_t>(kRecentRuns));
  // With 7 runs played n is 5, so this covers indexes 2 to 6; with 3 played it covers all three.
  for (size_t i = played_.size() - n; i < played_.size(); ++i) {
    recent.cashPerRun += played_[i].cashEarned;
    recent.wave += played_[i].wave;
  }
  recent.cashPerRun /= static_cast<double>(n);
  recent.wave /= static_cast<double>(n);
  return recent;
}

// Both lists grow together, because SummaryTable reads them with one index and VisitEnded takes
// the back of each.
void Career::RunEnded(const BotRun& run, int bestWave) {
  played_.push_back(run);
  bestWaves_.push_back(bestWave);
}

void Career::VisitEnded(const std::vector<Bought>& bought, const ShopState& shop, double playSeconds) {
  const int run = static_cast<int>(played_.size());
  // A second visit after the same run extends that run's row instead of adding another. This has
  // to be worked out before visitedAfter_ is overwritten; the check on rows_ matters because a
  // visit before run 1 may have left no row.
  const bool again = visitedAfter_ == run && !rows_.empty() && rows_.back().run == run;
  // Set even when the visit leaves no row, since finished() compares it with the number of runs
  // played.
  visitedAfter_ = run;
  CareerRow row;
  if (again) {
    row = rows_.back();
    rows_.pop_back();
  } else if (run > 0) {
    const BotRun& r = played_.back();
    row.run = run;
    row.wave = r.wave;
    row.bestWave = bestWaves_.back();
    row.cashEarned = r.cashEarned;
    row.gameSeconds = r.gameSeconds;
  }
  for (const BotRun& r : played_) row.totalGameSeconds += r.gameSeconds;
  // Appended, not assigned: a row taken back from rows_ keeps its earlier purchases.
  row.bought.insert(row.bought.end(), bought.begin(), bought.end());
  row.cash = shop.cash;
  row.playSeconds = playSeconds;
  // Comes after the row's run and times are filled in, as a reached milestone copies them.
  MarkMilestones(row, shop);
  // Before the first run there is only something to tell when the visit did something.
  if (run == 0 && row.bought.empty() && row.milestones.empty()) return;
  rows_.push_back(row);
  std::fprintf(out_, "%s\n", RunLine(row).c_str());
  // Flushed row by row, so a career that is cut short still leaves its finished rows behind.
  std::fflush(out_);
  if (csv_) {
    std::fputs(CsvRow(row).c_str(), csv_);
    std::fflush(csv_);
  }
}

void Career::MarkMilestones(CareerRow& row, const ShopState& shop) {
  // The list is laid out once, from the upgrades of the first visit's shop.
  if (milestones_.empty()) {
    milestones_.push_back({"first purchase"});
    milestones_.push_back({"first theme"});
    for (const ShopState::Upgrade& u : shop.upgrades) milestones_.push_back({u.title + " maxed"});
    milestones_.push_back({"every upgrade maxed"});
    milestones_.push_back({"every theme owned"});
  }
  // These two flags stay set once true, whereas the other conditions are read afresh from the shop
  // on each visit.
  boughtAny_ = boughtAny_ || !row.bought.empty();
  for (const Bought& b : row.bought) boughtTheme_ = boughtTheme_ || b.purchase.kind == Purchase::Kind::Theme;
  // Matched to milestones_ by position, so values must be pushed in the order the names were:
  // first purchase, first theme, each upgrade, all upgrades, all themes.
  std::vector<bool> now{boughtAny_, boughtTheme_};
  for (const ShopState::Upgrade& u : shop.upgrades) now.push_back(u.maxed);
  now.push_back(shop.AllUpgradesMaxed());
  now.push_back(shop.AllThemesOwned());
  for (size_t i = 0; i < milestones_.size() && i < now.size(); ++i) {
    Milestone& m = milestones_[i];
    // A milestone is recorded once, with the first row that meets it. One the save already met is
    // marked at the first visit, even before run 1.
    if (m.reached || !now[i]) continue;
    m = {m.name, true, row.run, row.totalGameSeconds, row.playSeconds};
    row.milestones.push_back(m.name);
  }
}

std::string Career::RunLine(const CareerRow& row) {
  // A plus sign is added by hand for zero and gains; to_string supplies the minus for a loss.
  std::string line = row.run == 0 ? "before run 1:" : "run " + std::to_string(row.run) + ": wave " +
                                                           std::to_string(row.wave) + ", cash " +
                                                           (row.cashEarned >= 0 ? "+" : "") +
                                                           std::to_string(row.cashEarned) + ",";
  line += row.bought.empty() ? " bought nothing" : " bought " + BoughtList(row.bought, true);
  line += "; cash " + std::to_string(row.cash) + ", play " + Hours(row.playSeconds) + " h";
  if (!row.milestones.empty()) line += " [" + Joined(row.milestones) + "]";
  return line;
}

std::string Career::CsvHeader() {
  return "run,wave,best_wave,cash_earned,cash,game_s,total_game_s,play_s,bought,paid,milestones\n";
}

std::string Career::CsvRow(const CareerRow& row) {
  int32_t paid = 0;
  for (const Bought& b : row.bought) paid += b.paid;
  std::string out = std::to_string(row.run) + "," + std::to_string(row.wave) + "," + std::to_string(row.bestWave) +
                    "," + std::to_string(row.cashEarned) + "," + std::to_string(row.cash) + "," +
                    Format("%.1f", row.gameSeconds) + "," + Format("%.1f", row.totalGameSeconds) + "," +
                    Format("%.1f", row.playSeconds) + ",";
  out += CsvField(BoughtList(row.bought, false)) + "," + std::to_string(paid) + "," + CsvField(Joined(row.milestones));
  return out + "\n";
}

std::string Career::SummaryTable() const {
  std::string out = "| milestone | after run | game h | play h |\n|---|---:|---:|---:|\n";
  for (const Milestone& m : milestones_) {
    if (m.reached)
      out += "| " + m.name + " | " + std::to_string(m.run) + " | " + Hours(m.totalGameSeconds) + " | " +
             Hours(m.playSeconds) + " |\n";
    else
      out += "| " + m.name + " | not in " + std::to_string(played_.size()) + " runs | | |\n";
  }
  // Totals, and the pacing of the first runs: the longest stretch of runs without a
  // purchase, and the shortest run.
  int32_t earned = 0;
  int best = 0;
  double game = 0;
  for (size_t i = 0; i < played_.size(); ++i) {
    earned += played_[i].cashEarned;
    best = std::max(best, bestWaves_[i]);
    game += played_[i].gameSeconds;
  }
  // playSeconds is a running clock, not a length per row, so the last row already holds the total.
  const double play = rows_.empty() ? 0 : rows_.back().playSeconds;
  out += "\nruns " + std::to_string(played_.size()) + ", best wave " + std::to_string(best) + ", cash earned " +
         std::to_string(earned) + ", game " + Hours(game) + " h, play " + Hours(play) + " h\n";
  int lastPurchase = 0, longestWait = 0;
  for (const CareerRow& row : rows_) {
    // Stopping here relies on rows_ being in ascending run order.
    if (row.run > kPacingRuns) break;
    if (!row.bought.empty()) lastPurchase = row.run;
    // With purchases only after runs 2 and 6, the rows for runs 3, 4 and 5 give 1, 2 and 3, and
    // run 6 gives 0, so the longest wait is 3.
    longestWait = std::max(longestWait, row.run - lastPurchase);
  }
  out += "most runs in a row without a purchase, runs 1 to " + std::to_string(kPacingRuns) + ": " +
         std::to_string(longestWait) + "\n";
  // Negative means no run seen yet, in which case the line is left out.
  double shortest = -1;
  for (size_t i = 0; i < played_.size() && i < static_cast<size_t>(kShortRunsChecked); ++i)
    shortest = shortest < 0 ? played_[i].gameSeconds : std::min(shortest, played_[i].gameSeconds);
  if (shortest >= 0)
    out += "shortest of runs 1 to " + std::to_string(kShortRunsChecked) + ": " + Format("%.1f", shortest) +
           " s of game time\n";
  return out;
}
