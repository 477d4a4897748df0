/*
 * Turns the text of a form description into live components in two passes. Parser walks the text
 * line by line with a LineScanner and returns a tree of DescriptionObject, without looking at any
 * class. Builder then walks that tree against the root's PublishedTable: it creates each child,
 * stores it in the root's member, sets its properties and binds its events. Faults found in the
 * text or the tree go through Fail, so the line numbers recorded while parsing are carried in the
 * tree for the second pass to report.
 */
#include "toolkit/core/formreader.h"

#include <gio/gio.h>

#include <charconv>
#include <functional>
#include <map>
#include <set>

#include "toolkit/core/classes.h"
#include "toolkit/core/exception.h"
#include "toolkit/core/glib_ptr.h"

namespace tk {
namespace {

// Bounds the recursion of Parser::Object and, since the tree is no deeper, of Builder::Apply. The
// root is depth 0, so an object at depth 32 is still read and one at 33 fails.
constexpr int kMaxDepth = 32;

[[noreturn]] void Fail(int line, const std::string& what) {
  throw Exception(FromUtf8("line " + std::to_string(line) + ": " + what));
}

// Plain ASCII ranges, so the result does not depend on the locale and a byte of a multi-byte UTF-8
// character cannot be part of a name.
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A cursor over one line of the description.
class LineScanner {
 public:
  // Holds a view, not a copy: the text must outlive the scanner. That also makes copying a scanner
  // cheap, which Parser::Object uses to look ahead.
  LineScanner(std::string_view text, int line) : text_(text), line_(line) {}

  int line() const { return line_; }
  bool AtEnd() {
    SkipSpace();
    return pos_ >= text_.size();
  }
  // Gives '\0' at the end of the line, so callers can compare the result without a bounds check.
  // It moves past blanks but leaves the character itself unread.
  char Peek() {
    SkipSpace();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  bool Accept(char c) {
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }
  void Expect(char c, const char* what) {
    if (!Accept(c)) Fail(line_, std::string("expected ") + what);
  }
  std::string Identifier(const char* what) {
    SkipSpace();
    if (pos_ >= text_.size() || !IsIdentStart(text_[pos_])) Fail(line_, std::string("expected ") + what);
    const std::size_t start = pos_;
    while (pos_ < text_.size() && IsIdentChar(text_[pos_])) ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }
  void ExpectEnd() {
    if (!AtEnd()) Fail(line_, "unexpected '" + std::string(text_.substr(pos_)) + "'");
  }

  // The first character alone decides the kind. True, False and handler names all come back as
  // Identifier; what they mean is settled when the property is applied.
  PropertyValue Value() {
    const char c = Peek();
    if (c == '[') return List();
    if (c == '\'' || c == '#') return Text();
    if (IsDigit(c) || c == '-' || c == '+') return Number();
    if (IsIdentStart(c)) {
      PropertyValue value;
      value.kind = PropertyValue::Kind::Identifier;
      value.identifier = Identifier("a value");
      return value;
    }
    Fail(line_, c ? "unsupported value starting with '" + std::string(1, c) + "'" : "missing value");
  }

 private:
  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }

  PropertyValue List() {
    Expect('[', "'['");
    PropertyValue value;
    value.kind = PropertyValue::Kind::List;
    // An empty set is accepted here, before the loop, because the loop demands a name on each
    // turn; for the same reason "[Left,]" fails at the bracket.
    if (Accept(']')) return value;
    do {
      value.items.push_back(Identifier("a name in the set"));
    } while (Accept(','));
    Expect(']', "']' or ','");
    return value;
  }

  // Quoted runs and #codes, concatenated: 'it''s'#13#10'next'.
  PropertyValue Text() {
    PropertyValue value;
    value.kind = PropertyValue::Kind::Text;
    // Blanks are not skipped between pieces: in 'a' 'b' the loop stops after the first run, and
    // ExpectEnd then rejects the rest of the line.
    while (pos_ < text_.size() && (text_[pos_] == '\'' || text_[pos_] == '#')) {
      if (text_[pos_] == '#') {
        value.text += CharCode();
      } else {
        value.text += QuotedRun();
      }
    }
    return value;
  }

