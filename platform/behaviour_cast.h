#pragma once
// BehaviourCast<T>(b): b as a T, or null, like dynamic_cast<T*>(b), but the answer for
// each concrete class is worked out once and then looked up. Whether a behaviour of a
// concrete class C is a T depends on C alone, so the first behaviour of each class pays
// for one dynamic_cast and every later one for a table lookup by its type_info's address
// (a failed dynamic_cast walks the class tree, comparing type names as strings). The
// engine's queries (Scene::FindAll, Object::GetBehaviour and the like) go through it.
//
// Main thread only, like the whole engine: the tables are process-wide, one per T.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/behaviour.h"

namespace behaviour_cast {

// Concrete classes and whether they are a T, in an open-addressing table keyed by the
// address of their type_info. Two type_info objects for one class (as separate shared
// libraries may have) only make two entries with the same answer.
class MatchTable {
 public:
  // 1: a T, 0: not, -1: not known yet.
  int Find(const std::type_info* type) const {
    if (slots_.empty()) return -1;
    for (size_t i = Hash(type) & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.type == type) return slot.match ? 1 : 0;
      if (!slot.type) return -1;
    }
  }
  void Add(const std::type_info* type, bool match) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    Put(type, match);
    ++count_;
  }

 private:
  struct Slot {
    const std::type_info* type = nullptr;
    bool match = false;
  };
  static size_t Hash(const std::type_info* type) {
    const auto bits = reinterpret_cast<uintptr_t>(type);
    return static_cast<size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 16);
  }
  void Put(const std::type_info* type, bool match) {
    size_t i = Hash(type) & mask_;
    while (slots_[i].type) i = (i + 1) & mask_;
    slots_[i] = {type, match};
  }
  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old)
      if (slot.type) Put(slot.type, slot.match);
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t count_ = 0;
};

template <class T>
MatchTable& TableOf() {
  static MatchTable table;
  return table;
}

}  // namespace behaviour_cast

template <class T>
T* BehaviourCast(Behaviour* b) {
  using Plain = std::remove_const_t<T>;
  if constexpr (std::is_same_v<Plain, Behaviour>) {
    return b;
  } else {
    if (!b) return nullptr;
    behaviour_cast::MatchTable& table = behaviour_cast::TableOf<Plain>();
    const std::type_info* type = &typeid(*b);
    int match = table.Find(type);
    if (match < 0) {
      match = dynamic_cast<Plain*>(b) ? 1 : 0;
      table.Add(type, match == 1);
    }
    if (match == 0) return nullptr;
    // A class derived from Behaviour the ordinary way is reached by a fixed offset; an
    // interface beside Behaviour (a cross cast) needs the full cast.
    if constexpr (requires(Behaviour* p) { static_cast<Plain*>(p); })
      return static_cast<Plain*>(b);
    else
      return dynamic_cast<Plain*>(b);
  }
}

template <class T>
const T* BehaviourCast(const Behaviour* b) {
  return BehaviourCast<T>(const_cast<Behaviour*>(b));
}
