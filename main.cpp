// Tarnwick's entry point: bring the application up, ask for the main window, run until it
// closes. Whatever escapes is shown to the user; the exit code is 0 either way.
#include "Unit1.h"
#include "toolkit/widgets/application.h"

int main() {
  using tk::Application;
  try {
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
  } catch (const tk::Exception& error) {
    Application->ShowException(error);
  } catch (...) {
    try {
      throw tk::Exception(u"");
    } catch (const tk::Exception& error) {
      Application->ShowException(error);
    }
  }
  return 0;
}
