#include "toolkit/widgets/application.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/core/dryrun.h"
#include "toolkit/core/startup.h"
#include "toolkit/widgets/closerequests.h"
#include "toolkit/widgets/desktopentry.h"
#include "toolkit/widgets/dialogowner.h"
#include "toolkit/widgets/dialogs.h"
#include "toolkit/widgets/gtk_support.h"

namespace tk {
namespace {

// Compact controls: a form gives each control an exact size in a dense row, and the theme's
// generous padding would not fit it. Everything else keeps the desktop theme's look.
constexpr const char* kCompactControls =
    ".tk-client-area button { padding: 0 4px; min-height: 0; min-width: 0; }\n"
    ".tk-client-area entry { padding-top: 0; padding-bottom: 0; min-height: 0; }\n";

void InstallStyle() {
  RefPtr<GtkCssProvider> css = RefPtr<GtkCssProvider>::Adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(css.get(), kCompactControls, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// The program's name for the desktop (window class, and where GLib looks things up), taken
// from the executable as GTK would from argv[0].
void SetProgramName() {
  if (g_get_prgname()) return;
  const GPtr<char> path(g_file_read_link("/proc/self/exe", nullptr));
  if (!path) return;
  g_set_prgname(TakeText(g_path_get_basename(path.get())).c_str());
}

// The window icons: every image the program embeds in the resource folder /icons, one per
// size, so that the desktop can pick the size it shows. Anything there that is not an image
// is passed over; a program that embeds none keeps GTK's default.
constexpr const char* kIconFolder = "/icons/";

void InstallWindowIcons() {
  const GPtr<char*> names(g_resources_enumerate_children(kIconFolder, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
  if (!names) return;
  std::vector<RefPtr<GdkPixbuf>> icons;
  for (char** name = names.get(); *name; ++name) {
    if (g_str_has_suffix(*name, "/")) continue;  // a subfolder
    const std::string path = std::string(kIconFolder) + *name;
    GErrorPtr error;
    RefPtr<GdkPixbuf> icon = RefPtr<GdkPixbuf>::Adopt(gdk_pixbuf_new_from_resource(path.c_str(), error.out()));
    if (icon) icons.push_back(std::move(icon));
  }
  if (icons.empty()) return;
  // Smallest first: the order the resources come in is not defined, and a fixed one keeps the
  // window's icon property the same from run to run.
  std::sort(icons.begin(), icons.end(), [](const RefPtr<GdkPixbuf>& a, const RefPtr<GdkPixbuf>& b) {
    return gdk_pixbuf_get_width(a.get()) < gdk_pixbuf_get_width(b.get());
  });
  GPtr<GList> list;
  for (auto icon = icons.rbegin(); icon != icons.rend(); ++icon)
    list.reset(g_list_prepend(list.release(), icon->get()));
  // GTK keeps its own references to the images.
  gtk_window_set_default_icon_list(list.get());
}

}  // namespace

TApplication::TApplication()
    : Component(nullptr), sink_(ExceptionSinkSlot(), []() noexcept { Application->HandleException(); }) {
  // A box that no form's event asks for belongs to the main form.
  SetDefaultDialogOwner([this]() -> GtkWindow* { return main_form_ ? main_form_->Window() : nullptr; });
}
TApplication::~TApplication() = default;

void TApplication::Initialize() {
  if (gdk_display_get_default()) return;
  SetProgramName();
  RunStartupSteps(StartupPhase::BeforeDisplay);
  if (!gtk_init_check(nullptr, nullptr)) throw Exception(u"Cannot open the display.");
  RunStartupSteps(StartupPhase::DisplayOpen);
  DeliverCloseRequests();
  InstallStyle();
  InstallWindowIcons();
  NameWindowsAfterDesktopEntry();
}

void TApplication::Run() {
  // Whatever happens, the forms end with the loop.
  struct FormsGuard {
    TApplication& app;
    ~FormsGuard() {
      app.main_form_ = nullptr;
      app.DestroyComponents();
      for (const FormRequest& request : app.requests_) request.forget();
      app.requests_.clear();
    }
  } guard{*this};

  terminated_ = false;
  for (const FormRequest& request : requests_) {
    TForm* form = request.create();
    if (!main_form_) main_form_ = form;
  }
  if (!main_form_ || terminated_) return;
  main_form_->AddCloseListener([this] { Terminate(); });
  main_form_->Show();
  const GPtr<GMainLoop> loop(g_main_loop_new(nullptr, FALSE));
  loop_ = loop.get();
  if (!terminated_) g_main_loop_run(loop_);
  loop_ = nullptr;
}

void TApplication::Terminate() {
  Gate({Act::Terminate, this}, [&] {
    terminated_ = true;
    if (loop_) g_main_loop_quit(loop_);
  });
}

void TApplication::ShowException(const Exception& error) noexcept {
  try {
    DialogService().MessageDialog(error.Message(), mtError, {mbOK}, 0);
  } catch (...) {
    // The box itself failed: the message must still reach someone.
    std::fprintf(stderr, "Error: %s\n", error.what());
  }
}

void TApplication::HandleException() noexcept {
  try {
    throw;
  } catch (const Exception& error) {
    ShowException(error);
  } catch (const std::exception& error) {
    ShowException(Exception(FromUtf8(error.what())));
  } catch (...) {
    ShowException(Exception(u""));
  }
}

namespace {
TApplication& TheApplication() {
  static TApplication application;
  return application;
}
}  // namespace

TApplication* const Application = &TheApplication();

}  // namespace tk
