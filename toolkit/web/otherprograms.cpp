/*
 * Takes addresses meant for other programs away from the view and offers them to the program the
 * desktop names. They come in two ways, through Offer and through the view's navigation decisions;
 * both apply the same test and post Ask, so that no dialog runs inside the signal or call that led
 * to it. Only the address is passed on: Ask looks the program up afresh.
 */
#include "toolkit/web/otherprograms.h"

#include "toolkit/core/otherschemes.h"
#include "toolkit/widgets/dialogs.h"

namespace tk {
namespace {

// Null both for an address without a scheme and for a scheme no program is registered for.
RefPtr<GAppInfo> ProgramFor(const std::string& address) {
  const std::string scheme = SchemeOfAddress(address);
  if (scheme.empty()) return RefPtr<GAppInfo>();
  return RefPtr<GAppInfo>::Adopt(g_app_info_get_default_for_uri_scheme(scheme.c_str()));
}

void Open(GAppInfo* program, const std::string& address, GtkWidget* view) {
  // A one-item list on the stack, enough for a call that only reads it; hence also the const_cast.
  GList uris{const_cast<char*>(address.c_str()), nullptr, nullptr};
  const RefPtr<GdkAppLaunchContext> context =
      RefPtr<GdkAppLaunchContext>::Adopt(gdk_display_get_app_launch_context(gtk_widget_get_display(view)));
  GErrorPtr error;
  if (g_app_info_launch_uris(program, &uris, G_APP_LAUNCH_CONTEXT(context.get()), error.out())) return;
  DialogService().MessageDialog(
      FromUtf8(std::string(g_app_info_get_display_name(program)) + " could not be started:\n" + error->message),
      mtError, {mbOK}, 0);
}

// Asks GIO, which reads the desktop's lists of programs, only of schemes the view does not load.
bool ForOtherProgram(const std::string& address) {
  // The second argument stands for whether a program exists. An address that counts even without
  // one is settled by the first call, and ProgramFor is reached only where its answer makes the
  // difference.
  return IsForOtherProgram(address, false) || (IsForOtherProgram(address, true) && ProgramFor(address));
}

}  // namespace

OtherPrograms::OtherPrograms(WebKitWebView* view) : view_(view) {
  Connect<&OtherPrograms::DecidePolicy>(view, "decide-policy", this);
}

// The view is held by a plain pointer, so it must still exist here.
OtherPrograms::~OtherPrograms() { g_signal_handlers_disconnect_by_data(view_, this); }

bool OtherPrograms::Offer(const std::string& address) {
  if (!ForOtherProgram(address)) return false;
  // Captures a copy of the address: the caller's string may be gone when the question is asked.
  questions_.Post([this, address] { Ask(address); });
  return true;
}

gboolean OtherPrograms::DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const std::string address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!ForOtherProgram(address)) return FALSE;
  // Never loaded, so the page stays; asked about only where the user clicked for it, so that a
  // page cannot put question after question to the user.
  webkit_policy_decision_ignore(decision);
  if (webkit_navigation_action_is_user_gesture(action)) questions_.Post([this, address] { Ask(address); });
  return TRUE;
}

void OtherPrograms::Ask(const std::string& address) {
  const RefPtr<GAppInfo> program = ProgramFor(address);
  // Reached for addresses that count as another program's even when none is installed.
  if (!program) {
    DialogService().MessageDialog(
        FromUtf8("No program on this computer opens " + SchemeOfAddress(address) + ": addresses.\n\n" + address),
        mtInformation, {mbOK}, 0);
    return;
  }
  const std::string question =
      std::string("Open with ") + g_app_info_get_display_name(program.get()) + "?\n\n" + address;
  if (DialogService().MessageDialog(FromUtf8(question), mtConfirmation, {mbYes, mbNo}, 0) == mbYes)
    Open(program.get(), address, GTK_WIDGET(view_));
}

}  // namespace tk
