// What a test may put in place of a service of the layer's for a while (the dialog service, the
// save question, the sandbox check, the exception sink): the service's module keeps the one in
// use in an Overridable, and a ScopedOverride replaces it for as long as it lives, putting the
// one before back when it goes. Overrides nest; each must go before the one made before it.
#pragma once

#include <utility>

namespace tk {

template <class T>
class ScopedOverride;

template <class T>
class Overridable {
 public:
  explicit constexpr Overridable(T standard) : current_(std::move(standard)) {}
  Overridable(const Overridable&) = delete;
  Overridable& operator=(const Overridable&) = delete;

  const T& Current() const { return current_; }

 private:
  friend class ScopedOverride<T>;
  T current_;
};

template <class T>
class ScopedOverride {
 public:
  ScopedOverride(Overridable<T>& slot, T replacement)
      : slot_(slot), previous_(std::exchange(slot.current_, std::move(replacement))) {}
  ~ScopedOverride() { slot_.current_ = std::move(previous_); }
  ScopedOverride(const ScopedOverride&) = delete;
  ScopedOverride& operator=(const ScopedOverride&) = delete;

 private:
  Overridable<T>& slot_;
  T previous_;
};

}  // namespace tk
