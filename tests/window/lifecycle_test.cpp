/*
 * Checks that the main form and the main loop begin and end together, and what a separate program
 * does when something is thrown at its start. The loop tests queue a step that runs inside the
 * loop, where Form1 exists, and keep what they see in locals, because Form1 is null again once the
 * loop returns. A step has to close the form, or Run would not come back. The program tests
 * compare an exit code and a printed line.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <string>

#include "Unit1.h"
#include "support/main_loop.h"
#include "toolkit/widgets/application.h"
#include "toolkit/widgets/dialogs.h"

namespace {

using namespace testing_support;
using tk::Application;

// Runs the main loop with Application and calls step once, from inside the loop.
template <class Step>
void RunApplication(Step step) {
  // At low priority, ready sources of higher priority go first. Passing the address of step is
  // enough, since Run does not return before the loop has ended.
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer data) -> gboolean {
        (*static_cast<Step*>(data))();
        return G_SOURCE_REMOVE;
      },
      &step, nullptr);
  Application->Run();
}

TEST(Lifecycle, TheFirstFormAskedForIsTheMainFormWhileTheLoopRuns) {
  Application->CreateForm(Form1);
  // CreateForm has only noted the request here; the form is built once the loop is started.
  EXPECT_EQ(Form1, nullptr);
  bool seen = false;
  RunApplication([&] {
    seen = Form1 != nullptr && Application->MainForm() == Form1 && gtk_widget_get_visible(GTK_WIDGET(Form1->Window()));
    Form1->Close();
  });
  EXPECT_TRUE(seen);
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST(Lifecycle, TheWindowsCloseButtonEndsTheLoop) {
  Application->CreateForm(Form1);
  RunApplication([] {
    // What the window manager's close button sends.
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    // The event needs a reference of its own to the window, because gdk_event_free drops one.
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(Form1->Window()))));
    gtk_main_do_event(event);
    gdk_event_free(event);
  });
  EXPECT_EQ(Form1, nullptr);
}

TEST(Lifecycle, ABoxNoFormAsksForBelongsToTheMainForm) {
  Application->CreateForm(Form1);
  GtkWindow* parent = nullptr;
  bool asked = false;
  RunApplication([&] {
    // Another window is the active one, and no form's event is being handled.
    tk::WidgetHandle other(gtk_window_new(GTK_WINDOW_TOPLEVEL), nullptr);
    gtk_widget_show(other.get());
    gtk_window_present(GTK_WINDOW(other.get()));
    RunUntil([&] { return gtk_window_is_active(GTK_WINDOW(other.get())); });
    // MessageDialog does not return until the box is answered, so a timer has to answer it from
    // inside the box's loop. It keeps ticking until the box is mapped.
    const guint watch = g_timeout_add(
        20,
        [](gpointer data) -> gboolean {
          GList* windows = gtk_window_list_toplevels();
          for (GList* item = windows; item; item = item->next)
            if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data))) {
              *static_cast<GtkWindow**>(data) = gtk_window_get_transient_for(GTK_WINDOW(item->data));
              gtk_dialog_response(GTK_DIALOG(item->data), tk::mbOK);
            }
          g_list_free(windows);
          return G_SOURCE_CONTINUE;
        },
        &parent);
    tk::DialogService().MessageDialog(u"from nowhere", tk::mtInformation, {tk::mbOK}, 0);
    g_source_remove(watch);
    // Compared before Close, which leaves Form1 null.
    asked = parent == Form1->Window();
    Form1->Close();
  });
  EXPECT_TRUE(asked);
}

struct Outcome {
  int exit_status;
  std::string output;
};

// Runs the program to its end and captures its standard output. If it cannot be started, the
// status is -1 and the error's text takes the output's place, so a failed comparison prints the
// reason.
Outcome RunProgram(const char* path) {
  char* out = nullptr;
  int status = -1;
  const char* argv[] = {path, nullptr};
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, nullptr,
                    &status, &error)) {
    std::string message = error->message;
    g_error_free(error);
    return {-1, message};
  }
  // The status is in wait format: on Linux an exit code of 3 arrives as 768. A program ended by a
  // signal has no exit code and gives -1.
  Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, out ? out : ""};
  g_free(out);
  return outcome;
}

TEST(ProgramEntry, AnExceptionWhileTheFormIsBuiltIsShownAndTheExitCodeIsZero) {
  const Outcome outcome = RunProgram(ENTRY_EXCEPTION);
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.output, "type=" + std::to_string(tk::mtError) + " ok-only=1 help=0 text=[Form failed: 壊れた]\n");
}

TEST(ProgramEntry, AnythingElseThrownIsShownWithAnEmptyMessage) {
  const Outcome outcome = RunProgram(ENTRY_OTHER);
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.output, "type=" + std::to_string(tk::mtError) + " ok-only=1 help=0 text=[]\n");
}

}  // namespace
