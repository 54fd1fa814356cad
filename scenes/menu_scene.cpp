#include "scenes/menu_scene.h"

#include <string>
#include <vector>

#include "gameplay/game.h"
#include "menu/menu_tutorial.h"
#include "menu/slide_menu.h"
#include "menu/start_ui.h"
#include "menu/theme_ui.h"
#include "menu/upgrade_ui.h"
#include "menu/view_tabs.h"
#include "util/toggle_button.h"
#include "platform/application.h"
#include "platform/button.h"
#include "platform/camera.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/sprite_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_image.h"
#include "play_ui/scene_animation.h"
#include "play_ui/tutorial.h"
#include "scenes/content.h"
#include "scenes/scenes.h"
#include "scenes/theme_panel.h"
#include "scenes/ui_builder.h"
#include "scenes/ui_style.h"
#include "scenes/upgrade_panel.h"
#include "util/rotate.h"
#include "util/safe_area.h"
#include "util/save_notice.h"
#include "util/back_press.h"
#include "util/sound.h"

namespace {
using namespace ui_style;

constexpr float kBarHeight = 248;  // the bottom bar with the three view buttons
// The settings box at the foot of the right panel, under the theme shop, which takes the
// rest of the panel's height.
constexpr float kSettingsHeight = 32 + 112 + 3 * (32 + 136) + 32 + 24;  // 704: the box below, and its foot

// A pop-up box in the middle of the screen, hidden and at scale 0 as built; StartUI's
// ShowMenu grows it in.
RectTransform* PopUp(UiBuilder& b, const std::string& name, Vec2 size, const std::string& title,
                     const std::string& text) {
  RectTransform* box = b.At(nullptr, name, {0.5f, 0.5f}, size);
  b.PanelImage(box, kPanel);
  b.Text(b.At(&box->object(), "Title", {0.5f, 1}, {size.x - 96, 128}, {0, -96}), title, kTitleSize, kGold);
  RectTransform* body = b.Rect(&box->object(), "Text");
  body->Stretch(72, 408, 72, 232);  // clear of the answers by 48 units
  Label* label = b.Text(body, text, kSmallSize, kInk, FontWeight::Medium);
  label->wrap = true;
  box->object().SetLocalScale(Vec3::Zero());
  box->object().SetActive(false);
  return box;
}

// A pop-up that asks something: its box and its two answers, the second of which closes it.
struct Answer {
  const char* name;
  const char* text;
  Color color;
};
struct Question {
  Object* box;
  Button* yes;
  Button* no;
};
Question Ask(UiBuilder& b, StartUI& ui, const std::string& name, const std::string& title, const std::string& text,
             Answer yes, Answer no) {
  Object* box = &PopUp(b, name, {880, 880}, title, text)->object();
  Question q{box, b.PillButton(box, yes.name, {0.5f, 0}, {600, kTouchHeight}, {0, 224}, yes.text, yes.color),
             b.PillButton(box, no.name, {0.5f, 0}, {600, kTouchHeight}, {0, 56}, no.text, no.color)};
  StartUI* start = &ui;
  q.no->onClick.AddListener([start, box] { start->HideMenu(box); });
  return q;
}

void AddSound(Scene& scene, const GameContent& content) {
  Object& sound = scene.CreateObject("Sound");
  sound.SetActive(false);  // filled before it wakes, so its sources are made from the list
  auto* registry = sound.AddBehaviour<Sound>();
  for (const auto& [name, clip] : content.sounds) registry->sounds.push_back({name, clip, nullptr});
  sound.SetActive(true);
}

// The spinning pinwheel behind the title, in the world under the canvas.
Object& AddDecoration(Scene& scene, const GameContent& content) {
  Object& wheel = scene.CreateObject("Pinwheel");
  auto* renderer = wheel.AddBehaviour<SpriteRenderer>();
  renderer->sprite = content.menu.pinwheel;
  renderer->color = {1, 1, 1, 0.35f};
  wheel.SetLocalPosition({0, 3.1f, 0});
  const Vec2 size = content.menu.pinwheel ? content.menu.pinwheel->SizeUnits() : Vec2{1, 1};
  const float scale = size.x > 0 ? 4.4f / size.x : 1;
  wheel.SetLocalScale({scale, scale, 1});
  wheel.AddBehaviour<Rotate>()->speed = {0, 0, -12};  // a slow turn, one round in half a minute
  return wheel;
}

// The card a new player finds under the start control: what a run asks of them.
void BuildHowToPlay(UiBuilder& b, Object& view) {
  // Between the start control (its foot 152 units below the middle) and the links, which
  // a new player finds 320 units above the foot of a 1920-unit screen.
  RectTransform* card = b.At(&view, "HowToPlay", {0.5f, 0.5f}, {880, 384}, {0, -392});
  b.PanelImage(card, kPanel)->raycastTarget = false;
  b.Text(b.At(&card->object(), "Title", {0.5f, 1}, {800, 72}, {0, -40}), "HOW TO PLAY", kSmallSize, kGold);
  const char* lines[] = {"Hold a bubble: it grows until it pops.", "Pop the wave's quota before its time runs out.",
                         "Pops pay cash for upgrades and themes."};
  float top = 128;
  for (const char* line : lines) {
    b.Text(b.At(&card->object(), "Line", {0.5f, 1}, {800, 64}, {0, -top}), line, kTinySize, kInk, FontWeight::Medium);
    top += 72;
  }
}

struct HomeView {
  Button* start = nullptr;
  Object* chill = nullptr;
};

HomeView BuildHome(UiBuilder& b, StartUI& ui, const GameContent& content) {
  HomeView home;
  RectTransform* view = b.Column(nullptr, "Home");
  Object* v = &view->object();
  // The title: the logo word over a violet shadow, the pinwheel turning behind it.
  b.Text(b.At(v, "TitleShadow", {0.5f, 1}, {960, 256}, {8, -288}), "Popwave", kLogoSize, kViolet);
  b.Text(b.At(v, "Title", {0.5f, 1}, {960, 256}, {0, -280}), "Popwave", kLogoSize, kInk);
  b.Text(b.At(v, "Tagline", {0.5f, 1}, {960, 72}, {0, -528}), "hold, grow, pop", kSmallSize, kMint, FontWeight::Medium);
  ui.bestWaveText = b.Text(b.At(v, "BestWave", {0.5f, 0.5f}, {800, 88}, {0, 288}), "", kTextSize, kInk);
  RectTransform* cash = b.At(v, "CashPill", {0.5f, 0.5f}, {520, 120}, {0, 160});
  b.Pill(cash, kPanel)->raycastTarget = false;
  ui.cashText = b.Text(b.Fill(&cash->object(), "Cash"), "", kTextSize, kGold);
  home.start = b.PillButton(v, "StartButton", {0.5f, 0.5f}, {640, 176}, {0, -64}, "START", kMint, kTitleSize);
  Label* chillLabel = nullptr;
  Button* chill = b.PillButton(v, "ChillModeButton", {0.5f, 0.5f}, {640, kTouchHeight}, {0, -272}, "", kSky,
                               kSmallSize, &chillLabel);
  ui.chillModeText = chillLabel;
  ui.chillModePill = chill->object().GetBehaviour<UiImage>();
  ui.chillOnPill = kMint;
  ui.chillOffPill = kOffPill;
  ui.chillOnInk = kButtonInk;
  ui.chillOffInk = kSoftInk;
  StartUI* start = &ui;
  chill->onClick.AddListener([start] { start->SetChillMode(!Game::chillMode); });
  home.chill = &chill->object();

  // A new player, who sees neither the bar nor the chill switch, gets the game in three
  // lines under the start control instead of an empty lower third; the links and the
  // version move down to where the bar would be.
  const bool newPlayer = !Tutorial::TutorialWatched();
  const float linksBase = newPlayer ? 24 : kBarHeight;
  if (newPlayer) BuildHowToPlay(b, *v);

  // The four external links, then the version line, above the bottom bar.
  const float spacing = 240;
  for (size_t i = 0; i < content.links.size(); ++i) {
    const float x = (static_cast<float>(i) - (static_cast<float>(content.links.size()) - 1) / 2) * spacing;
    Button* link = b.PillButton(v, "LinkButton" + std::to_string(i), {0.5f, 0}, {216, kTouchHeight}, {x, linksBase + 160},
                                content.links[i].label, kSoftInk, kTinySize);
    const int index = static_cast<int>(i);
    link->onClick.AddListener([start, index] { start->OpenLink(index); });
  }
  ui.versionText = b.Text(b.At(v, "Version", {0.5f, 0}, {800, 64}, {0, linksBase + 88}), "", kTinySize, kSoftInk,
                          FontWeight::Medium);
  return home;
}

// A side panel over the home view: its sheet covers the whole screen (the bar draws over
// its foot) and the slide menu moves it sideways by its own width. Its "Body", the safe
// area above the bottom bar, holds a phone-shaped column for the panel's content.
struct Side {
  RectTransform* panel;
  RectTransform* safe;  // fitted to the safe area by the menu's SafeArea
  Object* column;
};
Side SidePanel(UiBuilder& b, const std::string& name) {
  RectTransform* panel = b.Fill(nullptr, name);
  b.Image(panel, kSheet);
  RectTransform* safe = b.Fill(&panel->object(), "SafeArea");
  RectTransform* body = b.Rect(&safe->object(), "Body");
  body->Stretch(0, kBarHeight, 0, 0);
  Object* column = &b.Column(&body->object())->object();
  panel->object().SetActive(false);  // the slide menu shows it when it slides in
  return {panel, safe, column};
}

// The settings box: the title, the sound and vibration switches side by side, then the
// tutorial and the erase control, on one rhythm of 32 units between rows and at the box's
// edges.
constexpr float kSettingsEdge = 32;
constexpr float kSettingsGap = 32;
constexpr float kSettingsTitle = 112;
void BuildSettings(UiBuilder& b, Object& parent, StartUI& ui, Object& confirm, UpgradeUI& upgrades) {
  RectTransform* box = b.At(&parent, "Settings", {0.5f, 0}, {Canvas::kColumnWidth, kSettingsHeight});
  RectTransform* inner = b.Rect(&box->object(), "Box");
  inner->Stretch(48, 24, 48, 0);
  b.PanelImage(inner, kPanel);
  Object* in = &inner->object();
  float top = kSettingsEdge;
  b.Text(b.At(in, "Title", {0.5f, 1}, {800, kSettingsTitle}, {0, -top}), "SETTINGS", kTitleSize, kInk);
  top += kSettingsTitle + kSettingsGap;
  StartUI* start = &ui;
  constexpr float kHalf = 420, kHalfOffset = kHalf / 2 + kSettingsGap / 2;
  ToggleButton* sound = b.SoundToggle(in, {kHalf, kTouchHeight}, {-kHalfOffset, -top}, kSmallSize);
  sound->onToggle.AddListener([start] { start->ToggleSound(); });
  // Haptic pulses play only while "vibration" reads 1 (a missing key reads 1); the switch
  // only keeps the saved flag, so it has no action of its own.
  b.SavedToggle(in, "VibrationToggle", "vibration", "VIBRATION: ON", "VIBRATION: OFF", {kHalf, kTouchHeight},
                {kHalfOffset, -top}, kSmallSize);
  top += kTouchHeight + kSettingsGap;
  Button* replay =
      b.PillButton(in, "ReplayTutorialButton", {0.5f, 1}, {872, kTouchHeight}, {0, -top}, "REPLAY TUTORIAL", kMint);
  UpgradeUI* shop = &upgrades;
  replay->onClick.AddListener([start, shop] {
    start->DoTutorial();
    shop->SetPowerupValues();
    if (start->sceneAnim) start->sceneAnim->LoadScene(kPlaySceneIndex);
  });
  top += kTouchHeight + kSettingsGap;
  Button* erase =
      b.PillButton(in, "EraseButton", {0.5f, 1}, {872, kTouchHeight}, {0, -top}, "ERASE PROGRESS", kCoral);
  Object* c = &confirm;
  erase->onClick.AddListener([start, c] { start->ShowMenu(c); });
}

struct Bar {
  Object* object = nullptr;
  Button *left = nullptr, *home = nullptr, *right = nullptr;
  RectTransform* indicator = nullptr;
};

// The bottom bar: its ground reaches the screen's sides and foot (under a home bar), its
// buttons and indicator sit in the phone column at the foot of the safe area. Its object is
// a safe-area layer that the caller fits.
Bar BuildBar(UiBuilder& b) {
  Bar bar;
  RectTransform* layer = b.Fill(nullptr, "NavBar");
  bar.object = &layer->object();
  RectTransform* strip = b.Span(bar.object, "Strip", {0, 0}, {1, 0});
  strip->pivot = {0.5f, 0};
  strip->sizeDelta = {0, kBarHeight};
  b.Bleed(&strip->object(), "Ground", kPanel, true, true, true, false);
  Object* column = &b.Column(&strip->object())->object();
  bar.left = b.PillButton(column, "UpgradesButton", {0.5f, 0.5f}, {296, kTouchHeight}, {-360, -8}, "UPGRADES", kGold,
                          kTinySize);
  bar.home = b.PillButton(column, "HomeButton", {0.5f, 0.5f}, {296, kTouchHeight}, {0, -8}, "HOME", kInk, kTinySize);
  bar.right = b.PillButton(column, "ThemesButton", {0.5f, 0.5f}, {296, kTouchHeight}, {360, -8}, "THEMES", kViolet,
                           kTinySize);
  // The indicator: a rounded bar (a flat body between two round caps) sliding in a track
  // across the column's top edge.
  constexpr float kIndicatorHeight = 16;
  RectTransform* track = b.Span(column, "IndicatorTrack", {0, 1}, {1, 1});
  track->sizeDelta = {0, kIndicatorHeight};
  track->pivot = {0.5f, 1};
  track->anchoredPosition = {0, -16};
  b.Image(track, kTrack)->raycastTarget = false;
  bar.indicator = b.Span(&track->object(), "Indicator", {0.333333f, 0}, {0.666666f, 1});
  bar.indicator->sizeDelta = {-48, 0};
  RectTransform* body = b.Rect(&bar.indicator->object(), "Body");
  body->Stretch(kIndicatorHeight / 2, 0, kIndicatorHeight / 2, 0);
  b.Image(body, kGold)->raycastTarget = false;
  for (const float side : {0.0f, 1.0f}) {
    RectTransform* cap = b.At(&bar.indicator->object(), side == 0 ? "CapLeft" : "CapRight", {side, 0.5f},
                              {kIndicatorHeight, kIndicatorHeight});
    b.Image(cap, kGold, b.sprites().disc)->raycastTarget = false;
  }
  return bar;
}

// The menu tutorial's layer and pages; nextOut receives its control.
// safeOut receives the layer's part that the caller fits to the safe area.
MenuTutorial* BuildMenuTutorial(UiBuilder& b, const GameContent& content, Button** nextOut, RectTransform** safeOut) {
  RectTransform* layer = b.Fill(nullptr, "MenuTutorial");
  b.Image(layer, {0, 0, 0, 0.45f});
  layer->object().SetActive(false);  // hidden as built; the start menu shows it
  RectTransform* safe = b.Fill(&layer->object(), "SafeArea");
  *safeOut = safe;
  // Each page is a whole card that grows in when shown; the shared control sits over them.
  RectTransform* box = b.At(&safe->object(), "Box", {0.5f, 0.5f}, {880, 800});
  std::vector<Object*> pages;
  for (size_t i = 0; i < content.menuPages.size(); ++i) {
    RectTransform* page = b.Fill(&box->object(), "Page" + std::to_string(i));
    b.PanelImage(page, kPanel);
    b.Text(b.At(&page->object(), "Title", {0.5f, 1}, {760, 120}, {0, -96}), content.menuPages[i].title, kTitleSize, kGold);
    RectTransform* text = b.Rect(&page->object(), "Text");
    text->Stretch(64, 280, 64, 176);
    b.Text(text, content.menuPages[i].text, kSmallSize, kInk, FontWeight::Medium)->wrap = true;
    b.Text(b.At(&page->object(), "Count", {0.5f, 0}, {400, 56}, {0, 216}),
           std::to_string(i + 1) + " / " + std::to_string(content.menuPages.size()), kTinySize, kSoftInk,
           FontWeight::Medium);
    page->object().SetActive(false);
    pages.push_back(&page->object());
  }
  Button* next = b.PillButton(&box->object(), "MenuTutorialNext", {0.5f, 0}, {440, kTouchHeight}, {0, 56}, "NEXT", kMint);
  auto* tutorial = layer->object().AddBehaviour<MenuTutorial>();
  tutorial->menus = std::move(pages);
  next->onClick.AddListener([tutorial] { tutorial->Next(); });
  *nextOut = next;
  return tutorial;
}

}  // namespace

