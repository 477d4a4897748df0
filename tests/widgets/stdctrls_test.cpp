/*
 * Checks key translation, the text field and the button against live GTK widgets. The key tests
 * share a shown window: a key sent to the field's widget first reaches its OnKeyDown handler,
 * which records it and may clear it, and the field's text or GTK's activate signal then tells
 * whether the key went on. The button test builds its own form instead, because it has to destroy
 * the form while a click is still pending.
 */
#include "toolkit/widgets/stdctrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/input.h"
#include "support/lifetimes.h"
#include "support/main_loop.h"
#include "support/test_form.h"
#include "toolkit/widgets/forms.h"

namespace {

using namespace testing_support;

TEST(KeyCodes, EnterKeysAreAllThirteenAndCharactersAreNotKeys) {
  // A zero means that the key has no code or no character, and either can be missing alone: kana_A
  // has a character but no code, F5 has code 116 but no character. Keypad 3 gives 99, not the 51
  // of '3', so it stays distinct from the digit row.
  const struct {
    guint keyval;
    std::uint16_t code;
    char16_t character;
  } cases[] = {
      {GDK_KEY_Return, 13, 0},    {GDK_KEY_KP_Enter, 13, 0}, {GDK_KEY_ISO_Enter, 13, 0}, {GDK_KEY_a, 'A', u'a'},
      {GDK_KEY_A, 'A', u'A'},     {GDK_KEY_7, '7', u'7'},    {GDK_KEY_Escape, 27, 0},    {GDK_KEY_BackSpace, 8, 0},
      {GDK_KEY_F5, 116, 0},       {GDK_KEY_Left, 37, 0},     {GDK_KEY_space, 32, u' '},  {GDK_KEY_Shift_L, 16, 0},
      {GDK_KEY_kana_A, 0, u'ア'}, {GDK_KEY_KP_3, 99, u'3'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tk::KeyCodeOf(c.keyval), c.code) << c.keyval;
    EXPECT_EQ(tk::KeyCharOf(c.keyval), c.character) << c.keyval;
  }
}

class EditInWindow : public testing::Test {
 protected:
  void SetUp() override {
    edit = form.Add<tk::TEdit>({0, 0, 200, 24});
    edit->OnKeyDown = [this](tk::Component* sender, std::uint16_t& key, char16_t& key_char, tk::ShiftState shift) {
      EXPECT_EQ(sender, edit);
      seen.push_back({key, key_char, shift});
      // Both values arrive by reference, and zeroing them is how a handler keeps the key from the
      // field. The record is pushed first, so seen holds the values as they came in.
      if (swallow) key = 0, key_char = 0;
    };
    ASSERT_TRUE(form.ShowAndWait());
    gtk_widget_grab_focus(edit->Widget());
  }

  struct Seen {
    std::uint16_t key;
    char16_t key_char;
    tk::ShiftState shift;
  };
  TestForm form;
  tk::TEdit* edit = nullptr;
  std::vector<Seen> seen;
  bool swallow = false;
};

TEST_F(EditInWindow, KeyDownSeesEnterKeysWithTheirShiftStateAndTheFieldStillGetsThem) {
  int activations = 0;
  // The plus sign turns the lambda into a plain function pointer, which the cast in G_CALLBACK
  // needs. The counter travels as the user data pointer.
  g_signal_connect(edit->Widget(), "activate", G_CALLBACK(+[](GtkEntry*, gpointer n) { ++*static_cast<int*>(n); }),
                   &activations);
  SendKey(edit->Widget(), GDK_KEY_Return);
  SendKey(edit->Widget(), GDK_KEY_KP_Enter, GDK_SHIFT_MASK);
  SendKey(edit->Widget(), GDK_KEY_ISO_Enter, GdkModifierType(GDK_CONTROL_MASK | GDK_MOD1_MASK));
  ASSERT_EQ(seen.size(), 3u);
  for (const Seen& s : seen) {
    EXPECT_EQ(s.key, 13);
    EXPECT_EQ(s.key_char, 0);
  }
  EXPECT_TRUE(seen[0].shift.Empty());
  EXPECT_EQ(seen[1].shift, tk::ShiftState{tk::ShiftKey::Shift});
  EXPECT_EQ(seen[2].shift, (tk::ShiftState{tk::ShiftKey::Ctrl, tk::ShiftKey::Alt}));
  // The field's own handling goes on: plain Enter activates it (with modifiers GTK does not).
  EXPECT_EQ(activations, 1);
}

TEST_F(EditInWindow, TypedCharactersReachTheFieldUnlessTheHandlerClearsThem) {
  SendKey(edit->Widget(), GDK_KEY_a);
  SendKey(edit->Widget(), GDK_KEY_B, GDK_SHIFT_MASK);
  EXPECT_EQ(edit->Text(), u"aB");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].key, 'A');
  EXPECT_EQ(seen[0].key_char, u'a');

  swallow = true;
  SendKey(edit->Widget(), GDK_KEY_c);
  EXPECT_EQ(edit->Text(), u"aB");
}

TEST_F(EditInWindow, TextPromptHintAndNonAsciiTextReachGtk) {
  edit->SetTextPrompt(u"Input URL");
  edit->SetHint(u"ヒント");
  edit->SetText(u"日本語 \U0001F600");
  EXPECT_STREQ(gtk_entry_get_placeholder_text(GTK_ENTRY(edit->Widget())), "Input URL");
  // GTK returns a newly allocated tooltip string that the caller must free, while the placeholder
  // and entry texts stay the entry's own.
  const std::unique_ptr<char, decltype(&g_free)> tooltip(gtk_widget_get_tooltip_text(edit->Widget()), g_free);
  EXPECT_STREQ(tooltip.get(), "ヒント");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(edit->Widget())), "日本語 \xF0\x9F\x98\x80");
  EXPECT_EQ(edit->Text(), u"日本語 \U0001F600");
}

}  // namespace

namespace {

TEST(ButtonClick, RunsTheHandlerAfterTheClickReturnsAndNeverAfterTheButtonIsGone) {
  auto form = std::make_unique<tk::TForm>(nullptr);
  auto* button = new tk::TButton(form.get());
  testing_support::ExpectGoneAfterTest(button->Widget());
  int clicks = 0;
  button->OnClick = [&](tk::Component*) { ++clicks; };
  gtk_button_clicked(GTK_BUTTON(button->Widget()));
  EXPECT_EQ(clicks, 0) << "not inside the click";
  ASSERT_TRUE(testing_support::RunUntil([&] { return clicks == 1; }));

  // This click leaves a handler run pending when the form is destroyed. Running the loop for 100
  // ms gives a leftover call the chance to show itself as a second count.
  gtk_button_clicked(GTK_BUTTON(button->Widget()));
  form.reset();
  testing_support::RunFor(std::chrono::milliseconds(100));
  EXPECT_EQ(clicks, 1);
}

}  // namespace
