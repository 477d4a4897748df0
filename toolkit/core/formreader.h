// The form reader. A form description is text: nested objects, one property a line:
//
//   object Form1: TForm1
//     Caption = 'Title'            texts in single quotes ('' for a quote, #13 for a code)
//     ClientWidth = 484            numbers, True/False, names, sets such as [Left, Top]
//     OnCreate = FormCreate        events name a handler of the form's published table
//     object Button1: TButton      a component of the form, child of the enclosing object
//       Position.X = 8.0
//     end
//   end
//
// Components are created by class name from the registry of component classes (classes.h),
// owned by the root, stored in the root's published member of the same name, and given their
// properties in order. Any fault raises an Exception whose message starts with "line N:".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/properties.h"
#include "toolkit/core/published.h"

namespace tk {

struct DescriptionProperty {
  int line = 0;
  std::string name;  // a dotted path such as Size.Width
  PropertyValue value;
};

struct DescriptionObject {
  int line = 0;
  int end_line = 0;
  std::string name;
  std::string class_name;
  std::vector<DescriptionProperty> properties;
  std::vector<DescriptionObject> children;
};

// Checks syntax only; classes and names are checked when the description is applied.
DescriptionObject ParseFormDescription(std::string_view text);

// Reads the description into root, a component of the form class that table describes: the
// description's root object is root itself.
void ReadFormDescription(Component& root, const PublishedTable& table, std::string_view text);

// The description embedded in the program for a form class: the resource /forms/<class name>.
std::string FormDescriptionResource(std::string_view class_name);

}  // namespace tk
