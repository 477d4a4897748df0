// The form reader on its own: any component root, classes from the registry, no GTK at all.
#include "toolkit/core/formreader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "toolkit/core/classes.h"
#include "toolkit/core/exception.h"
#include "toolkit/core/properties.h"
#include "toolkit/core/published.h"

namespace {

using testing::HasSubstr;
using testing::StartsWith;

// A component that holds others and takes one property and one event.
class TPart : public tk::Component {
 public:
  static constexpr std::string_view kClassName = "TPart";
  explicit TPart(tk::Component* owner) : Component(owner) {}
  // TAssembly inherits this, so its ClassName() says TPart too; the name TAssembly comes from its
  // published table.
  std::string_view ClassName() const override { return kClassName; }

  int Size = 0;
  tk::NotifyEvent OnPoke;

  // Takes Size and leaves any other name to the base class, whose answer is passed on as it is. A
  // true result means the property was taken.
  bool ReadProperty(std::string_view name, const tk::PropertyValue& value) override {
    if (name != "Size") return Component::ReadProperty(name, value);
    Size = tk::AsInteger(value);
    return true;
  }
  // Returns the address of the field, not a copy, so a handler bound through it lands in this
  // component's own OnPoke.
  std::optional<tk::EventField> FindEvent(std::string_view name) override {
    if (name == "OnPoke") return &OnPoke;
    return Component::FindEvent(name);
  }

 protected:
  void InsertChild(tk::Component&) override {}
};

// Runs during static initialisation, so TPart is in the registry before the first test starts. The
// constant exists only to make the call happen.
[[maybe_unused]] const bool kRegistered = tk::RegisterComponentClass<TPart>();

class TAssembly : public TPart {
 public:
  // Null until a description is read; the reader fills both members by the names published in
  // Table(), however deep the component is nested.
  TPart* Left = nullptr;
  TPart* Right = nullptr;
  int pokes = 0;

  TAssembly() : TPart(nullptr) {}
  void Poked(tk::Component*) { ++pokes; }
  // Its parameters are those of a key event, not of a NotifyEvent, so binding it to OnPoke has to
  // be refused. The body is never needed.
  void Keyed(tk::Component*, std::uint16_t&, char16_t&, tk::ShiftState) {}

  static const tk::PublishedTable& Table() {
    static const tk::PublishedTable table = tk::PublishedTableOf<TAssembly>("TAssembly")
                                                .Member("Left", &TAssembly::Left)
                                                .Member("Right", &TAssembly::Right)
                                                .Handler("Poked", &TAssembly::Poked)
                                                .Handler("Keyed", &TAssembly::Keyed);
    return table;
  }
};

const std::string kAssembly = R"(object Root: TAssembly
  Size = 3
  object Left: TPart
    Size = 1
    OnPoke = Poked
    object Right: TPart
      Size = 2
    end
  end
end
)";

TEST(FormReaderCore, BuildsAnyComponentRootFromTheRegistry) {
  TAssembly root;
  tk::ReadFormDescription(root, TAssembly::Table(), kAssembly);
  EXPECT_EQ(root.Name(), "Root");
  EXPECT_EQ(root.Size, 3);
  ASSERT_NE(root.Left, nullptr);
  ASSERT_NE(root.Right, nullptr);
  EXPECT_EQ(root.Left->Size, 1);
  EXPECT_EQ(root.Right->Parent(), root.Left);
  // Nesting sets the parent and the root is the owner: Right sits inside Left, yet belongs to
  // root.
  EXPECT_EQ(root.Right->Owner(), &root);
  root.Left->OnPoke(root.Left);
  EXPECT_EQ(root.pokes, 1);
  EXPECT_FALSE(root.Right->OnPoke) << "only the events the description binds";
}

