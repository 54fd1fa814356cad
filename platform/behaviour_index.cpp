/*
 * Maintains one list of behaviours per queried type, each with a parallel array of creation
 * indices. Add appends to the matching lists, Remove blanks entries in place, and Compact later
 * closes the gaps, so positions hold still during a walk.
 */
#include "platform/behaviour_index.h"

#include <algorithm>

size_t BehaviourIndex::NextSlot() {
  static size_t next = 0;
  return next++;
}

// Each List is allocated separately, so the pointers in lists_ stay valid when bySlot_ grows.
BehaviourIndex::List& BehaviourIndex::Make(size_t slot, bool (*matches)(Behaviour*)) {
  if (slot >= bySlot_.size()) bySlot_.resize(slot + 1);
  bySlot_[slot] = std::make_unique<List>();
  bySlot_[slot]->matches = matches;
  lists_.push_back(bySlot_[slot].get());
  return *bySlot_[slot];
}

void BehaviourIndex::Add(Behaviour& b, uint64_t creationIndex) {
  for (List* list : lists_)
    if (list->matches(&b)) list->Append(&b, creationIndex);
}

void BehaviourIndex::Remove(Behaviour& b, uint64_t creationIndex) {
  for (List* list : lists_) {
    // Bisection needs ascending indices, which holds because behaviours are added in creation
    // order and Compact preserves it.
    auto it = std::lower_bound(list->indices.begin(), list->indices.end(), creationIndex);
    if (it == list->indices.end() || *it != creationIndex) continue;
    Behaviour*& entry = list->members[static_cast<size_t>(it - list->indices.begin())];
    // An entry already blanked is passed over, so dead counts it once.
    if (entry != &b) continue;
    entry = nullptr;
    ++list->dead;
  }
}

void BehaviourIndex::Compact() {
  for (List* list : lists_) {
    if (list->dead == 0) continue;
    size_t kept = 0;
    for (size_t i = 0; i < list->members.size(); ++i) {
      if (!list->members[i]) continue;
      list->members[kept] = list->members[i];
      list->indices[kept] = list->indices[i];
      ++kept;
    }
    list->members.resize(kept);
    list->indices.resize(kept);
    list->dead = 0;
  }
}

void BehaviourIndex::Clear() {
  for (List* list : lists_) {
    list->members.clear();
    list->indices.clear();
    list->dead = 0;
  }
}
