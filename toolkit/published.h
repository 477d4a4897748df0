// PublishedTable: what a form class tells the form reader about itself: its class name, the
// members that receive the components its description creates, and its handlers by name.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "toolkit/component.h"

namespace tk {

class PublishedTable {
 public:
  using BoundHandler = std::variant<NotifyEvent, KeyEvent>;
  struct MemberSlot {
    std::string_view class_name;  // the member's class: a description must name this one
    // Stores the component in the member; false when it is not of the member's class.
    std::function<bool(Component&)> assign;
  };

  explicit PublishedTable(std::string class_name) : class_name_(std::move(class_name)) {}

  const std::string& ClassName() const { return class_name_; }

  template <class T>
  PublishedTable& Member(const std::string& name, T*& field) {
    field = nullptr;
    members_[name] = MemberSlot{T::kClassName, [&field](Component& c) {
                                  field = dynamic_cast<T*>(&c);
                                  return field != nullptr;
                                }};
    return *this;
  }

  template <class Form>
  PublishedTable& Handler(const std::string& name, Form* form, void (Form::*method)(Component*)) {
    handlers_[name] = NotifyEvent([form, method](Component* sender) { (form->*method)(sender); });
    return *this;
  }

  template <class Form>
  PublishedTable& Handler(const std::string& name, Form* form,
                          void (Form::*method)(Component*, std::uint16_t&, char16_t&, ShiftState)) {
    handlers_[name] = KeyEvent([form, method](Component* sender, std::uint16_t& key, char16_t& key_char,
                                              ShiftState shift) { (form->*method)(sender, key, key_char, shift); });
    return *this;
  }

  const std::map<std::string, MemberSlot, std::less<>>& Members() const { return members_; }
  const std::map<std::string, BoundHandler, std::less<>>& Handlers() const { return handlers_; }

 private:
  std::string class_name_;
  std::map<std::string, MemberSlot, std::less<>> members_;
  std::map<std::string, BoundHandler, std::less<>> handlers_;
};

}  // namespace tk