TEST(FormReaderCore, FaultsOfClassesAndEvents) {
  const struct {
    std::string from, to, message;
  } cases[] = {
      {"object Right: TPart", "object Right: TButton", "line 6: unknown class TButton"},
      {"OnPoke = Poked", "OnPoke = Keyed", "line 5: handler 'Keyed' does not fit event OnPoke"},
      {"OnPoke = Poked", "OnPush = Poked", "line 5: unknown event 'OnPush' of TPart"},
  };
  for (const auto& c : cases) {
    std::string text = kAssembly;
    // The replaced fragments hold no line break, so line numbers stay as in kAssembly. A fragment
    // missing from the text would make replace throw std::out_of_range, as find would return npos.
    text.replace(text.find(c.from), c.from.size(), c.to);
    TAssembly root;
    try {
      tk::ReadFormDescription(root, TAssembly::Table(), text);
      ADD_FAILURE() << "no error for: " << c.message;
    } catch (const tk::Exception& error) {
      EXPECT_THAT(error.what(), StartsWith(c.message));
    }
  }
}

// The first registration is the one made at static initialisation. TOtherPart derives from TPart,
// so only the dynamic_cast can tell which factory made the component.
TEST(ComponentClasses, ANameIsRegisteredOnceAndASecondClassOfThatNameIsRefused) {
  class TOtherPart : public TPart {
   public:
    using TPart::TPart;
  };
  EXPECT_THROW(
      tk::RegisterComponentClass("TPart", [](tk::Component* owner) -> tk::Component* { return new TOtherPart(owner); }),
      tk::Exception);
  TAssembly root;
  const tk::Component* made = tk::CreateComponent("TPart", &root);
  EXPECT_EQ(dynamic_cast<const TOtherPart*>(made), nullptr) << "the first registration stands";
}

// The table's member pointers are those of TAssembly and a TPart has no such fields, so the class
// must be checked before anything is stored. The empty component list shows that not even Left was
// made.
TEST(FormReaderCore, ARootOfAnotherClassIsRefusedBeforeAnythingIsBuilt) {
  TPart stranger(nullptr);
  EXPECT_THROW(tk::ReadFormDescription(stranger, TAssembly::Table(), kAssembly), tk::Exception);
  EXPECT_TRUE(stranger.Components().empty());
}

// The text opens 10001 objects and closes none, so the depth limit has to stop the parser before
// it reaches the missing ends at the bottom.
TEST(FormReaderCore, DeepNestingIsRefusedNotRecursedIntoWithoutLimit) {
  std::string text = "object Form: TAssembly\n";
  for (int i = 0; i < 10000; ++i) text += "object Left: TPart\n";
  try {
    tk::ParseFormDescription(text);
    FAIL() << "no error";
  } catch (const tk::Exception& error) {
    EXPECT_THAT(error.what(), HasSubstr("nested too deeply"));
  }
}

TEST(FormReaderCore, ParsesEveryKindOfValue) {
  const auto root = tk::ParseFormDescription(
      "object A: TB\r\n"
      "  N = -12\r\n"
      "  F = +1.25e1\r\n"
      "  T = 'a'#10'b'''\r\n"
      "  I = Ident_1\r\n"
      "  L = [X, Y]\r\n"
      "end\r\n");
  // Asserted, not expected, because the lines below index the properties up to 4.
  ASSERT_EQ(root.properties.size(), 5u);
  using Kind = tk::PropertyValue::Kind;
  EXPECT_EQ(root.properties[0].value.kind, Kind::Integer);
  EXPECT_EQ(root.properties[0].value.number, -12);
  EXPECT_EQ(root.properties[1].value.kind, Kind::Number);
  EXPECT_EQ(root.properties[1].value.number, 12.5);
  // Quoted pieces and character codes join into one text: 'a', then character 10, then 'b''' where
  // the doubled quote stands for one.
  EXPECT_EQ(root.properties[2].value.text, u"a\nb'");
  EXPECT_EQ(root.properties[3].value.identifier, "Ident_1");
  EXPECT_EQ(root.properties[4].value.items, (std::vector<std::string>{"X", "Y"}));
  // The object line is 1, the five properties are 2 to 6, and end is 7; a CR LF pair counts as one
  // line break.
  EXPECT_EQ(root.end_line, 7);
}

}  // namespace
