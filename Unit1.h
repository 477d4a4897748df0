// The main window of Tarnwick: a row of navigation buttons and an address field, a web view
// below them and a File/Edit/Help menu. Its components and their bindings are described in
// Unit1.form; this class holds the handlers.
#pragma once

#include <cstdint>
#include <string_view>

#include "toolkit/forms.h"
#include "toolkit/menus.h"
#include "toolkit/stdctrls.h"
#include "toolkit/webbrowser.h"

class TForm1 : public tk::TForm {
 public:
  tk::TWebBrowser* WebBrowser1;
  tk::TButton* ButtonGo;
  tk::TEdit* Edit1;
  tk::TMainMenu* MainMenu1;
  tk::TButton* ButtonReload;
  tk::TButton* ButtonBack;
  tk::TButton* ButtonForward;
  tk::TMenuItem* MenuItemFile;
  tk::TMenuItem* MenuItemExit;
  tk::TMenuItem* MenuItemEdit;
  tk::TMenuItem* MenuItemSetSource;
  tk::TButton* ButtonStop;
  tk::TMenuItem* MenuItemDisableRightClick;
  tk::TButton* ButtonHome;
  tk::TMenuItem* MenuItemHelp;
  tk::TMenuItem* MenuItemAbout;

  void ButtonGoClick(tk::Component* Sender);
  void Edit1KeyDown(tk::Component* Sender, std::uint16_t& Key, char16_t& KeyChar, tk::ShiftState Shift);
  void ButtonBackClick(tk::Component* Sender);
  void ButtonForwardClick(tk::Component* Sender);
  void ButtonReloadClick(tk::Component* Sender);
  void MenuItemExitClick(tk::Component* Sender);
  void MenuItemSetSourceClick(tk::Component* Sender);
  void ButtonStopClick(tk::Component* Sender);
  void MenuItemDisableRightClickClick(tk::Component* Sender);
  void ButtonHomeClick(tk::Component* Sender);
  void FormCreate(tk::Component* Sender);
  void MenuItemAboutClick(tk::Component* Sender);

  explicit TForm1(tk::Component* Owner);

 protected:
  tk::PublishedTable Published() override;
};

extern TForm1* Form1;

// The maker's home page: the Home button, the start page's link and the About box show it.
inline constexpr std::u16string_view HomePageUrl = u"http://www.halverd.example/";

// The built-in start page.
extern const tk::UString StartPageHtml;
