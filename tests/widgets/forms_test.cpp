/*
 * Builds forms from text descriptions and checks both the result and the messages for faulty text.
 * ReaderForm publishes the names a description may use, and the reader fills its members and
 * events through them. kGood is the valid description, and Broken swaps one piece of it to make
 * faulty or extreme ones. Expected messages count lines in kGood, so adding or removing a line
 * there shifts the numbers after it.
 */
#include "toolkit/widgets/forms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/lifetimes.h"
#include "support/main_loop.h"
#include "toolkit/core/exception.h"
#include "toolkit/core/formreader.h"
#include "toolkit/widgets/menus.h"
#include "toolkit/widgets/stdctrls.h"

namespace {

using testing::HasSubstr;
using testing::StartsWith;

// An object in the description must match a listed member by name and class, and an event must
// name a listed handler whose signature fits, so KeyDown is refused for OnClick. A listed member
// that the description leaves out is an error too.
class ReaderForm : public tk::TForm {
 public:
  tk::TButton* Button1 = nullptr;
  tk::TEdit* Edit1 = nullptr;
  tk::TMainMenu* Menu1 = nullptr;
  tk::TMenuItem* Item1 = nullptr;
  int clicks = 0;
  int keys = 0;

  ReaderForm() : tk::TForm(nullptr) {}
  void Clicked(tk::Component*) { ++clicks; }
  void KeyDown(tk::Component*, std::uint16_t&, char16_t&, tk::ShiftState) { ++keys; }

  void Read(const std::string& text) { ReadDescription(text); }

 protected:
  const tk::PublishedTable& Published() const override {
    // Built on the first call and shared by later forms. It holds pointers to members, not
    // addresses inside one form, so sharing it does not tie forms together.
    static const tk::PublishedTable table = tk::PublishedTableOf<ReaderForm>("TReaderForm")
                                                .Member("Button1", &ReaderForm::Button1)
                                                .Member("Edit1", &ReaderForm::Edit1)
                                                .Member("Menu1", &ReaderForm::Menu1)
                                                .Member("Item1", &ReaderForm::Item1)
                                                .Handler("Clicked", &ReaderForm::Clicked)
                                                .Handler("KeyDown", &ReaderForm::KeyDown);
    return table;
  }
};

const std::string kGood = R"(object Form: TReaderForm
  Caption = 'It''s '#26085'本'
  ClientWidth = 300
  object Button1: TButton
    Position.X = 12.5
    Position.Y = -3
    Size.Width = 1.5E2
    Size.PlatformDefault = False
    Anchors = [Top, Right]
    Text = 'Go'
    OnClick = Clicked
  end
  object Edit1: TEdit
    Touch.InteractiveGestures = []
    TabOrder = 2
    OnKeyDown = KeyDown
  end
  object Menu1: TMainMenu
    object Item1: TMenuItem
      Locked = True
      Text = 'File'
      OnClick = Clicked
    end
  end
end
)";

