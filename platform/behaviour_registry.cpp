/*
 * Maps class names to factories and attaches what a factory builds to an object.
 */
#include "platform/behaviour_registry.h"

#include <map>

#include "platform/behaviour.h"
#include "platform/object.h"

namespace {
// A function-local static is built on first use, so registration may run during static
// initialisation. The transparent comparator lets a string_view be looked up without making a
// string.
std::map<std::string, BehaviourRegistry::Factory, std::less<>>& Factories() {
  static std::map<std::string, BehaviourRegistry::Factory, std::less<>> factories;
  return factories;
}
}  // namespace

// Registering a name again replaces its factory.
void BehaviourRegistry::Register(std::string className, Factory factory) { Factories()[std::move(className)] = std::move(factory); }

bool BehaviourRegistry::Has(std::string_view className) { return Factories().find(className) != Factories().end(); }

Behaviour* BehaviourRegistry::AddByName(Object& object, std::string_view className) {
  auto it = Factories().find(className);
  if (it == Factories().end()) return nullptr;
  return object.Attach(it->second());
}
