/*
 * Checks what becomes of exceptions that leave an event handler. A throwing OnClick is triggered
 * by a real click and RecordingDialogs holds the boxes that result; then ShowException is called
 * directly with a dialog service that itself throws. In both cases the program has to carry on.
 */
#include "toolkit/widgets/application.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/input.h"
#include "support/main_loop.h"
#include "support/recording_dialogs.h"
#include "support/test_form.h"
#include "toolkit/widgets/stdctrls.h"

namespace {

using namespace testing_support;

TEST(Application, AnExceptionFromAHandlerIsShownAndTheLoopGoesOn) {
  const struct {
    std::function<void()> raise;
    // Text expected in the box: the exception's own message, or empty for the thrown int, which
    // carries none.
    std::u16string shown;
  } cases[] = {
      {[] { throw tk::Exception(u"Kaputt: 壊れた"); }, u"Kaputt: 壊れた"},
      {[] { throw std::runtime_error("standard"); }, u"standard"},
      {[] { throw 42; }, u""},
  };
  for (const auto& c : cases) {
    RecordingDialogs dialogs;
    TestForm form;
    auto* button = form.Add<tk::TButton>({0, 0, 60, 24});
    int clicks = 0;
    button->OnClick = [&](tk::Component*) {
      // Counted before the throw, which would otherwise skip it.
      ++clicks;
      c.raise();
    };
    ASSERT_TRUE(form.ShowAndWait());

    Click(button->Widget());
    ASSERT_TRUE(RunUntil([&] { return !dialogs.Shown().empty(); }));
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].text, c.shown);
    EXPECT_EQ(dialogs.Shown()[0].type, tk::mtError);
    EXPECT_EQ(dialogs.Shown()[0].buttons, tk::DialogButtons{tk::mbOK});
    EXPECT_EQ(dialogs.Shown()[0].help_context, 0);

    // The next event is dispatched as usual.
    Click(button->Widget());
    ASSERT_TRUE(RunUntil([&] { return dialogs.Shown().size() == 2; }));
    EXPECT_EQ(clicks, 2);
  }
}

TEST(Application, ShowExceptionWithoutADisplayServiceFailureStillReturns) {
  class Failing : public tk::IFMXDialogService {
    tk::DialogButton MessageDialog(const tk::UString&, tk::DialogType, tk::DialogButtons, int) override {
      throw std::runtime_error("no box");
    }
  };
  Failing failing;
  // Declared after failing, so the slot is restored before the service it points to is destroyed.
  const tk::ScopedOverride<tk::IFMXDialogService*> in_place(tk::DialogServiceSlot(), &failing);
  testing::internal::CaptureStderr();
  tk::Application->ShowException(tk::Exception(u"lost?"));
  // With no box possible, the message must still reach stderr.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("lost?"), std::string::npos);
}

}  // namespace
