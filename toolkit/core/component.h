// Component: the root of the layer's object tree. A component is destroyed by its owner (the
// owner tree holds everything a form is made of) and may sit under a parent in the visual tree
// (a control in a form, a menu item in a menu). Also the event types that components raise.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "toolkit/core/set.h"

namespace tk {

class Component;
struct PropertyValue;

enum class ShiftKey { Shift, Alt, Ctrl };
using ShiftState = Set<ShiftKey>;

using NotifyEvent = std::function<void(Component* Sender)>;
using KeyEvent = std::function<void(Component* Sender, std::uint16_t& Key, char16_t& KeyChar, ShiftState Shift)>;

// Where a component keeps the handler of one of its events: the kind of the event and the
// field a handler of that kind is stored in. PublishedTable::Handler follows it (published.h).
using EventField = std::variant<NotifyEvent*, KeyEvent*>;

class Component {
 public:
  // The owner, when given, destroys this component with itself.
  explicit Component(Component* owner);
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual std::string_view ClassName() const = 0;

  Component* Owner() const { return owner_; }
  const std::vector<Component*>& Components() const { return owned_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  Component* Parent() const { return parent_; }
  const std::vector<Component*>& Children() const { return children_; }
  // Throws Exception when the parent cannot hold this kind of component.
  void SetParent(Component* parent);

  // Used by the form reader. ReadProperty returns false for a name the class does not have and
  // throws PropertyError for a value it cannot take.
  virtual bool ReadProperty(std::string_view name, const PropertyValue& value);
  // The event of that name ("OnClick"), or nothing when the class has none. Changes nothing.
  virtual std::optional<EventField> FindEvent(std::string_view name);

 protected:
  // Called when child becomes one of this component's children; throws if it cannot hold it.
  virtual void InsertChild(Component& child);
  void DestroyComponents();

 private:
  Component* owner_ = nullptr;
  std::vector<Component*> owned_;
  Component* parent_ = nullptr;
  std::vector<Component*> children_;
  std::string name_;
};

}  // namespace tk