  // Reads from the opening quote through the closing one. In 'it''s' the quote after "it" is
  // followed by another, so one quote is added and both are passed; the quote after "s" has none
  // after it and ends the run.
  UString QuotedRun() {
    std::string run;
    ++pos_;
    for (;;) {
      if (pos_ >= text_.size()) Fail(line_, "unterminated text");
      const char c = text_[pos_++];
      if (c != '\'') {
        run += c;
      } else if (pos_ < text_.size() && text_[pos_] == '\'') {
        run += '\'';
        ++pos_;
      } else {
        break;
      }
    }
    // Each run is checked by itself, before conversion, so a character's bytes cannot be split
    // between two runs.
    if (!g_utf8_validate(run.data(), static_cast<gssize>(run.size()), nullptr)) Fail(line_, "text is not valid UTF-8");
    return FromUtf8(run);
  }

  // Reads a decimal code point after '#'. Surrogates are refused because they have no UTF-8 form:
  // #55296 (0xD800) fails, while #128512 (0x1F600) is taken as one character. A number too large
  // for unsigned is caught through error.
  UString CharCode() {
    ++pos_;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
    unsigned code = 0;
    const auto [end, error] = std::from_chars(text_.data() + start, text_.data() + pos_, code);
    if (start == pos_ || error != std::errc() || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      Fail(line_, "bad character code");
    (void)end;
    // g_unichar_to_utf8 writes at most six bytes and no terminator, hence the explicit length
    // below.
    char utf8[8];
    const int length = g_unichar_to_utf8(code, utf8);
    return FromUtf8(std::string_view(utf8, static_cast<std::size_t>(length)));
  }

  // Must be called with a character at hand, as Value does after Peek: the sign test reads
  // text_[pos_] without a bounds check.
  PropertyValue Number() {
    SkipSpace();
    const std::size_t start = pos_;
    if (text_[pos_] == '+' || text_[pos_] == '-') ++pos_;
    // Collects loosely and leaves the judging to from_chars. A sign is taken only right after an
    // exponent letter, so "1.5e-3" is one number but "1-3" stops after the 1.
    while (pos_ < text_.size() &&
           (IsDigit(text_[pos_]) || text_[pos_] == '.' || text_[pos_] == 'E' || text_[pos_] == 'e' ||
            ((text_[pos_] == '+' || text_[pos_] == '-') && (text_[pos_ - 1] == 'E' || text_[pos_ - 1] == 'e'))))
      ++pos_;
    std::string_view digits = text_.substr(start, pos_ - start);
    // std::from_chars accepts a leading '-' but not a '+'.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    PropertyValue value;
    // The spelling decides, not the value: 8 is an Integer, while 8.0 and 8e0 are a Number. Both
    // are stored in value.number.
    const bool integral = digits.find_first_of(".Ee") == std::string_view::npos;
    value.kind = integral ? PropertyValue::Kind::Integer : PropertyValue::Kind::Number;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value.number);
    // The end must be reached too: for "1.2.3" from_chars succeeds but stops after "1.2".
    if (error != std::errc() || end != digits.data() + digits.size()) Fail(line_, "bad number");
    return value;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_;
};

// Recursive descent over lines, with current_ as the shared position: each reading method starts
// on the line NextLine last made current. The resulting tree holds its own strings and so does not
// depend on the text once parsed.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  DescriptionObject Parse() {
    if (!NextLine()) Fail(1, "the description is empty");
    DescriptionObject root = Object(0);
    if (NextLine()) Fail(current_.line(), "text after the last 'end'");
    return root;
  }

 private:
  // Moves to the next line that holds something; false at the end of the text.
  bool NextLine() {
    // The last line need not end in a newline: its end is taken as the text's size, which puts
    // offset_ one past the size, so this and later calls return false.
    while (offset_ <= text_.size()) {
      std::size_t newline = text_.find('\n', offset_);
      if (newline == std::string_view::npos) newline = text_.size();
      std::string_view line = text_.substr(offset_, newline - offset_);
      offset_ = newline + 1;
      ++line_number_;
      // Lets text with CRLF line ends read the same as text with LF.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      current_ = LineScanner(line, line_number_);
      if (!current_.AtEnd()) return true;
    }
    return false;
  }

