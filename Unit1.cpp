// The main window's handlers and the start page.
#include "Unit1.h"

#include "toolkit/dialogs.h"

TForm1* Form1 = nullptr;

const tk::UString StartPageHtml =
    tk::UString(u"<html><body><font size=\"+3\" color=\"green\">Tarnwick.</font><br>\n"
                u"<font size=\"+2\" color=\"blue\">for Halverd</font><br>\n"
                u"<font size=\"+1\" color=\"red\">Web Browser software.</font><br><br>\n"
                u"<a href=\"") +
    tk::UString(HomePageUrl) + u"\">" + tk::UString(HomePageUrl) +
    u"</a>\n"
    u"</body></html>";

TForm1::TForm1(tk::Component* Owner) : tk::TForm(Owner) {}

tk::PublishedTable TForm1::Published() {
  return tk::PublishedTable("TForm1")
      .Member("WebBrowser1", WebBrowser1)
      .Member("ButtonGo", ButtonGo)
      .Member("Edit1", Edit1)
      .Member("MainMenu1", MainMenu1)
      .Member("ButtonReload", ButtonReload)
      .Member("ButtonBack", ButtonBack)
      .Member("ButtonForward", ButtonForward)
      .Member("MenuItemFile", MenuItemFile)
      .Member("MenuItemExit", MenuItemExit)
      .Member("MenuItemEdit", MenuItemEdit)
      .Member("MenuItemSetSource", MenuItemSetSource)
      .Member("ButtonStop", ButtonStop)
      .Member("MenuItemDisableRightClick", MenuItemDisableRightClick)
      .Member("ButtonHome", ButtonHome)
      .Member("MenuItemHelp", MenuItemHelp)
      .Member("MenuItemAbout", MenuItemAbout)
      .Handler("ButtonGoClick", this, &TForm1::ButtonGoClick)
      .Handler("Edit1KeyDown", this, &TForm1::Edit1KeyDown)
      .Handler("ButtonBackClick", this, &TForm1::ButtonBackClick)
      .Handler("ButtonForwardClick", this, &TForm1::ButtonForwardClick)
      .Handler("ButtonReloadClick", this, &TForm1::ButtonReloadClick)
      .Handler("MenuItemExitClick", this, &TForm1::MenuItemExitClick)
      .Handler("MenuItemSetSourceClick", this, &TForm1::MenuItemSetSourceClick)
      .Handler("ButtonStopClick", this, &TForm1::ButtonStopClick)
      .Handler("MenuItemDisableRightClickClick", this, &TForm1::MenuItemDisableRightClickClick)
      .Handler("ButtonHomeClick", this, &TForm1::ButtonHomeClick)
      .Handler("FormCreate", this, &TForm1::FormCreate)
      .Handler("MenuItemAboutClick", this, &TForm1::MenuItemAboutClick);
}

void TForm1::FormCreate(tk::Component*) { WebBrowser1->LoadFromStrings(StartPageHtml, u""); }

void TForm1::MenuItemSetSourceClick(tk::Component*) { WebBrowser1->LoadFromStrings(StartPageHtml, u""); }

void TForm1::ButtonGoClick(tk::Component*) { WebBrowser1->Navigate(Edit1->Text()); }

void TForm1::Edit1KeyDown(tk::Component*, std::uint16_t& Key, char16_t&, tk::ShiftState) {
  if (Key != 13 && Key != 10) return;
  if (Edit1->Text() == u"") return;
  WebBrowser1->Navigate(Edit1->Text());
}

void TForm1::ButtonBackClick(tk::Component*) { WebBrowser1->GoBack(); }

void TForm1::ButtonForwardClick(tk::Component*) { WebBrowser1->GoForward(); }

void TForm1::ButtonReloadClick(tk::Component*) { WebBrowser1->Reload(); }

void TForm1::ButtonStopClick(tk::Component*) { WebBrowser1->Stop(); }

void TForm1::ButtonHomeClick(tk::Component*) { WebBrowser1->Navigate(tk::UString(HomePageUrl)); }

void TForm1::MenuItemDisableRightClickClick(tk::Component*) {
  WebBrowser1->EvaluateJavaScript(u"document.oncontextmenu = function(){return false;}");
  WebBrowser1->EvaluateJavaScript(
      u"window.alert(\"今のブラウザの表示ページで右クリックを禁止しました。リロードで設定は消えます。\");");
}

void TForm1::MenuItemAboutClick(tk::Component*) {
  tk::DialogService().MessageDialog(u"Tarnwick\n" + tk::UString(HomePageUrl), tk::mtInformation, {tk::mbOK}, 0);
}

void TForm1::MenuItemExitClick(tk::Component*) { Close(); }
