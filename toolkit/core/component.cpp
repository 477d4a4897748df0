/*
 * Maintains two trees: owners delete what they own, while parents only point at their children.
 * Each link is stored at both ends, so construction, destruction and SetParent update both.
 */
#include "toolkit/core/component.h"

#include <algorithm>
#include <memory>

#include "toolkit/core/exception.h"

namespace tk {
namespace {

void Erase(std::vector<Component*>& list, Component* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

Component::Component(Component* owner) : owner_(owner) {
  if (owner_) owner_->owned_.push_back(this);
}

Component::~Component() {
  // Runs while this component's lists still exist, since an owned component may also be a child
  // and removes itself from children_.
  DestroyComponents();
  for (Component* child : children_) child->parent_ = nullptr;
  if (parent_) Erase(parent_->children_, this);
  if (owner_) Erase(owner_->owned_, this);
}

void Component::DestroyComponents() {
  // Newest first, so that a component never outlives one it was built on.
  while (!owned_.empty()) {
    // Unlinked before its destructor runs at the end of the round, which then leaves this list
    // alone.
    std::unique_ptr<Component> last(owned_.back());
    owned_.pop_back();
    last->owner_ = nullptr;
  }
}

void Component::SetParent(Component* parent) {
  if (parent == parent_) return;
  // Comes before any link changes, so a parent that throws leaves the old one in place.
  if (parent) parent->InsertChild(*this);
  if (parent_) Erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
}

void Component::InsertChild(Component& child) {
  throw Exception(FromUtf8(std::string(ClassName()) + " cannot hold a " + std::string(child.ClassName())));
}

bool Component::ReadProperty(std::string_view, const PropertyValue&) { return false; }
std::optional<EventField> Component::FindEvent(std::string_view) { return std::nullopt; }

}  // namespace tk
