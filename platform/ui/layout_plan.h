#pragma once
// The shape of one canvas's tree as the layout walks it: every shown, living object under
// the canvas in walk order (tree and sibling order, parents first), each with what the
// layout uses of its behaviours. Finding those (which objects are shown, which behaviour
// is a rect, a graphic, a group alpha, a clipper or a layout controller, which are
// enabled) is most of a walk's work and changes only when the tree's shape does, so the
// canvas keeps its plan until the version of the tree it stands in moves on
// (Object::TreeVersion); then the next layout makes it again. Values (rects' fields, scales,
// alphas, colours) are never kept here: every layout reads them afresh.

#include <cstdint>
#include <vector>

class GroupAlpha;
class Graphic;
class Object;
class RectTransform;
class UiLayoutController;

struct UiLayoutPlan {
  static constexpr uint32_t kCanvas = UINT32_MAX;  // the parent of the canvas's children

  struct Node {
    Object* object = nullptr;
    RectTransform* rect = nullptr;  // its first RectTransform, or none
    GroupAlpha* group = nullptr;    // its last enabled group alpha, or none
    uint32_t parent = kCanvas;      // the node of its parent object
    uint32_t end = 0;               // one past the last node of its subtree
    uint32_t graphicsBegin = 0, graphicsEnd = 0;        // its enabled graphics, in behaviour order
    uint32_t controllersBegin = 0, controllersEnd = 0;  // its enabled layout controllers
    bool clips = false;             // a clipper on it (enabled or not) clips its children
  };

  std::vector<Node> nodes;
  std::vector<Graphic*> graphics;
  std::vector<UiLayoutController*> controllers;
  uint64_t version = 0;  // the canvas's tree version it was made for; 0: none yet
};
