// Fuzzes the whole form reader: each input is read into a new form with a few published
// members, the way a form class reads its description, and the form is laid out and destroyed.
// Needs a display (run it under tests/support/headless). The form's names follow the
// program's main window, so that Unit1.form and its variants make good seeds.
//
// The target links the layer without its web modules: a description naming a TWebBrowser is an
// unknown class here (each web view would cost half a second an input). The window tests read
// one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/fault_message.h"
#include "toolkit/core/exception.h"
#include "toolkit/core/formreader.h"
#include "toolkit/widgets/application.h"
#include "toolkit/widgets/forms.h"
#include "toolkit/widgets/menus.h"
#include "toolkit/widgets/stdctrls.h"

namespace {

class FuzzForm : public tk::TForm {
 public:
  tk::TButton* ButtonGo = nullptr;
  tk::TButton* ButtonBack = nullptr;
  tk::TEdit* Edit1 = nullptr;
  tk::TMainMenu* MainMenu1 = nullptr;
  tk::TMenuItem* MenuItemFile = nullptr;
  tk::TMenuItem* MenuItemExit = nullptr;
  tk::TMenuItem* MenuItemHelp = nullptr;

  FuzzForm() : tk::TForm(nullptr) {}

  void Click(tk::Component*) {}
  void KeyDown(tk::Component*, std::uint16_t& key, char16_t& key_char, tk::ShiftState) { key = 0, key_char = 0; }

 protected:
  const tk::PublishedTable& Published() const override {
    static const tk::PublishedTable table = tk::PublishedTableOf<FuzzForm>("TForm1")
                                                .Member("ButtonGo", &FuzzForm::ButtonGo)
                                                .Member("ButtonBack", &FuzzForm::ButtonBack)
                                                .Member("Edit1", &FuzzForm::Edit1)
                                                .Member("MainMenu1", &FuzzForm::MainMenu1)
                                                .Member("MenuItemFile", &FuzzForm::MenuItemFile)
                                                .Member("MenuItemExit", &FuzzForm::MenuItemExit)
                                                .Member("MenuItemHelp", &FuzzForm::MenuItemHelp)
                                                .Handler("FormCreate", &FuzzForm::Click)
                                                .Handler("ButtonGoClick", &FuzzForm::Click)
                                                .Handler("MenuItemExitClick", &FuzzForm::Click)
                                                .Handler("Edit1KeyDown", &FuzzForm::KeyDown);
    return table;
  }
};

// Gives the window a size, as showing it would (never below its minimum), so that the controls
// are laid out from the rectangles just read; without mapping anything on the display.
void LayOut(tk::TForm& form, int width, int height) {
  GtkWidget* window = GTK_WIDGET(form.Window());
  GtkRequisition minimum;
  gtk_widget_get_preferred_size(window, &minimum, nullptr);
  GtkAllocation allocation{0, 0, std::max(width, minimum.width), std::max(height, minimum.height)};
  gtk_widget_size_allocate(window, &allocation);
}

// GTK warns whenever a control gets less room than its theme's minimum, which the layout does
// on purpose (each control keeps the exact rectangle it was given): those are dropped. Any
// other warning or critical means the layer misused GTK, and stops the run as a crash would.
GLogWriterOutput WriteLog(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
  const char* message = "";
  for (gsize i = 0; i < count; ++i)
    if (g_strcmp0(fields[i].key, "MESSAGE") == 0 && fields[i].length < 0)
      message = static_cast<const char*>(fields[i].value);
  if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
    if ((level & G_LOG_LEVEL_WARNING) && g_str_has_prefix(message, "Negative content ")) return G_LOG_WRITER_HANDLED;
    g_log_writer_default(level, fields, count, data);
    std::abort();
  }
  return g_log_writer_default(level, fields, count, data);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_log_set_writer_func(WriteLog, nullptr, nullptr);
  try {
    tk::Application->Initialize();
  } catch (const tk::Exception& error) {
    std::fprintf(stderr, "%s (run under tests/support/headless)\n", error.what());
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  {
    FuzzForm form;
    try {
      form.ReadDescription(text);
    } catch (const tk::Exception& error) {
      fuzz_support::CheckFaultMessage(error);
    }
    LayOut(form, 640, 480);
    LayOut(form, 200, 100);
  }
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  return 0;
}
