// The main window of Tarnwick: a row of navigation buttons and an address field, a web view
// below them and a File/Edit/Help menu. Its components and their bindings are described in
// Unit1.form; this class holds the handlers.
#pragma once

#include <cstdint>
#include <string_view>

#include "toolkit/web/webbrowser.h"
#include "toolkit/widgets/forms.h"
#include "toolkit/widgets/menus.h"
#include "toolkit/widgets/stdctrls.h"

class TForm1 : public tk::TForm {
 public:
  tk::TWebBrowser* WebBrowser1 = nullptr;
  tk::TButton* ButtonGo = nullptr;
  tk::TEdit* Edit1 = nullptr;
  tk::TMainMenu* MainMenu1 = nullptr;
  tk::TButton* ButtonReload = nullptr;
  tk::TButton* ButtonBack = nullptr;
  tk::TButton* ButtonForward = nullptr;
  tk::TMenuItem* MenuItemFile = nullptr;
  tk::TMenuItem* MenuItemExit = nullptr;
  tk::TMenuItem* MenuItemEdit = nullptr;
  tk::TMenuItem* MenuItemSetSource = nullptr;
  tk::TButton* ButtonStop = nullptr;
  tk::TMenuItem* MenuItemDisableRightClick = nullptr;
  tk::TButton* ButtonHome = nullptr;
  tk::TMenuItem* MenuItemHelp = nullptr;
  tk::TMenuItem* MenuItemAbout = nullptr;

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
  const tk::PublishedTable& Published() const override;
};

extern TForm1* Form1;

// The maker's home page: the Home button, the start page's link and the About box show it.
inline constexpr std::u16string_view HomePageUrl = u"http://www.halverd.example/";

// The built-in start page.
extern const tk::UString StartPageHtml;
