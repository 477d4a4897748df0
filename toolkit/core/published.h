// PublishedTable: what a form class tells the form reader about itself: its class name, the
// members that receive the components its description creates, and its handlers by name.
// A class makes its table once; the table refers to members and methods, not to any one form.
//
//   const PublishedTable& TMyForm::Published() const {
//     static const PublishedTable table = PublishedTableOf<TMyForm>("TMyForm")
//         .Member("Button1", &TMyForm::Button1)
//         .Handler("Button1Click", &TMyForm::Button1Click);
//     return table;
//   }
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "toolkit/core/component.h"

namespace tk {

class PublishedTable {
 public:
  struct Member {
    std::string_view class_name;  // the member's class: a description must name this one
    // Stores component in this member of form; false when it is not of the member's class.
    std::function<bool(Component& form, Component& component)> assign;
  };
  // Makes the handler as bound to one form; which alternative tells the kind of event it fits.
  using Handler = std::variant<std::function<NotifyEvent(Component& form)>, std::function<KeyEvent(Component& form)>>;

  explicit PublishedTable(std::string class_name) : class_name_(std::move(class_name)) {}

  const std::string& ClassName() const { return class_name_; }
  // Whether component is an instance of the form class the table describes.
  bool Describes(const Component& component) const { return describes_ && describes_(component); }
  const std::map<std::string, Member, std::less<>>& Members() const { return members_; }
  const std::map<std::string, Handler, std::less<>>& Handlers() const { return handlers_; }

 protected:
  std::string class_name_;
  std::function<bool(const Component&)> describes_;
  std::map<std::string, Member, std::less<>> members_;
  std::map<std::string, Handler, std::less<>> handlers_;
};

// Whether the alternatives of handlers make, one for one and in order, the events of fields.
template <class Fields, class Handlers>
struct HandlersFollowEvents : std::false_type {};

template <class... Events, class... Makers>
requires(sizeof...(Events) ==
         sizeof...(Makers)) struct HandlersFollowEvents<std::variant<Events*...>, std::variant<Makers...>>
    : std::bool_constant<(std::is_same_v<Makers, std::function<Events(Component&)>> && ...)> {
};

// The form reader binds a handler to an event by the index of their alternatives.
static_assert(HandlersFollowEvents<EventField, PublishedTable::Handler>::value,
              "PublishedTable::Handler must list a maker for each kind of EventField, in the same order");

// Builds the table of form class Form.
template <class Form>
class PublishedTableOf : public PublishedTable {
 public:
  explicit PublishedTableOf(std::string class_name) : PublishedTable(std::move(class_name)) {
    describes_ = [](const Component& component) { return dynamic_cast<const Form*>(&component) != nullptr; };
  }

  template <class T>
  PublishedTableOf& Member(const std::string& name, T* Form::*member) {
    members_[name] = PublishedTable::Member{T::kClassName, [member](Component& form, Component& component) {
                                              T* typed = dynamic_cast<T*>(&component);
                                              static_cast<Form&>(form).*member = typed;
                                              return typed != nullptr;
                                            }};
    return *this;
  }

  PublishedTableOf& Handler(const std::string& name, void (Form::*method)(Component*)) {
    handlers_[name] = std::function<NotifyEvent(Component&)>([method](Component& form) -> NotifyEvent {
      Form* self = &static_cast<Form&>(form);
      return [self, method](Component* sender) { (self->*method)(sender); };
    });
    return *this;
  }

  PublishedTableOf& Handler(const std::string& name,
                            void (Form::*method)(Component*, std::uint16_t&, char16_t&, ShiftState)) {
    handlers_[name] = std::function<KeyEvent(Component&)>([method](Component& form) -> KeyEvent {
      Form* self = &static_cast<Form&>(form);
      return [self, method](Component* sender, std::uint16_t& key, char16_t& key_char, ShiftState shift) {
        (self->*method)(sender, key, key_char, shift);
      };
    });
    return *this;
  }
};

}  // namespace tk
