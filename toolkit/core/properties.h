// Values as the form reader hands them to components, and the conversions components use to
// take them. A value that does not fit raises PropertyError; the reader adds the line number.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/core/set.h"
#include "toolkit/core/text.h"

namespace tk {

struct PropertyValue {
  enum class Kind { Integer, Number, Text, Identifier, List };
  Kind kind = Kind::Integer;
  double number = 0;               // Integer and Number
  UString text;                    // Text
  std::string identifier;          // Identifier (True and False among them)
  std::vector<std::string> items;  // List: the identifiers between [ and ]
};

class PropertyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

double AsNumber(const PropertyValue& value);
int AsInteger(const PropertyValue& value);
bool AsBoolean(const PropertyValue& value);
UString AsText(const PropertyValue& value);

template <class E>
using EnumNames = std::initializer_list<std::pair<std::string_view, E>>;

template <class E>
E AsEnum(const PropertyValue& value, EnumNames<E> names) {
  if (value.kind == PropertyValue::Kind::Identifier) {
    for (const auto& [name, item] : names)
      if (name == value.identifier) return item;
  }
  throw PropertyError("'" + (value.kind == PropertyValue::Kind::Identifier ? value.identifier : std::string("value")) +
                      "' is not one of the allowed names");
}

template <class E>
Set<E> AsSet(const PropertyValue& value, EnumNames<E> names) {
  if (value.kind != PropertyValue::Kind::List) throw PropertyError("expected a set such as [A, B]");
  Set<E> result;
  for (const std::string& item : value.items) {
    PropertyValue one;
    one.kind = PropertyValue::Kind::Identifier;
    one.identifier = item;
    result.Include(AsEnum(one, names));
  }
  return result;
}

}  // namespace tk