TEST(FormReader, BuildsComponentsSetsPropertiesAndBindsHandlers) {
  ReaderForm form;
  EXPECT_EQ(form.ClassName(), "TReaderForm") << "known before the description is read";
  form.Read(kGood);

  EXPECT_EQ(form.Name(), "Form");
  // A doubled quote inside text stands for one, #26085 is the character code of 日, and adjoining
  // pieces are joined with nothing between them.
  EXPECT_EQ(form.Caption(), u"It's 日本");
  EXPECT_EQ(form.ClientWidth(), 300);
  ASSERT_NE(form.Button1, nullptr);
  EXPECT_EQ(form.Button1->Name(), "Button1");
  EXPECT_EQ(form.Button1->Owner(), &form);
  EXPECT_EQ(form.Button1->Parent(), &form);
  // 1.5E2 is 150, and the height is 0 because the description gives none.
  EXPECT_EQ(form.Button1->BoundsRect(), (tk::Bounds{12.5, -3, 150, 0}));
  EXPECT_FALSE(form.Button1->SizePlatformDefault());
  EXPECT_EQ(form.Button1->Anchors(), (tk::Anchors{tk::Anchor::Top, tk::Anchor::Right}));
  EXPECT_EQ(form.Button1->Text(), u"Go");
  EXPECT_EQ(form.Edit1->TabOrder(), 2);
  EXPECT_TRUE(form.Edit1->Touch.InteractiveGestures.Empty());
  EXPECT_EQ(form.Item1->Parent(), form.Menu1);
  // The parent follows the nesting, but the owner is the form even for a nested object, so the
  // count of four components below includes Item1.
  EXPECT_EQ(form.Item1->Owner(), &form);
  EXPECT_TRUE(form.Item1->Locked);
  EXPECT_EQ(form.Components().size(), 4u);
  for (GtkWidget* made : {GTK_WIDGET(form.Window()), form.Button1->Widget(), form.Edit1->Widget(), form.Menu1->Widget(),
                          form.Item1->Widget()})
    testing_support::ExpectGoneAfterTest(made);

  // Calling the events directly tests the binding without a main loop. Clicked serves both the
  // button and the menu item, hence two clicks.
  form.Button1->OnClick(form.Button1);
  form.Item1->OnClick(form.Item1);
  std::uint16_t key = 13;
  char16_t key_char = 0;
  form.Edit1->OnKeyDown(form.Edit1, key, key_char, {});
  EXPECT_EQ(form.clicks, 2);
  EXPECT_EQ(form.keys, 1);
}

