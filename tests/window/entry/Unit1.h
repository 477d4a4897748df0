// A stand-in main form whose creation fails, for the tests of the program entry.
#pragma once

#include "toolkit/widgets/forms.h"

class TForm1 : public tk::TForm {
 public:
  explicit TForm1(tk::Component* Owner);
};

extern TForm1* Form1;
