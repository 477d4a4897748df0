// Fuzzes the form reader's parser, which needs no display. Any text must either parse or raise
// a tk::Exception whose message names a line; whatever parses must read back the same after
// being written out again, so that a mis-read quote, code or number shows up as well as a crash.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fault_message.h"
#include "toolkit/core/exception.h"
#include "toolkit/core/formreader.h"

namespace {

[[noreturn]] void Stop(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// A text as the reader takes it: quoted runs, with control characters as #codes.
std::string Quote(const tk::UString& text) {
  std::string out;
  tk::UString run;
  auto flush = [&] {
    if (run.empty()) return;
    out += '\'';
    for (char c : tk::ToUtf8(run)) {
      if (c == '\'') out += '\'';
      out += c;
    }
    out += '\'';
    run.clear();
  };
  for (char16_t c : text) {
    if (c < 0x20 || c == 0x7F) {
      flush();
      out += '#' + std::to_string(static_cast<unsigned>(c));
    } else {
      run += c;
    }
  }
  flush();
  return out.empty() ? "''" : out;
}

std::string Number(const tk::PropertyValue& value) {
  char buffer[512];
  const bool integral = value.kind == tk::PropertyValue::Kind::Integer;
  const auto result = integral ? std::to_chars(buffer, buffer + sizeof buffer, value.number, std::chars_format::fixed)
                               : std::to_chars(buffer, buffer + sizeof buffer, value.number);
  if (result.ec != std::errc()) Stop("cannot write number");
  std::string text(buffer, result.ptr);
  // A number written without a point or exponent would read back as an integer.
  if (!integral && text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string Value(const tk::PropertyValue& value) {
  using Kind = tk::PropertyValue::Kind;
  switch (value.kind) {
    case Kind::Integer:
    case Kind::Number:
      return Number(value);
    case Kind::Text:
      return Quote(value.text);
    case Kind::Identifier:
      return value.identifier;
    case Kind::List: {
      std::string out = "[";
      for (std::size_t i = 0; i < value.items.size(); ++i) out += (i ? ", " : "") + value.items[i];
      return out + "]";
    }
  }
  Stop("unknown value kind");
}

void Write(const tk::DescriptionObject& object, std::string& out, int depth) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  out += indent + "object " + object.name + ": " + object.class_name + "\n";
  for (const auto& property : object.properties)
    out += indent + "  " + property.name + " = " + Value(property.value) + "\n";
  for (const auto& child : object.children) Write(child, out, depth + 1);
  out += indent + "end\n";
}

bool SameValue(const tk::PropertyValue& a, const tk::PropertyValue& b) {
  return a.kind == b.kind && a.number == b.number && std::signbit(a.number) == std::signbit(b.number) &&
         a.text == b.text && a.identifier == b.identifier && a.items == b.items;
}

bool SameObject(const tk::DescriptionObject& a, const tk::DescriptionObject& b) {
  if (a.name != b.name || a.class_name != b.class_name || a.properties.size() != b.properties.size() ||
      a.children.size() != b.children.size())
    return false;
  for (std::size_t i = 0; i < a.properties.size(); ++i)
    if (a.properties[i].name != b.properties[i].name || !SameValue(a.properties[i].value, b.properties[i].value))
      return false;
  for (std::size_t i = 0; i < a.children.size(); ++i)
    if (!SameObject(a.children[i], b.children[i])) return false;
  return true;
}

// Lines only go forward: each property and child lies between its object's first line and its 'end'.
void CheckLines(const tk::DescriptionObject& object) {
  int last = object.line;
  for (const auto& property : object.properties) {
    if (property.line <= last) Stop("property line out of order");
    last = property.line;
  }
  for (const auto& child : object.children) {
    if (child.line <= object.line) Stop("child line out of order");
    CheckLines(child);
    if (child.end_line > last) last = child.end_line;
  }
  if (object.end_line <= last) Stop("'end' line out of order");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tk::DescriptionObject root;
  try {
    root = tk::ParseFormDescription(text);
  } catch (const tk::Exception& error) {
    fuzz_support::CheckFaultMessage(error);
    return 0;
  }
  CheckLines(root);
  std::string written;
  Write(root, written, 0);
  try {
    if (!SameObject(root, tk::ParseFormDescription(written))) Stop("read back differently:\n" + written);
  } catch (const tk::Exception& error) {
    Stop(std::string("cannot read back: ") + error.what() + "\n" + written);
  }
  return 0;
}
