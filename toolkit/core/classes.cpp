/*
 * Maps class names to the functions that build them. Registration fills one shared map, which
 * creation and lookup read, so a name stays unknown until its registration has run.
 */
#include "toolkit/core/classes.h"

#include <functional>
#include <map>
#include <string>

#include "toolkit/core/exception.h"

namespace tk {
namespace {

// Made on first use: classes register from their modules' static initialisers.
std::map<std::string, ComponentFactory, std::less<>>& Registry() {
  static std::map<std::string, ComponentFactory, std::less<>> registry;
  return registry;
}

}  // namespace

bool RegisterComponentClass(std::string_view class_name, ComponentFactory factory) {
  // emplace leaves an existing entry untouched, so the first factory stays registered when this
  // throws.
  if (!Registry().emplace(std::string(class_name), factory).second)
    throw Exception(FromUtf8("The component class " + std::string(class_name) + " is registered twice."));
  return true;
}

Component* CreateComponent(std::string_view class_name, Component* owner) {
  const auto found = Registry().find(class_name);
  return found == Registry().end() ? nullptr : found->second(owner);
}

bool IsComponentClass(std::string_view class_name) { return Registry().find(class_name) != Registry().end(); }

}  // namespace tk