// Replaces the first occurrence of from in kGood.
std::string Broken(const std::string& from, const std::string& to) {
  std::string text = kGood;
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(FormReader, EveryFaultNamesItsLine) {
  const struct {
    std::string description;
    std::string message;
  } cases[] = {
      {"", "line 1: the description is empty"},
      {"\n\n  ", "line 1: the description is empty"},
      {Broken("object Form: TReaderForm", "object Form: TOther"), "line 1: the description is of class TOther"},
      {Broken("object Form: TReaderForm", "thing Form: TReaderForm"), "line 1: expected 'object'"},
      {Broken("object Form: TReaderForm", "object Form TReaderForm"), "line 1: expected ':'"},
      {Broken("Caption = 'It''s '#26085'本'", "Caption = 'unterminated"), "line 2: unterminated text"},
      {Broken("Caption = 'It", "Caption 'It"), "line 2: expected '='"},
      {Broken("Caption", "Captoin"), "line 2: unknown property 'Captoin' of TReaderForm"},
      {Broken("ClientWidth = 300", "ClientWidth = 'wide'"), "line 3: ClientWidth: expected an integer"},
      {Broken("ClientWidth = 300", "ClientWidth = 3x0"), "line 3: unexpected 'x0'"},
      {Broken("ClientWidth = 300", "ClientWidth = 99999999999"), "line 3: ClientWidth: integer out of range"},
      {Broken("ClientWidth = 300", "ClientWidth ="), "line 3: missing value"},
      {Broken("ClientWidth = 300", "ClientWidth = (1 2)"), "line 3: unsupported value"},
      {Broken("object Button1: TButton", "object Button1: TButtn"), "line 4: unknown class TButtn"},
      {Broken("object Button1: TButton", "object Button9: TButton"), "line 4: 'Button9' is not a member"},
      {Broken("object Button1: TButton", "object Button1: TEdit"),
       "line 4: member 'Button1' is a TButton, not a TEdit"},
      {Broken("Position.X = 12.5", "Position. = 12.5"), "line 5: expected a name after '.'"},
      {Broken("Anchors = [Top, Right]", "Anchors = [Top, Middle]"), "line 9: Anchors: 'Middle' is not one of"},
      {Broken("Anchors = [Top, Right]", "Anchors = [Top Right]"), "line 9: expected ']' or ','"},
      {Broken("Anchors = [Top, Right]", "Anchors = Top"), "line 9: Anchors: expected a set"},
      {Broken("Text = 'Go'", "Text = 'Go' extra"), "line 10: unexpected 'extra'"},
      {Broken("Text = 'Go'", "Text = #55296"), "line 10: bad character code"},
      {Broken("Text = 'Go'", "Text = 'G\xFF'"), "line 10: text is not valid UTF-8"},
      {Broken("OnClick = Clicked", "OnClick = Missing"), "line 11: unknown handler 'Missing'"},
      {Broken("OnClick = Clicked", "OnClick = KeyDown"), "line 11: handler 'KeyDown' does not fit event OnClick"},
      {Broken("OnClick = Clicked", "OnClick = 'Clicked'"), "line 11: OnClick: expected a handler name"},
      {Broken("OnClick = Clicked", "OnPress = Clicked"), "line 11: unknown event 'OnPress' of TButton"},
      {Broken("TabOrder = 2", "TabOrder = True"), "line 15: TabOrder: expected an integer"},
      {Broken("Locked = True", "Locked = Yes"), "line 20: Locked: expected True or False"},
      {"object Form: TReaderForm\n  object Button1: TButton\n    object Edit1: TEdit\n    end\n  end\nend",
       "line 3: TButton cannot hold a TEdit"},
      {Broken("  object Menu1: TMainMenu", "  object Edit1: TEdit\n  end\n  object Menu1: TMainMenu"),
       "line 18: 'Edit1' is described twice"},
      {Broken("  object Menu1: TMainMenu\n    object Item1: TMenuItem",
              "  object Menu1: TMainMenu\n    object Item1: TButton"),
       "line 19: member 'Item1' is a TMenuItem, not a TButton"},
      {Broken(
           "    object Item1: TMenuItem\n      Locked = True\n      Text = 'File'\n      OnClick = Clicked\n    end\n",
           ""),
       "line 20: member 'Item1' is not in the description"},
      {kGood.substr(0, kGood.rfind("end")), "line 1: object 'Form' has no 'end'"},
      {kGood + "end\n", "line 26: text after the last 'end'"},
  };
  for (const auto& c : cases) {
    // A new form for each row, so that no components from an earlier description are left in its
    // members.
    ReaderForm form;
    // What was built before the fault goes with the form.
    testing_support::ExpectGoneAfterTest(form.Window());
    try {
      form.Read(c.description);
      ADD_FAILURE() << "no error for: " << c.message;
    } catch (const tk::Exception& error) {
      // Only the start is compared, so a message may go on after it, as with the names that can
      // follow "is not one of".
      EXPECT_THAT(error.what(), StartsWith(c.message)) << c.description;
    }
  }
}

TEST(FormReader, NumbersOutOfAnyScreensRangeReachGtkWithinRange) {
  ReaderForm form;
  // Positions and sizes are read as floating point, so 1e300 is accepted here but fits no int. The
  // Y value is the largest 32-bit int, which would overflow if the height of the menu bar were
  // added to it unchecked.
  std::string text = Broken("Position.X = 12.5", "Position.X = -1e300");
  // The counts 15, 18 and 17 are the lengths of the texts searched for; a wrong one would leave
  // stray characters behind or eat into the next line.
  text.replace(text.find("Position.Y = -3"), 15, "Position.Y = 2147483647");
  text.replace(text.find("Size.Width = 1.5E2"), 18, "Size.Width = 1e300");
  text.replace(text.find("ClientWidth = 300"), 17, "ClientWidth = -300");
  form.Read(text);
  // A negative client size asks for no room, not for less than none (asked of the widget class
  // itself: GTK's own wrapper would mend the answer with a warning).
  int minimum = -1, natural = -1;
  GTK_WIDGET_GET_CLASS(form.ClientWidget())->get_preferred_width(form.ClientWidget(), &minimum, &natural);
  EXPECT_EQ(natural, 0);
  form.Show();
  ASSERT_TRUE(testing_support::RunUntil([&] { return gtk_widget_get_mapped(form.Button1->Widget()); }));
  // Below the menu bar, far down and far left: not wrapped round to the other side.
  GtkAllocation a;
  gtk_widget_get_allocation(form.Button1->Widget(), &a);
  // 1 << 20 is 1048576, far beyond a screen yet well inside the range of int. The test fixes the
  // direction and rough size but not the exact limit, and a value that wrapped round would show
  // the wrong sign.
  EXPECT_GT(a.y, 1 << 20);
  EXPECT_LT(a.x, -(1 << 20));
  EXPECT_GT(a.width, 1 << 20);
}

}  // namespace