void BuildMenuScene(Scene& scene, const GameContent& content) {
  Object& cameraObject = scene.CreateObject("Main Camera");
  auto* camera = cameraObject.AddBehaviour<Camera>();
  camera->orthographicSize = 5;
  camera->backgroundColor = {0.05f, 0.06f, 0.12f, 1};
  AddSound(scene, content);
  AddDecoration(scene, content);

  Object& root = scene.CreateObject("Menu");
  root.SetActive(false);  // wired before the start menu wakes and makes its decisions
  root.AddBehaviour<Canvas>();
  // Everything the player reads or presses stays inside the safe area, in a column of phone
  // proportions; the sheets, the bar's ground, the overlay and the cover reach the screen's
  // edges. Each layer that holds controls is fitted to the safe area by one SafeArea.
  UiBuilder screen(scene, root, content.hud);
  RectTransform* safe = screen.Fill(nullptr, "SafeArea");
  auto* safeArea = root.AddBehaviour<SafeArea>();
  UiBuilder b(scene, safe->object(), content.hud, screen.icons());
  auto* ui = root.AddBehaviour<StartUI>();
  for (const ExternalLink& link : content.links) ui->links.push_back(link.url);
  ui->neutralUpgradeValues = UpgradeUI::NeutralValues(content.upgrades);

  HomeView home = BuildHome(b, *ui, content);
  const Side left = SidePanel(screen, "LeftPanel");
  const Side right = SidePanel(screen, "RightPanel");
  UpgradeUI& upgrades = BuildUpgradePanel(screen.Fill(left.column, "UpgradeShop")->object(), content);
  RectTransform* themeShop = screen.Rect(right.column, "ThemeShop");
  themeShop->Stretch(0, kSettingsHeight, 0, 0);
  BuildThemePanel(themeShop->object(), content);
  Bar bar = BuildBar(screen);
  auto* slide = bar.object->AddBehaviour<SlideMenu>();
  slide->left = left.panel;
  slide->right = right.panel;
  slide->bar = bar.indicator;
  slide->leftBtn = bar.left;
  slide->rightBtn = bar.right;
  slide->homeBtn = bar.home;
  auto* tabs = bar.object->AddBehaviour<ViewTabs>();
  tabs->slide = slide;
  const std::pair<Button*, Color> tabButtons[] = {{bar.left, kGold}, {bar.home, kInk}, {bar.right, kViolet}};
  for (size_t i = 0; i < 3; ++i) {
    Object& o = tabButtons[i].first->object();
    tabs->tabs[i] = {o.GetBehaviour<UiImage>(), o.GetChild(0)->GetBehaviour<Label>(), tabButtons[i].second};
  }
  tabs->currentInk = kButtonInk;
  tabs->otherPill = kOffPill;

  // Says so while progress cannot be saved (a read-only or full disk); never takes a touch.
  RectTransform* noticeArea = screen.Fill(nullptr, "NoticeArea");
  Object& notice = scene.CreateObject("SaveNotice", &noticeArea->object());
  notice.AddBehaviour<SaveNotice>()->backing = content.hud.pill;

  // The pop-ups over the overlay that keeps touches from everything under them.
  RectTransform* overlay = screen.Overlay("NoTouchOverlay");
  overlay->object().SetActive(false);
  ui->noTouchOverlay = &overlay->object();
  RectTransform* popUpArea = screen.Fill(nullptr, "PopUpArea");
  UiBuilder popUps(scene, popUpArea->object(), content.hud, screen.icons());
  const Question erase = Ask(popUps, *ui, "ConfirmErase", "ERASE ALL?",
                             "Cash, upgrades, themes and both tutorials go back to the start. This cannot be undone.",
                             {"EraseConfirmButton", "ERASE", kCoral}, {"EraseCancelButton", "KEEP", kMint});
  erase.yes->onClick.AddListener([ui] { ui->EraseAllProgress(); });
  BuildSettings(screen, *right.column, *ui, *erase.box, upgrades);

  const Question ad = Ask(popUps, *ui, "Ad", "CHILL MODE",
                          "No timer and no quota: pop bubbles for as long as you like. Try a relaxed run!",
                          {"AdTryButton", "TRY IT", kMint}, {"AdCloseButton", "LATER", kSky});
  Object* a = ad.box;
  ad.yes->onClick.AddListener([ui, a] {
    ui->SetChillMode(true);
    ui->HideMenu(a);
  });
  ui->ad = a;

  const Question quit = Ask(popUps, *ui, "QuitQuestion", "QUIT?",
                            "Leave Popwave for now? Everything you earned is saved.",
                            {"QuitConfirmButton", "QUIT", kCoral}, {"QuitCancelButton", "KEEP PLAYING", kMint});
  quit.yes->onClick.AddListener([] { Application::Quit(); });
  ui->quitQuestion = quit.box;

  Button* menuTutorialNext = nullptr;
  RectTransform* menuTutorialSafe = nullptr;
  ui->menuTut = BuildMenuTutorial(screen, content, &menuTutorialNext, &menuTutorialSafe);
  ui->menuTut->startUI = ui;
  // A swipe on a pop-up or on the menu tutorial's pages leaves the panels behind them alone.
  slide->blockers = {&overlay->object(), &ui->menuTut->object()};

  // A new player sees only the start control until the first run has shown how to play.
  ui->disabledObjectsBeforeTutorial = {bar.object, home.chill};
  ui->chillModeSwitch = home.chill;

  safeArea->panels = {safe, left.safe, right.safe, bar.object->GetBehaviour<RectTransform>(), noticeArea, popUpArea,
                      menuTutorialSafe};

  // The cover, last so it draws over everything.
  ui->sceneAnim = screen.SceneCover();
  // The start control hands the bought upgrades to the run, then leaves through the cover.
  UpgradeUI* shop = &upgrades;
  home.start->onClick.AddListener([ui, shop] {
    shop->SetPowerupValues();
    ui->sceneAnim->LoadScene(kPlaySceneIndex);
  });

  // The device's back press: the control that closes what is open (the menu tutorial's
  // page, a pop-up), else back home from a side panel, else the question whether to quit;
  // nothing while the cover moves.
  auto* back = root.AddBehaviour<BackPress>();
  back->controls = {menuTutorialNext, quit.no, erase.no, ad.no};
  Button* homeButton = bar.home;
  back->fallback = [ui, slide, homeButton] {
    if (ui->sceneAnim->Running()) return;
    if (slide->menu() != 0)
      homeButton->Click();
    else
      ui->AskToQuit();
  };

  root.SetActive(true);
}
