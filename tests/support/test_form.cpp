/*
 * Shows the form and runs the main loop until GTK has mapped the widget of each control added to
 * it.
 */
#include "support/test_form.h"

#include <algorithm>

#include "support/main_loop.h"

namespace testing_support {

TestForm::TestForm() : tk::TForm(nullptr) { ExpectGoneAfterTest(Window()); }

testing::AssertionResult TestForm::ShowAndWait() {
  Show();
  const auto all_mapped = [&] {
    // all_of holds for an empty list, so a form without controls counts as shown.
    return std::all_of(added_.begin(), added_.end(),
                       [](const tk::Control* control) { return gtk_widget_get_mapped(control->Widget()); });
  };
  if (RunUntil(all_mapped)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the form's controls are not all on the screen";
}

}  // namespace testing_support
