// The main window's handlers and the start page.
#include "Unit1.h"

#include "toolkit/widgets/dialogs.h"

// Drives a small browser window in which buttons, menu items and the address field all act on one
// shared web view, WebBrowser1. The form's components and handlers are registered by name in a
// table, and the component pointers start out null, so WebBrowser1 must be bound before FormCreate
// runs. FormCreate then loads the built-in page from memory, and later actions navigate, step
// through history or run scripts in whatever page is showing.
TForm1* Form1 = nullptr;

// HomePageUrl goes in twice, as the link's target and as its visible text. The green heading
// matters to the benchmark: paintwatch by default waits for pixels of exactly 0x008000, which is
// HTML's green. bench/floor.c carries its own copy of this markup, so change both together to keep
// the comparison fair.
const tk::UString StartPageHtml = tk::UString(
                                      u"<html><body><font size=\"+3\" color=\"green\">Tarnwick.</font><br>\n"
                                      u"<font size=\"+2\" color=\"blue\">for Halverd</font><br>\n"
                                      u"<font size=\"+1\" color=\"red\">Web Browser software.</font><br><br>\n"
                                      u"<a href=\"") +
                                  tk::UString(HomePageUrl) + u"\">" + tk::UString(HomePageUrl) +
                                  u"</a>\n"
                                  u"</body></html>";

TForm1::TForm1(tk::Component* Owner) : tk::TForm(Owner) {}

const tk::PublishedTable& TForm1::Published() const {
  // Built once, on the first call, then shared by every instance, which works because it holds
  // member pointers rather than objects. The strings must match the names used in the form
  // description, so a rename has to be made in both places.
  static const tk::PublishedTable table =
      tk::PublishedTableOf<TForm1>("TForm1")
          .Member("WebBrowser1", &TForm1::WebBrowser1)
          .Member("ButtonGo", &TForm1::ButtonGo)
          .Member("Edit1", &TForm1::Edit1)
          .Member("MainMenu1", &TForm1::MainMenu1)
          .Member("ButtonReload", &TForm1::ButtonReload)
          .Member("ButtonBack", &TForm1::ButtonBack)
          .Member("ButtonForward", &TForm1::ButtonForward)
          .Member("MenuItemFile", &TForm1::MenuItemFile)
          .Member("MenuItemExit", &TForm1::MenuItemExit)
          .Member("MenuItemEdit", &TForm1::MenuItemEdit)
          .Member("MenuItemSetSource", &TForm1::MenuItemSetSource)
          .Member("ButtonStop", &TForm1::ButtonStop)
          .Member("MenuItemDisableRightClick", &TForm1::MenuItemDisableRightClick)
          .Member("ButtonHome", &TForm1::ButtonHome)
          .Member("MenuItemHelp", &TForm1::MenuItemHelp)
          .Member("MenuItemAbout", &TForm1::MenuItemAbout)
          .Handler("ButtonGoClick", &TForm1::ButtonGoClick)
          .Handler("Edit1KeyDown", &TForm1::Edit1KeyDown)
          .Handler("ButtonBackClick", &TForm1::ButtonBackClick)
          .Handler("ButtonForwardClick", &TForm1::ButtonForwardClick)
          .Handler("ButtonReloadClick", &TForm1::ButtonReloadClick)
          .Handler("MenuItemExitClick", &TForm1::MenuItemExitClick)
          .Handler("MenuItemSetSourceClick", &TForm1::MenuItemSetSourceClick)
          .Handler("ButtonStopClick", &TForm1::ButtonStopClick)
          .Handler("MenuItemDisableRightClickClick", &TForm1::MenuItemDisableRightClickClick)
          .Handler("ButtonHomeClick", &TForm1::ButtonHomeClick)
          .Handler("FormCreate", &TForm1::FormCreate)
          .Handler("MenuItemAboutClick", &TForm1::MenuItemAboutClick);
  return table;
}

void TForm1::FormCreate(tk::Component*) { WebBrowser1->LoadFromStrings(StartPageHtml, u""); }

// Replaces the current page with the start page; the address field keeps its text.
void TForm1::MenuItemSetSourceClick(tk::Component*) { WebBrowser1->LoadFromStrings(StartPageHtml, u""); }

void TForm1::ButtonGoClick(tk::Component*) { WebBrowser1->Navigate(Edit1->Text()); }

void TForm1::Edit1KeyDown(tk::Component*, std::uint16_t& Key, char16_t&, tk::ShiftState) {
  // 13 is carriage return and 10 is line feed; other keys pass through to normal editing.
  if (Key != 13 && Key != 10) return;
  // Enter in an empty field leaves the current page as it is.
  if (Edit1->Text() == u"") return;
  WebBrowser1->Navigate(Edit1->Text());
}

void TForm1::ButtonBackClick(tk::Component*) { WebBrowser1->GoBack(); }

void TForm1::ButtonForwardClick(tk::Component*) { WebBrowser1->GoForward(); }

void TForm1::ButtonReloadClick(tk::Component*) { WebBrowser1->Reload(); }

void TForm1::ButtonStopClick(tk::Component*) { WebBrowser1->Stop(); }

// Goes to the home page on the web, not to the built-in start page.
void TForm1::ButtonHomeClick(tk::Component*) { WebBrowser1->Navigate(tk::UString(HomePageUrl)); }

void TForm1::MenuItemDisableRightClickClick(tk::Component*) {
  // Returning false from oncontextmenu cancels the browser's menu. The handler belongs to the
  // current document, so a reload or a move to another page drops it, as the alert below tells the
  // user about reloading.
  WebBrowser1->EvaluateJavaScript(u"document.oncontextmenu = function(){return false;}");
  WebBrowser1->EvaluateJavaScript(
      u"window.alert(\"今のブラウザの表示ページで右クリックを禁止しました。リロードで設定は消えます。\");");
}

void TForm1::MenuItemAboutClick(tk::Component*) {
  tk::DialogService().MessageDialog(u"Tarnwick\n" + tk::UString(HomePageUrl), tk::mtInformation, {tk::mbOK}, 0);
}

void TForm1::MenuItemExitClick(tk::Component*) { Close(); }
