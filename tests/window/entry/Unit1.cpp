/*
 * Makes creating the main form fail, with a toolkit exception or a plain int as
 * ENTRY_FAILURE_exception decides, and prints message boxes to standard output instead of showing
 * them.
 */
#include "Unit1.h"

#include <cstdio>

#include "toolkit/core/exception.h"
#include "toolkit/widgets/dialogs.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(tk::Component* Owner) : tk::TForm(Owner) {
#ifdef ENTRY_FAILURE_exception
  throw tk::Exception(u"Form failed: 壊れた");
#else
  throw 7;
#endif
}

namespace {

// Prints each box instead of showing it: "type buttons help: text".
class PrintingDialogs : public tk::IFMXDialogService {
  tk::DialogButton MessageDialog(const tk::UString& text, tk::DialogType type, tk::DialogButtons buttons,
                                 int help_context) override {
    std::printf("type=%d ok-only=%d help=%d text=[%s]\n", static_cast<int>(type),
                buttons == tk::DialogButtons{tk::mbOK} ? 1 : 0, help_context, tk::ToUtf8(text).c_str());
    return tk::mbOK;
  }
};

PrintingDialogs printing;
// Defined after the service it points to, so it is destroyed first and the slot does not outlive
// its target.
const tk::ScopedOverride<tk::IFMXDialogService*> printing_in_place(tk::DialogServiceSlot(), &printing);

}  // namespace
