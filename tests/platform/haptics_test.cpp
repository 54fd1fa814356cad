// The haptics service: pulses reach the installed output clamped, empty pulses are
// dropped, no output is silent, and the record of recent pulses stays bounded.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/haptics.h"

namespace {

// Stands in for a device and notes down each rumble. It writes into a vector it does not own,
// which must outlive its time as the installed output.
class Recorder : public HapticOutput {
 public:
  explicit Recorder(std::vector<HapticPulse>* felt) : felt_(felt) {}
  void Rumble(float strength, uint32_t milliseconds) override { felt_->push_back({strength, milliseconds}); }

 private:
  std::vector<HapticPulse>* felt_;
};

class HapticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Haptics::UseOutput(std::make_unique<Recorder>(&felt));
    Haptics::ClearRecentPulses();
  }
  void TearDown() override {
    // The output and the record are shared by the whole process. Dropping the Recorder here keeps
    // it from pointing at felt once the fixture is gone.
    Haptics::UseOutput(nullptr);
    Haptics::ClearRecentPulses();
  }
  std::vector<HapticPulse> felt;
};

TEST_F(HapticsTest, PulsesReachTheOutputClampedAndEmptyOnesAreDropped) {
  struct Case {
    float strength;
    uint32_t ms;
    bool felt;
    float feltStrength;
  };
  // Strength 3 is felt as 1, while strength 0, strength -1 and a length of 0 ms never reach the
  // output.
  for (Case c : {Case{0.6f, 30, true, 0.6f}, Case{3, 10, true, 1}, Case{0, 30, false, 0}, Case{-1, 30, false, 0},
                 Case{0.5f, 0, false, 0}}) {
    SCOPED_TRACE(c.strength);
    felt.clear();
    Haptics::Pulse(c.strength, c.ms);
    // Must stop the test on a mismatch, since felt[0] is read next.
    ASSERT_EQ(felt.size(), c.felt ? 1u : 0u);
    if (c.felt) {
      EXPECT_FLOAT_EQ(felt[0].strength, c.feltStrength);
      EXPECT_EQ(felt[0].milliseconds, c.ms);
    }
  }
}

TEST_F(HapticsTest, WithoutAnOutputPulsesAreSilentButStillRecorded) {
  Haptics::UseOutput(nullptr);
  Haptics::Pulse(0.3f, 12);
  EXPECT_TRUE(felt.empty());
  ASSERT_EQ(Haptics::RecentPulses().size(), 1u);
  EXPECT_EQ(Haptics::RecentPulses()[0].milliseconds, 12u);
}

TEST_F(HapticsTest, TheRecordKeepsOnlyTheLatestPulses) {
  // The length doubles as a serial number. Five pulses too many push out numbers 1 to 5, so the
  // oldest one left is 6.
  for (uint32_t i = 1; i <= Haptics::kMaxRecentPulses + 5; ++i) Haptics::Pulse(0.5f, i);
  const std::vector<HapticPulse> recent = Haptics::RecentPulses();
  ASSERT_EQ(recent.size(), Haptics::kMaxRecentPulses);
  EXPECT_EQ(recent.front().milliseconds, 6u);
  EXPECT_EQ(recent.back().milliseconds, Haptics::kMaxRecentPulses + 5);
}

}  // namespace