  // The current line opens an object; reads it through its 'end'.
  DescriptionObject Object(int depth) {
    if (depth > kMaxDepth) Fail(current_.line(), "objects nested too deeply");
    DescriptionObject object;
    object.line = current_.line();
    if (current_.Identifier("'object'") != "object") Fail(object.line, "expected 'object'");
    object.name = current_.Identifier("a component name");
    current_.Expect(':', "':' after the component name");
    object.class_name = current_.Identifier("a class name");
    current_.ExpectEnd();
    for (;;) {
      // Reported at the object's opening line, since the text has run out and the missing 'end'
      // has no line of its own.
      if (!NextLine()) Fail(object.line, "object '" + object.name + "' has no 'end'");
      // A copy reads the first word, so current_ stays at the start of the line for Object or
      // Property to read it again in full.
      LineScanner probe = current_;
      const std::string word = probe.Identifier("a property, 'object' or 'end'");
      // Neither word is reserved: "end = 1" and "object = 1" are read as properties, because 'end'
      // must stand alone and 'object' must be followed by a name.
      if (word == "end" && probe.AtEnd()) {
        object.end_line = current_.line();
        return object;
      }
      if (word == "object" && IsIdentStart(probe.Peek())) {
        // Returns with current_ on the child's 'end', so the loop goes on with the line after it.
        // Properties and children go to separate lists, and their order relative to each other is
        // not kept.
        object.children.push_back(Object(depth + 1));
      } else {
        object.properties.push_back(Property());
      }
    }
  }

  DescriptionProperty Property() {
    DescriptionProperty property;
    property.line = current_.line();
    // The path is joined into one name with the blanks dropped, so "Position . X" gives
    // "Position.X".
    property.name = current_.Identifier("a property name");
    while (current_.Accept('.')) property.name.append(".").append(current_.Identifier("a name after '.'"));
    current_.Expect('=', "'=' after the property name");
    property.value = current_.Value();
    current_.ExpectEnd();
    return property;
  }

  std::string_view text_;
  std::size_t offset_ = 0;
  int line_number_ = 0;
  LineScanner current_{std::string_view(), 0};
};

// Words a value for the message BindEvent gives when an event is not set to a name.
std::string Describe(const PropertyValue& value) {
  switch (value.kind) {
    case PropertyValue::Kind::Identifier:
      return value.identifier;
    case PropertyValue::Kind::Text:
      return "a text";
    case PropertyValue::Kind::List:
      return "a set";
    default:
      return "a number";
  }
}

// Serves a single Build, as filled_ is not cleared. Nothing is undone on a fault: what was set or
// created before the throw stays.
class Builder {
 public:
  Builder(Component& root, const PublishedTable& table) : root_(root), table_(table) {}

  void Build(const DescriptionObject& root) {
    // Both checks come before the first change to root_, so a description for another class leaves
    // it as it was.
    if (!table_.Describes(root_))
      throw Exception(FromUtf8("A " + std::string(root_.ClassName()) + " cannot read a description of " +
                               table_.ClassName() + "."));
    if (root.class_name != table_.ClassName())
      Fail(root.line, "the description is of class " + root.class_name + ", not " + table_.ClassName());
    root_.SetName(root.name);
    Apply(root_, root);
    // Can only run after Apply has gone through the whole tree, when filled_ is complete. A
    // missing member has no line, so the root's 'end' is named.
    for (const auto& [name, slot] : table_.Members())
      if (!filled_.count(name)) Fail(root.end_line, "member '" + name + "' is not in the description");
  }

 private:
  // A component's own properties are set before its children exist, wherever they stood in the
  // text; each child has its parent before its own properties are read.
  void Apply(Component& component, const DescriptionObject& object) {
    for (const DescriptionProperty& property : object.properties) SetProperty(component, property);
    for (const DescriptionObject& child : object.children) Apply(Create(component, child), child);
  }

