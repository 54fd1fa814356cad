// The layout keeps what it found in a canvas's tree until the tree's shape changes. After
// any change, a canvas laid out before must draw and hit-test exactly as one that meets
// the changed tree for the first time; a change elsewhere (another root's tree, a value)
// must still show.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/object.h"
#include "platform/render/draw_list.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/group_alpha.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_layout.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;

struct Field {
  Object* canvas = nullptr;
  std::vector<Object*> boxes;  // three boxes side by side, the middle one with a child
  Object* other = nullptr;     // a root beside the canvas
};

Object& Box(Scene& scene, Object* parent, const std::string& name, Vec2 at, Color color) {
  Object& o = scene.CreateObject(name, parent);
  o.AddBehaviour<RectTransform>()->SetAnchorPoint({0.5f, 0.5f}, {240, 240}, at);
  o.AddBehaviour<UiImage>()->color = color;
  return o;
}

Field Build(Scene& scene) {
  Field f;
  f.canvas = &scene.CreateObject("Canvas");
  f.canvas->AddBehaviour<Canvas>();
  f.boxes.push_back(&Box(scene, f.canvas, "a", {-300, 0}, {1, 0, 0, 1}));
  f.boxes.push_back(&Box(scene, f.canvas, "b", {0, 0}, {0, 1, 0, 1}));
  f.boxes.push_back(&Box(scene, f.canvas, "c", {300, 0}, {0, 0, 1, 1}));
  Box(scene, f.boxes[1], "b child", {0, 200}, {1, 1, 0, 1});
  f.other = &scene.CreateObject("Other");
  return f;
}

// What a layout shows: the draw list's commands and the object hit at a few points.
std::string Shown(Scene& scene) {
  DrawList list;
  list.Clear(kWidth, kHeight);
  UiLayout::Draw(scene, list);
  std::string out;
  for (const DrawCommand& c : list.commands) {
    if (c.kind == DrawCommand::Kind::Quad)
      out += "quad " + std::to_string(c.quad.corners[0].x) + "," + std::to_string(c.quad.corners[0].y) + " " +
             std::to_string(c.quad.color.r) + std::to_string(c.quad.color.g) + std::to_string(c.quad.color.b) +
             std::to_string(c.quad.color.a) + "\n";
    else
      out += c.kind == DrawCommand::Kind::PushClip ? "push\n" : "pop\n";
  }
  for (float x : {-300.0f, 0.0f, 300.0f})
    for (float y : {0.0f, 200.0f}) {
      const float scale = static_cast<float>(kHeight) / 1920;
      Object* hit = UiLayout::HitTest(scene, {kWidth / 2.0f + x * scale, kHeight / 2.0f + y * scale});
      out += "hit " + (hit ? hit->name : std::string("-")) + "\n";
    }
  return out;
}

struct ChangeCase {
  const char* name;
  std::function<void(Scene&, Field&)> change;
};

TEST(LayoutPlanTest, ACanvasLaidOutBeforeAChangeShowsWhatAFreshOneShows) {
  Screen::SetSize(kWidth, kHeight);
  const ChangeCase cases[] = {
      {"a box created", [](Scene& s, Field& f) { Box(s, f.canvas, "new", {0, -300}, {1, 1, 1, 1}); }},
      {"a box marked for destruction", [](Scene& s, Field& f) { s.Destroy(*f.boxes[0]); }},
      {"a box hidden", [](Scene&, Field& f) { f.boxes[2]->SetActive(false); }},
      {"a parent hidden", [](Scene&, Field& f) { f.boxes[1]->SetActive(false); }},
      {"a box moved first", [](Scene&, Field& f) { f.boxes[2]->SetAsFirstSibling(); }},
      {"a box moved last", [](Scene&, Field& f) { f.boxes[0]->SetAsLastSibling(); }},
      {"a box moved under another", [](Scene&, Field& f) { f.boxes[0]->SetParent(f.boxes[2]); }},
      {"a box moved out of the canvas", [](Scene&, Field& f) { f.boxes[0]->SetParent(f.other); }},
      {"a box moved in from another root",
       [](Scene& s, Field& f) { Box(s, f.other, "incoming", {0, -300}, {1, 0, 1, 1}).SetParent(f.canvas); }},
      {"an image disabled", [](Scene&, Field& f) { f.boxes[1]->GetBehaviour<UiImage>()->SetEnabled(false); }},
      {"an image added", [](Scene&, Field& f) { f.boxes[1]->GetChild(0)->AddBehaviour<UiImage>()->color = {0, 0, 0, 1}; }},
      {"an image destroyed", [](Scene& s, Field& f) { s.Destroy(*f.boxes[2]->GetBehaviour<UiImage>()); }},
      {"a group alpha added", [](Scene&, Field& f) { f.boxes[1]->AddBehaviour<GroupAlpha>()->alpha = 0.5f; }},
      {"a clip added", [](Scene&, Field& f) { f.boxes[1]->AddBehaviour<RectMask>(); }},
      {"a value changed", [](Scene&, Field& f) { f.boxes[0]->GetBehaviour<RectTransform>()->anchoredPosition = {-300, -400}; }},
      {"a raycast target turned off", [](Scene&, Field& f) { f.boxes[2]->GetBehaviour<UiImage>()->raycastTarget = false; }},
      {"a change in another root's tree", [](Scene& s, Field& f) { s.CreateObject("elsewhere", f.other); }},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string fresh, kept;
    for (bool laidOutBefore : {false, true}) {
      Engine engine;
      Field field;
      engine.AddScene(0, "t", [&field](Scene& scene) { field = Build(scene); });
      engine.LoadScene(0);
      Scene& scene = engine.scene();
      if (laidOutBefore) Shown(scene);
      c.change(scene, field);
      (laidOutBefore ? kept : fresh) = Shown(scene);
      // And again after the frame has ended (destruction done, the plan made anew or kept).
      engine.RunFrame(0.1f);
      (laidOutBefore ? kept : fresh) += "--\n" + Shown(scene);
    }
    EXPECT_EQ(kept, fresh);
  }
}

}  // namespace
