// The UI explorer over the real scenes, for a fixed set of seeds (one test each, so ctest
// runs them side by side). By hand, any seeds and length:
//
//   POPWAVE_EXPLORE_SEEDS=7,40-45 POPWAVE_EXPLORE_ACTIONS=20000 build/popwave_tests --gtest_filter='*UiExplorer*'
//
// A by-hand run also prints what each seed did (clicks per control, runs lost, purchases).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/explore/ui_explorer.h"

namespace {

// The seeds CI runs and the actions each: about ten seconds a seed under the sanitizers.
constexpr int kDefaultSeeds = 6;
constexpr int kDefaultActions = 1500;

// "7,40-45": single seeds and inclusive ranges.
std::vector<uint32_t> ParseSeeds(const std::string& text) {
  std::vector<uint32_t> seeds;
  size_t start = 0;
  while (start < text.size()) {
    const size_t comma = text.find(',', start);
    const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t dash = part.find('-');
    const uint32_t first = static_cast<uint32_t>(std::stoul(part.substr(0, dash)));
    const uint32_t last = dash == std::string::npos ? first : static_cast<uint32_t>(std::stoul(part.substr(dash + 1)));
    for (uint32_t s = first; s <= last; ++s) seeds.push_back(s);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return seeds;
}

bool ByHand() { return std::getenv("POPWAVE_EXPLORE_SEEDS") || std::getenv("POPWAVE_EXPLORE_ACTIONS"); }

std::vector<uint32_t> Seeds() {
  if (const char* text = std::getenv("POPWAVE_EXPLORE_SEEDS")) return ParseSeeds(text);
  std::vector<uint32_t> seeds;
  for (uint32_t s = 1; s <= kDefaultSeeds; ++s) seeds.push_back(s);
  return seeds;
}

int Actions() {
  const char* text = std::getenv("POPWAVE_EXPLORE_ACTIONS");
  return text ? std::atoi(text) : kDefaultActions;
}

class UiExplorer : public ::testing::TestWithParam<uint32_t> {};

TEST_P(UiExplorer, EveryInvariantHoldsAfterEveryAction) {
  explore::Explorer explorer(GetParam());
  const std::string failure = explorer.Run(Actions());
  if (ByHand()) std::printf("%s\n", explorer.Summary().c_str());
  EXPECT_TRUE(failure.empty()) << failure;
}

INSTANTIATE_TEST_SUITE_P(Seeds, UiExplorer, ::testing::ValuesIn(Seeds()),
                         [](const ::testing::TestParamInfo<uint32_t>& seed) { return "seed" + std::to_string(seed.param); });

}  // namespace
