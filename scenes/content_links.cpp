// The menu's content: the external links of links.json, the menu tutorial's pages of
// tutorial.json, and the menu's icons.
#include "platform/application.h"
#include "scenes/content.h"
#include "scenes/content_reader.h"

namespace {
constexpr size_t kLinkCount = 4;  // the start menu has four link buttons
}  // namespace

// Copies the entries out in file order and throws at the first mistake, so a caller gets a full
// list or none.
std::vector<ExternalLink> ParseLinks(const nlohmann::json& json, const std::string& fileName) {
  const ContentSource source{fileName, ""};
  const JsonObject root = JsonValue(&json, &source, "").Object({"links"});
  const JsonValue list = root.Required("links");
  const std::vector<JsonValue> entries = list.Array();
  // The count is tested before any entry is read, so a file with three links fails at /links and
  // not inside one of its entries.
  if (entries.size() != kLinkCount) list.Fail("an array of exactly four links");
  std::vector<ExternalLink> links;
  for (const JsonValue& entry : entries) {
    const JsonObject o = entry.Object({"label", "url"});
    ExternalLink link;
    link.label = o.Required("label").String();
    // String() accepts "", so emptiness needs a test of its own. Asking for the key again gives a
    // view with the same pointer, such as /links/0/label, for the message.
    if (link.label.empty()) o.Required("label").Fail("a button text");
    const JsonValue url = o.Required("url");
    link.url = url.String();
    // Only https addresses are ever opened; anything else is a mistake in the file.
    if (!Application::IsOpenableUrl(link.url)) url.Fail("an https address with a host and no spaces");
    links.push_back(std::move(link));
  }
  return links;
}

std::vector<MenuPage> ParseMenuPages(const nlohmann::json& json, const std::string& fileName) {
  const ContentSource source{fileName, ""};
  // "play" is not read here, but it has to be listed because Object() refuses a file with a key it
  // does not know.
  const JsonObject root = JsonValue(&json, &source, "").Object({"play", "menu"});
  const JsonValue list = root.Required("menu");
  std::vector<MenuPage> pages;
  for (const JsonValue& entry : list.Array()) {
    const JsonObject o = entry.Object({"title", "text"});
    MenuPage page;
    page.title = o.Required("title").String();
    page.text = o.Required("text").String();
    if (page.title.empty()) o.Required("title").Fail("a page title");
    if (page.text.empty()) o.Required("text").Fail("a page text");
    pages.push_back(std::move(page));
  }
  // An empty array passes through the loop without an error, so it is caught here.
  if (pages.empty()) list.Fail("at least one page");
  return pages;
}

GameContent::MenuSprites LoadMenuSprites(const std::string& contentDir) {
  // Rethrows a load failure as a ContentError that starts with the path relative to the content
  // folder, as messages about content files do.
  const auto load = [&](const char* relative) {
    try {
      return Sprites::Load(contentDir + "/" + relative);
    } catch (const std::exception& error) {
      throw ContentError(std::string(relative) + ": " + error.what());
    }
  };
  GameContent::MenuSprites menu;
  menu.arrowLeft = load("sprites/ui/arrow_left.svg");
  menu.arrowRight = load("sprites/ui/arrow_right.svg");
  menu.close = load("sprites/ui/close.svg");
  menu.pinwheel = load("sprites/ui/pinwheel.svg");
  return menu;
}
