/*
 * Each conversion checks the value's kind before it reads the field belonging to that kind, and
 * throws PropertyError on a mismatch; only AsNumber takes two kinds.
 */
#include "toolkit/core/properties.h"

#include <cmath>
#include <limits>

namespace tk {

double AsNumber(const PropertyValue& value) {
  if (value.kind != PropertyValue::Kind::Integer && value.kind != PropertyValue::Kind::Number)
    throw PropertyError("expected a number");
  return value.number;
}

int AsInteger(const PropertyValue& value) {
  if (value.kind != PropertyValue::Kind::Integer) throw PropertyError("expected an integer");
  // Compared while still a double, because casting one beyond int's range is undefined: 2147483647
  // passes, 2147483648 throws.
  if (value.number < std::numeric_limits<int>::min() || value.number > std::numeric_limits<int>::max())
    throw PropertyError("integer out of range");
  return static_cast<int>(value.number);
}

bool AsBoolean(const PropertyValue& value) {
  if (value.kind == PropertyValue::Kind::Identifier) {
    // Case matters: "true" ends in the error below.
    if (value.identifier == "True") return true;
    if (value.identifier == "False") return false;
  }
  throw PropertyError("expected True or False");
}

UString AsText(const PropertyValue& value) {
  if (value.kind != PropertyValue::Kind::Text) throw PropertyError("expected a quoted text");
  return value.text;
}

}  // namespace tk
