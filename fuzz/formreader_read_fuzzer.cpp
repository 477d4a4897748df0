// Fuzzes the whole form reader: each input is read into a new form with a few published
// members, the way a form class reads its description, and the form is laid out and destroyed.
// Needs a display (run it under tests/support/headless). The form's names follow the
// program's main window, so that Unit1.form and its variants make good seeds.
//
// Inputs that would create a TWebBrowser are left out: each web view costs about half a second
// here, which would bring the run down to a few inputs a second. The window tests read one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/fault_message.h"
#include "toolkit/application.h"
#include "toolkit/exception.h"
#include "toolkit/formreader.h"
#include "toolkit/forms.h"
#include "toolkit/menus.h"
#include "toolkit/stdctrls.h"
#include "toolkit/webbrowser.h"

namespace {

class FuzzForm : public tk::TForm {
 public:
  tk::TButton* ButtonGo;
  tk::TButton* ButtonBack;
  tk::TEdit* Edit1;
  tk::TMainMenu* MainMenu1;
  tk::TMenuItem* MenuItemFile;
  tk::TMenuItem* MenuItemExit;
  tk::TMenuItem* MenuItemHelp;

  FuzzForm() : tk::TForm(nullptr) {}

  void Click(tk::Component*) {}
  void KeyDown(tk::Component*, std::uint16_t& key, char16_t& key_char, tk::ShiftState) { key = 0, key_char = 0; }

 protected:
  tk::PublishedTable Published() override {
    return tk::PublishedTable("TForm1")
        .Member("ButtonGo", ButtonGo)
        .Member("ButtonBack", ButtonBack)
        .Member("Edit1", Edit1)
        .Member("MainMenu1", MainMenu1)
        .Member("MenuItemFile", MenuItemFile)
        .Member("MenuItemExit", MenuItemExit)
        .Member("MenuItemHelp", MenuItemHelp)
        .Handler("FormCreate", this, &FuzzForm::Click)
        .Handler("ButtonGoClick", this, &FuzzForm::Click)
        .Handler("MenuItemExitClick", this, &FuzzForm::Click)
        .Handler("Edit1KeyDown", this, &FuzzForm::KeyDown);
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

bool CreatesWebBrowser(const tk::DescriptionObject& object) {
  if (object.class_name == tk::TWebBrowser::kClassName) return true;
  for (const auto& child : object.children)
    if (CreatesWebBrowser(child)) return true;
  return false;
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
  try {
    // -1 keeps the input out of the corpus.
    if (CreatesWebBrowser(tk::ParseFormDescription(text))) return -1;
  } catch (const tk::Exception&) {
    // The reader below reports the same fault.
  }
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
