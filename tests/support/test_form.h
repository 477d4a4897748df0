// A form of the test's own, with controls placed in its client area and shown: what the tests of
// the layer's controls start from. Everything it makes is watched: the window, each control's
// widget and web view must be gone after the test (lifetimes.h).
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/lifetimes.h"
#include "toolkit/widgets/forms.h"

namespace testing_support {

class TestForm : public tk::TForm {
 public:
  TestForm();

  // A control of type C owned by the form (args go on to its constructor), in the client area
  // at bounds. Size it otherwise, or size the form, before ShowAndWait.
  template <class C, class... Args>
  C* Add(const tk::Bounds& bounds, Args&&... args) {
    auto* control = new C(this, std::forward<Args>(args)...);
    control->SetParent(this);
    control->SetBounds(bounds);
    ExpectGoneAfterTest(control->Widget());
    if constexpr (requires { control->View(); }) ExpectGoneAfterTest(control->View());
    added_.push_back(control);
    return control;
  }

  // Shows the form and waits until every control added is on the screen.
  [[nodiscard]] testing::AssertionResult ShowAndWait();

 private:
  std::vector<tk::Control*> added_;  // owned by the form
};

}  // namespace testing_support
