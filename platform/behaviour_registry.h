#pragma once
// Attaching a behaviour chosen by class name: the game registers each class it may name in
// data (the theme effects), and content attaches them by that exact, case-sensitive name.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class Behaviour;
class Object;

class BehaviourRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Behaviour>()>;

  static void Register(std::string className, Factory factory);
  template <class T>
  static void Register(std::string className) {
    Register(std::move(className), [] { return std::make_unique<T>(); });
  }
  static bool Has(std::string_view className);
  // Attaches a new behaviour of the named class to object; nullptr, attaching nothing,
  // when no class of that name is registered.
  static Behaviour* AddByName(Object& object, std::string_view className);
};