  Component& Create(Component& parent, const DescriptionObject& object) {
    if (!IsComponentClass(object.class_name)) Fail(object.line, "unknown class " + object.class_name);
    const auto member = table_.Members().find(object.name);
    if (member == table_.Members().end())
      Fail(object.line, "'" + object.name + "' is not a member of " + table_.ClassName());
    // filled_ is shared by the whole tree, so a name must be unique in the form, not just among
    // its siblings.
    if (!filled_.insert(object.name).second) Fail(object.line, "'" + object.name + "' is described twice");
    // Checked before anything is built: a web view, say, is costly to make only to throw away.
    if (member->second.class_name != object.class_name)
      Fail(object.line, "member '" + object.name + "' is a " + std::string(member->second.class_name) + ", not a " +
                            object.class_name);
    // The root is passed at every depth; the enclosing object becomes the parent only through
    // SetParent below.
    Component& component = *CreateComponent(object.class_name, &root_);
    component.SetName(object.name);
    member->second.assign(root_, component);
    // Caught only to put the line of the object in front of the message.
    try {
      component.SetParent(&parent);
    } catch (const Exception& error) {
      Fail(object.line, error.what());
    }
    return component;
  }

  void SetProperty(Component& component, const DescriptionProperty& property) {
    const std::string& name = property.name;
    try {
      // Tests for the prefix at position 0 only. Any name beginning with "On" is taken as an event
      // and does not reach ReadProperty.
      if (name.rfind("On", 0) == 0) {
        BindEvent(component, property);
      } else if (!component.ReadProperty(name, property.value)) {
        Fail(property.line, "unknown property '" + name + "' of " + std::string(component.ClassName()));
      }
    } catch (const PropertyError& error) {
      Fail(property.line, name + ": " + error.what());
    }
  }

  // Joins two lookups: the handler by name in the root's table, the event by name in the
  // component. The handler is made for root_, even when the event belongs to a component deep in
  // the form.
  void BindEvent(Component& component, const DescriptionProperty& property) {
    const std::string& event = property.name;
    if (property.value.kind != PropertyValue::Kind::Identifier)
      Fail(property.line, event + ": expected a handler name, not " + Describe(property.value));
    const std::string& name = property.value.identifier;
    const auto handler = table_.Handlers().find(name);
    if (handler == table_.Handlers().end())
      Fail(property.line, "unknown handler '" + name + "' of " + table_.ClassName());
    const std::optional<EventField> field = component.FindEvent(event);
    if (!field) Fail(property.line, "unknown event '" + event + "' of " + std::string(component.ClassName()));
    // The alternatives of both variants are in the same order (published.h asserts it).
    if (field->index() != handler->second.index())
      Fail(property.line, "handler '" + name + "' does not fit event " + event);
    // The field holds a pointer to the component's event, so writing through it changes the
    // component itself. The index check above is what lets std::get pick the matching handler
    // without throwing; a third kind of event would need its own branch here.
    if (auto* notify = std::get_if<NotifyEvent*>(&*field)) {
      **notify = std::get<0>(handler->second)(root_);
    } else {
      *std::get<KeyEvent*>(*field) = std::get<1>(handler->second)(root_);
    }
  }

  Component& root_;
  const PublishedTable& table_;
  // Names of the members created so far: finds duplicates in Create and gaps at the end of Build.
  std::set<std::string, std::less<>> filled_;
};

}  // namespace

DescriptionObject ParseFormDescription(std::string_view text) { return Parser(text).Parse(); }

void ReadFormDescription(Component& root, const PublishedTable& table, std::string_view text) {
  // The whole text is parsed before Builder touches root, so a syntax error leaves root unchanged.
  Builder(root, table).Build(ParseFormDescription(text));
}

std::string FormDescriptionResource(std::string_view class_name) {
  const std::string path = "/forms/" + std::string(class_name);
  // No GError is asked for: whatever the reason for a failed lookup, the caller gets the one
  // message below.
  const GPtr<GBytes> bytes(g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
  if (!bytes) throw Exception(FromUtf8("There is no form description for " + std::string(class_name) + "."));
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  // Copied with its size because the data belongs to bytes, which is released on return.
  return std::string(data, size);
}

}  // namespace tk
