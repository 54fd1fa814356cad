#pragma once
// BehaviourIndex: a scene's behaviours by the types its queries ask for, so that "every
// behaviour of a kind in the scene" walks only the behaviours of that kind. The first query
// for a type makes its list from the scene's behaviours; from then on every behaviour
// created joins each list whose type it is, and one that goes leaves a null entry until
// the end of the frame. Lists keep creation order. The scene owns its index; the lists
// hold no ownership.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/behaviour_cast.h"

class BehaviourIndex {
 public:
  // The behaviours of type T, in creation order, with null entries for those gone since
  // the last Compact. all is the scene's behaviours in creation order (entries with a
  // `behaviour`, null once gone, and a `creationIndex`), read only to make the list.
  template <class T, class All>
  const std::vector<Behaviour*>& Of(const All& all) {
    const size_t slot = SlotOf<T>();
    if (slot < bySlot_.size() && bySlot_[slot]) return bySlot_[slot]->members;
    List& list = Make(slot, &Matches<T>);
    for (const auto& entry : all)
      if (entry.behaviour && Matches<T>(entry.behaviour)) list.Append(entry.behaviour, entry.creationIndex);
    return list.members;
  }

  // A behaviour was created (after every one already in the index).
  void Add(Behaviour& b, uint64_t creationIndex);
  // A behaviour goes: its entries become null.
  void Remove(Behaviour& b, uint64_t creationIndex);
  // Drops the null entries (at the end of the frame, when no walk is under way).
  void Compact();
  // Forgets every behaviour; the lists stay, empty (the scene's unload).
  void Clear();

 private:
  struct List {
    bool (*matches)(Behaviour*) = nullptr;
    std::vector<Behaviour*> members;
    std::vector<uint64_t> indices;  // creation indices of members, to find one by bisection
    size_t dead = 0;
    void Append(Behaviour* b, uint64_t index) {
      members.push_back(b);
      indices.push_back(index);
    }
  };

  template <class T>
  static bool Matches(Behaviour* b) {
    return BehaviourCast<T>(b) != nullptr;
  }
  // One slot per type ever asked for, process-wide, so a scene finds a type's list by index.
  static size_t NextSlot();
  template <class T>
  static size_t SlotOf() {
    static const size_t slot = NextSlot();
    return slot;
  }
  List& Make(size_t slot, bool (*matches)(Behaviour*));

  std::vector<std::unique_ptr<List>> bySlot_;
  std::vector<List*> lists_;  // the lists made, in the order they were made
};
