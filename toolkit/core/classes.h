// The registry of component classes: what a form description can create, by class name. Each
// class joins it from its own module, under its own kClassName, so a program can create the
// classes it links and no others.
#pragma once

#include <string_view>

namespace tk {

class Component;

using ComponentFactory = Component* (*)(Component* owner);

// Makes factory the one for class_name. Throws Exception when the name is taken: a description
// naming it would otherwise make whichever class registered last. Returns true, so that a module
// can register from the initialiser of a namespace-scope constant (a program that registers a
// name twice then stops as it starts).
bool RegisterComponentClass(std::string_view class_name, ComponentFactory factory);

template <class T>
bool RegisterComponentClass() {
  return RegisterComponentClass(T::kClassName, [](Component* owner) -> Component* { return new T(owner); });
}

// A new component of that class, owned by owner; null when no such class is registered.
Component* CreateComponent(std::string_view class_name, Component* owner);

bool IsComponentClass(std::string_view class_name);

}  // namespace tk
