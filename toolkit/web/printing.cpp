#include "toolkit/web/printing.h"

#include <algorithm>
#include <memory>
#include <string>

#include "toolkit/core/filenames.h"
#include "toolkit/widgets/gtk_support.h"
#include "toolkit/widgets/recentfiles.h"
#include "toolkit/widgets/savequestion.h"

namespace tk {
namespace {

constexpr std::string_view kPdf = ".pdf";

// The file a print to file proposes: the page's title as a plain, safe name, in the folder
// downloads are proposed.
std::string ProposedFile(WebKitWebView* view) {
  // A title is one name: its slashes are not folders.
  std::string title = webkit_web_view_get_title(view) ? webkit_web_view_get_title(view) : "";
  std::replace(title.begin(), title.end(), '/', '_');
  std::replace(title.begin(), title.end(), '\\', '_');
  std::string name = SafeFileName(title, "page");
  // A PDF's own title often names the file already.
  if (name.size() > kPdf.size() && g_ascii_strcasecmp(name.c_str() + name.size() - kPdf.size(), kPdf.data()) == 0)
    name.resize(name.size() - kPdf.size());
  return TakeText(g_build_filename(DefaultSaveFolder().c_str(), (name + std::string(kPdf)).c_str(), nullptr));
}

void ProposeFile(WebKitPrintOperation* operation, WebKitWebView* view) {
  RefPtr<GtkPrintSettings> settings(webkit_print_operation_get_print_settings(operation));
  if (!settings) settings = RefPtr<GtkPrintSettings>::Adopt(gtk_print_settings_new());
  const std::string uri = TakeText(g_filename_to_uri(ProposedFile(view).c_str(), nullptr, nullptr));
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.c_str());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  webkit_print_operation_set_print_settings(operation, settings.get());
}

// The file printed to, if the box printed to one.
std::string PrintedFile(WebKitPrintOperation* operation) {
  GtkPrintSettings* settings = webkit_print_operation_get_print_settings(operation);
  const char* uri = settings ? gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI) : nullptr;
  return uri ? uri : "";
}

// The job runs on after the box has gone; it notes the file once it has written it.
void KeepJobOutOfRecentFiles(WebKitPrintOperation* operation) {
  const std::string uri = PrintedFile(operation);
  if (uri.empty()) return;
  auto done = std::make_shared<bool>(false);
  auto mark = +[](WebKitPrintOperation*, gpointer done) { *static_cast<std::shared_ptr<bool>*>(done)->get() = true; };
  g_signal_connect_data(
      operation, "finished", G_CALLBACK(mark), new std::shared_ptr<bool>(done),
      [](gpointer done, GClosure*) { delete static_cast<std::shared_ptr<bool>*>(done); }, GConnectFlags(0));
  KeepOutOfRecentFiles(uri, [done] { return !*done; });
}

}  // namespace

bool Printing::Run(WebKitPrintOperation* operation) {
  if (open_) return false;
  RefPtr<WebKitPrintOperation> held(operation);
  if (!held) held = RefPtr<WebKitPrintOperation>::Adopt(webkit_print_operation_new(view_));
  ProposeFile(held.get(), view_);
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view_));
  open_ = true;
  // Modal: returns once the user has answered the box.
  const WebKitPrintOperationResponse response =
      webkit_print_operation_run_dialog(held.get(), GTK_IS_WINDOW(window) ? GTK_WINDOW(window) : nullptr);
  open_ = false;
  if (response == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) KeepJobOutOfRecentFiles(held.get());
  return true;
}

}  // namespace tk
