// The application services: which links may open, the content folder, quitting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace {

// One address and whether it may be opened. The address is a std::string, so a case can hold a
// line break or be empty.
struct UrlCase {
  std::string url;
  bool openable;
};

class OpenableUrlTest : public ::testing::TestWithParam<UrlCase> {};

// Only asks the question and starts nothing, so the cases need no browser.
TEST_P(OpenableUrlTest, OnlyHttpsAddressesWithAHost) {
  EXPECT_EQ(Application::IsOpenableUrl(GetParam().url), GetParam().openable) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(Urls, OpenableUrlTest,
                         ::testing::Values(UrlCase{"https://example.com", true},
                                           UrlCase{"HTTPS://example.com/app?id=1&x=y#top", true},
                                           UrlCase{"https://play.example.com:8443/store", true},
                                           UrlCase{"http://example.com", false},
                                           UrlCase{"file:///etc/passwd", false},
                                           UrlCase{"javascript:alert(1)", false},
                                           UrlCase{"https://", false},
                                           UrlCase{"https:///path", false},
                                           UrlCase{"https://user@/x", false},
                                           UrlCase{"https://exa mple.com", false},
                                           UrlCase{"https://example.com\n--help", false},
                                           UrlCase{" https://example.com", false},
                                           UrlCase{"-https://example.com", false},
                                           UrlCase{"", false}));

TEST(ApplicationTest, RefusedLinkIsLoggedAndNothingStarts) {
  std::vector<std::string> lines;
  // The sink refers to the local lines, so the old one is put back before the ASSERT below, which
  // could leave the test early.
  Log::Sink previous = Log::SetSink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
  EXPECT_FALSE(Application::OpenURL("http://example.com/$(reboot)"));
  Log::SetSink(previous);
  ASSERT_EQ(lines.size(), 1u);
  // The log line must carry the refused address unchanged, along with the reason.
  EXPECT_NE(lines[0].find("http://example.com/$(reboot)"), std::string::npos);
  EXPECT_NE(lines[0].find("only https"), std::string::npos);
}

TEST(ApplicationTest, ContentPathsAreInsideTheContentFolder) {
  // The folder is shared by the whole process, so it is saved here and put back for the tests that
  // follow. EXPECT is used below because it goes on after a failure, and the restore still runs.
  const std::string before = Application::ContentDirectory();
  Application::SetContentDirectory("/tmp/game-content");
  EXPECT_EQ(Application::ContentPath("sprites/coin.svg"), "/tmp/game-content/sprites/coin.svg");
  Application::SetContentDirectory(before);
}

TEST(ApplicationTest, QuitAsksTheRunningEngineToStop) {
  Engine engine;
  EXPECT_FALSE(engine.QuitRequested());
  // Quit takes no engine as an argument; it has to reach the one that exists, and here that engine
  // has been constructed but not run.
  Application::Quit();
  EXPECT_TRUE(engine.QuitRequested());
}

}  // namespace
