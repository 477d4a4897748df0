// The main window's handlers and the start page.
#include "Unit1.h"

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

void TForm1::ButtonGoClick(tk::Component*) {}

void TForm1::Edit1KeyDown(tk::Component*, std::uint16_t&, char16_t&, tk::ShiftState) {}

void TForm1::ButtonBackClick(tk::Component*) {}

void TForm1::ButtonForwardClick(tk::Component*) {}

void TForm1::ButtonReloadClick(tk::Component*) {}

void TForm1::ButtonStopClick(tk::Component*) {}

void TForm1::ButtonHomeClick(tk::Component*) {}

void TForm1::MenuItemDisableRightClickClick(tk::Component*) {}

void TForm1::MenuItemAboutClick(tk::Component*) {}

void TForm1::MenuItemExitClick(tk::Component*) {}
