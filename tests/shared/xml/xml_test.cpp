/*
 * Tests TXml, an XML reader and writer with three variants (Runtime, Desktop, Driver) that differ
 * in escaping, attribute handling, tag-name case and blanks in values. BuildSample fills one
 * document that the writer tests compare byte for byte per variant and then feed back through that
 * variant's parser. The parser tests cover lenient input, and failing input that raises
 * FormatError with a message and a byte offset. Later tests cover escaping, node ownership, parent
 * links, deep copies and cycle refusal, typed readers and writers, files with a size limit, and
 * caps on size, element count and depth. Random truncations and byte flips close the file.
 */
#include "shared/xml/xml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <unistd.h>

#include "shared/base/error.h"

namespace surpio::shared {
namespace {

// Error texts are compared as prefixes of what(), so more detail may follow the message.
constexpr std::string_view kNoOpenTag = "XML parsing error: Open tag not found.";
constexpr std::string_view kValueOutsideTag = "XML parsing error: Value outside tag.";

// Gives each parameterized instance a readable suffix instead of an index.
std::string VariantName(TXmlVariant variant) {
  switch (variant) {
    case TXmlVariant::Runtime: return "Runtime";
    case TXmlVariant::Desktop: return "Desktop";
    case TXmlVariant::Driver: return "Driver";
  }
  return "?";
}

// Fills doc with the same content whatever the variant.
void BuildSample(TXml& doc) {
  doc.SetEncoding("UTF-8");
  // Adding to the document's node list makes a root, and each further level is built through
  // Children().
  TXmlNode& root = doc.Nodes().Add("settings");
  root.Children().Add("port").SetValue("/dev/ttyUSB0");
  // Holds <, &, double and single quotes so each variant's text escaping shows in the expected
  // bytes.
  root.Children().Add("name").SetValue("a<b & \"c\" 'd'");
  // An element with no value and no children is still written as an open and close pair, never
  // self-closing.
  root.Children().Add("empty");
  TXmlNode& group = root.Children().Add("group");
  group.Attributes().Add("key", "5");
  // The leading and trailing blanks of the value are dropped on output, so Runtime writes
  // "x&quot;y".
  group.Attributes().Add("other", " x\"y ");
  // A node with children has its own value left out of the output.
  group.SetValue("not written: the element has children");
  // SetAsInteger(-12) stores "-12", and SetAsBoolean(true) stores "1".
  group.Children().Add("x").SetAsInteger(-12);
  group.Children().Add("deep").Children().Add("flag").SetAsBoolean(true);
}

// ---------------------------------------------------------------------------
// Writer: exact bytes per variant.

struct WriterCase {
  TXmlVariant Variant;
  std::string_view Expected;
};

class XmlWriter : public ::testing::TestWithParam<WriterCase> {};

// The writer puts the header with the set encoding first and indents two blanks per level.
TEST_P(XmlWriter, WritesExactBytes) {
  TXml doc(GetParam().Variant);
  BuildSample(doc);
  EXPECT_EQ(doc.GetText(), GetParam().Expected);
}

TEST_P(XmlWriter, RoundTripsThroughItsOwnParser) {
  TXml doc(GetParam().Variant);
  BuildSample(doc);
  TXml back(GetParam().Variant);
  back.SetText(doc.GetText());
  // Set after SetText so the written header carries the encoding whatever SetText left, letting
  // the output match the expected bytes.
  back.SetEncoding("UTF-8");
  EXPECT_EQ(back.GetText(), GetParam().Expected);
  const TXmlNode* root = back.Nodes().NodeByName("settings");
  ASSERT_NE(root, nullptr);
  // ReadString unescapes the stored text, giving back the original string in every variant.
  EXPECT_EQ(root->ReadString("name", ""), "a<b & \"c\" 'd'");
  EXPECT_EQ(root->ReadString("port", ""), "/dev/ttyUSB0");
}

// Runtime keeps both attributes and escapes the attribute quote as &quot;. Driver also escapes
// double quotes and apostrophes in element text, the apostrophe as &pos;.
INSTANTIATE_TEST_SUITE_P(
    Variants, XmlWriter,
    ::testing::Values(
        WriterCase{TXmlVariant::Runtime,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<settings>\n"
                   "  <port>/dev/ttyUSB0</port>\n"
                   "  <name>a&lt;b &amp; \"c\" 'd'</name>\n"
                   "  <empty></empty>\n"
                   "  <group key=\"5\" other=\"x&quot;y\">\n"
                   "    <x>-12</x>\n"
                   "    <deep>\n"
                   "      <flag>1</flag>\n"
                   "    </deep>\n"
                   "  </group>\n"
                   "</settings>\n"},
        // One attribute per element: the second Add replaces the first and
        // double quotes are dropped.
        WriterCase{TXmlVariant::Desktop,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<settings>\n"
                   "  <port>/dev/ttyUSB0</port>\n"
                   "  <name>a&lt;b &amp; \"c\" 'd'</name>\n"
                   "  <empty></empty>\n"
                   "  <group other=\"xy\">\n"
                   "    <x>-12</x>\n"
                   "    <deep>\n"
                   "      <flag>1</flag>\n"
                   "    </deep>\n"
                   "  </group>\n"
                   "</settings>\n"},
        WriterCase{TXmlVariant::Driver,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<settings>\n"
                   "  <port>/dev/ttyUSB0</port>\n"
                   "  <name>a&lt;b &amp; &quot;c&quot; &pos;d&pos;</name>\n"
                   "  <empty></empty>\n"
                   "  <group other=\"xy\">\n"
                   "    <x>-12</x>\n"
                   "    <deep>\n"
                   "      <flag>1</flag>\n"
                   "    </deep>\n"
                   "  </group>\n"
                   "</settings>\n"}),
    [](const auto& info) { return VariantName(info.param.Variant); });

TEST(XmlWriterOptions, HeaderIndentAndEmptyDocument) {
  TXml doc;
  EXPECT_EQ(doc.GetText(), "");  // no root: not even a header
  doc.Nodes().Add("a");
  // With no encoding set, the header has only the version.
  EXPECT_EQ(doc.GetText(), "<?xml version=\"1.0\"?>\n<a></a>\n");
  doc.SetIncludeHeader(false);
  EXPECT_EQ(doc.GetText(), "<a></a>\n");
  doc.Nodes().GetNode(0).Children().Add("b").Children().Add("c").SetValue("1");
  doc.Nodes().Add("second");
  // Several roots are written one after another, each at level 0.
  EXPECT_EQ(doc.GetText(), "<a>\n  <b>\n    <c>1</c>\n  </b>\n</a>\n<second></second>\n");
  doc.SetAutoIndent(false);
  // Without auto-indent each tag still gets its own line, just with no leading blanks.
  EXPECT_EQ(doc.GetText(), "<a>\n<b>\n<c>1</c>\n</b>\n</a>\n<second></second>\n");
  EXPECT_EQ(doc.About(), "TXml v0.13");

  // Moving hands all roots to the new document and leaves the old one empty.
  TXml moved(std::move(doc));
  EXPECT_EQ(moved.Nodes().Count(), 2);
  EXPECT_EQ(doc.Nodes().Count(), 0);  // NOLINT(bugprone-use-after-move): stays usable
  doc.Nodes().Add("again");
  EXPECT_EQ(doc.GetText(), "<again></again>\n");
}

// ---------------------------------------------------------------------------
// Parser: structure per variant.

TEST(XmlParser, ChildWithTextAndSelfClosingChildWithAttribute) {
  // A default TXml uses the Runtime variant, which understands self-closing tags and several
  // attributes.
  TXml doc;
  doc.SetText("<root><a>12</a><b key=\"v\"/></root>");
  ASSERT_EQ(doc.Nodes().Count(), 1);
  const TXmlNode& root = doc.Nodes().GetNode(0);
  ASSERT_EQ(root.Children().Count(), 2);
  EXPECT_EQ(root.Children().GetNode(0).GetValue(), "12");
  const TXmlNode& b = root.Children().GetNode(1);
  EXPECT_EQ(b.Name(), "b");
  EXPECT_TRUE(b.HasNoChildren());
  ASSERT_EQ(b.Attributes().Count(), 1);
  EXPECT_EQ(b.Attributes().Get(0).Name(), "key");
  EXPECT_EQ(b.Attributes().Get(0).GetValue(), "v");
  // Parent links back to the containing node, and Level counts from 0 at a root.
  EXPECT_EQ(b.Parent(), &root);
  EXPECT_EQ(b.Level(), 1);
  EXPECT_EQ(root.Level(), 0);
}

TEST(XmlParser, LenientCases) {
  struct Case {
    std::string_view Text;
    std::string_view Written;  // GetText without header
  };
  // A self-closing root ends the parse, so nothing after it is read. Text before the first tag is
  // skipped, a mismatched or cut closing tag still closes the element, and unclosed elements are
  // kept. Attributes may be unquoted or single-quoted, but those with no value are dropped. A
  // DOCTYPE is kept as an element closed at the end, and an apostrophe in an attribute is written
  // as &apos;.
  const Case cases[] = {
      {"", ""},
      {"no tags at all", ""},
      {"<only/>", ""},                                  // self-closing root: parse ends
      {"<only/><ignored></ignored>", ""},
      {"<r><only/></r>", "<r>\n  <only></only>\n</r>\n"},
      {"junk before <r>1</r>", "<r>1</r>\n"},
      {"<r>1</other>", "<r>1</r>\n"},                   // closing tag not matched
      {"<r><a>1</a>", "<r>\n  <a>1</a>\n</r>\n"},       // unclosed element kept
      {"<r>1</r", "<r>1</r>\n"},                        // missing ">" at the end
      {"<r>1</r>x", "<r>1</r>\n"},                      // the last character is never read
      {"<r>1</r>\n<s>2</s>\n", "<r>1</r>\n<s>2</s>\n"},
      {"<!DOCTYPE r><r></r>", "<!DOCTYPE r>\n  <r></r>\n</!DOCTYPE r>\n"},
      {"<r a=1 b='2' c=\"3\" d e=>x</r>", "<r a=\"1\" b=\"2\" c=\"3\">x</r>\n"},
      {"<r a=\"it's\">x</r>", "<r a=\"it&apos;s\">x</r>\n"},
      {"<with blank>x</with blank>", "<with blank>x</with blank>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Text));
    TXml doc;
    doc.SetIncludeHeader(false);
    // Each case uses a fresh document, so no element carries over from an earlier text.
    doc.SetText(c.Text);
    EXPECT_EQ(doc.GetText(), c.Written);
  }
}

TEST(XmlParser, RuntimeKeepsTextRunsWhole) {
  TXml doc;
  // Runtime keeps blanks and CR LF inside a text run as they stand.
  doc.SetText("<r>\n  <n> 5 </n>\r\n  <t>a\r\nb</t>\n</r>\n");
  const TXmlNode& r = doc.Nodes().GetNode(0);
  EXPECT_EQ(r.Children().GetNode(0).RawValue(), " 5 ");
  // ReadInteger allows leading blanks but not trailing ones, so " 5 " gives the default.
  EXPECT_EQ(r.ReadInteger("n", 42), 42);  // the trailing blank spoils the number
  EXPECT_EQ(r.Children().GetNode(1).GetValue(), "a\r\nb");
  EXPECT_EQ(r.RawValue(), "\n");  // the blanks after the last child
}

struct VariantParseCase {
  TXmlVariant Variant;
  std::string_view RootName;
  std::string_view AttributeName;
  std::string_view AttributeValue;
  std::string_view Value;
  bool UpperCaseLookupFinds;
};

class XmlVariantParse : public ::testing::TestWithParam<VariantParseCase> {};

TEST_P(XmlVariantParse, TagsTextsAndLookup) {
  const auto& c = GetParam();
  TXml doc(c.Variant);
  // The input holds CR LF line ends, mixed-case names, two attributes, and a value with blanks and
  // a tab at both ends.
  doc.SetText("<?xml version=\"1.0\"?>\r\n<Root>\r\n  <Name Key=\"V x\" Second=\"2\">  Hello\r\nWorld\t </Name>\r\n</Root>\r\n");
  ASSERT_EQ(doc.Nodes().Count(), 1);
  const TXmlNode& root = doc.Nodes().GetNode(0);
  EXPECT_EQ(root.Name(), c.RootName);
  ASSERT_EQ(root.Children().Count(), 1);
  const TXmlNode& name = root.Children().GetNode(0);
  EXPECT_EQ(name.Attributes().Get(0).Name(), c.AttributeName);
  EXPECT_EQ(name.Attributes().Get(0).GetValue(), c.AttributeValue);
  EXPECT_EQ(name.GetValue(), c.Value);
  // Runtime name lookup ignores case. The older variants lower-case the parsed names and then
  // match case exactly, so "NAME" is not found there.
  EXPECT_EQ(root.Children().NodeByName("NAME") != nullptr, c.UpperCaseLookupFinds);
  EXPECT_EQ(doc.Nodes().NodeByName(root.Name()), &root);
}

// Desktop also drops the CR LF and the blanks and tab at the edges of the value, giving
// "HelloWorld". Driver trims only the edges and keeps the inner CR LF.
INSTANTIATE_TEST_SUITE_P(
    Variants, XmlVariantParse,
    ::testing::Values(
        VariantParseCase{TXmlVariant::Runtime, "Root", "Key", "V x", "  Hello\r\nWorld\t ", true},
        // Older variants: tags lower-cased, one attribute made of the text from
        // the first quote to the end without quotes.
        VariantParseCase{TXmlVariant::Desktop, "root", "key", "v x second=2", "HelloWorld", false},
        VariantParseCase{TXmlVariant::Driver, "root", "key", "v x second=2", "Hello\r\nWorld",
                         false}),
    [](const auto& info) { return VariantName(info.param.Variant); });

TEST(XmlParser, OlderVariantsDoNotKnowSelfClosingTags) {
  for (const TXmlVariant variant : {TXmlVariant::Desktop, TXmlVariant::Driver}) {
    TXml doc(variant);
    // Without self-closing support, "<b/>" opens an element whose name is "b/".
    doc.SetText("<r><b/></r>");
    const TXmlNode& r = doc.Nodes().GetNode(0);
    ASSERT_EQ(r.Children().Count(), 1);
    EXPECT_EQ(r.Children().GetNode(0).Name(), "b/");
    // "</r>" closed "b/", so "r" is still open: the next tag is its child.
    doc.SetText("<c>1</c>");
    EXPECT_EQ(doc.Nodes().Count(), 2);
  }
}

TEST(XmlParser, DesktopKeepsValueOfRunWithNul) {
  TXml doc(TXmlVariant::Desktop);
  // The 24 bytes include a NUL inside the second value, and Desktop stores that value as empty.
  doc.SetText(std::string("<r><a>x</a><a>y\0z</a></r>", 24));
  EXPECT_EQ(doc.Nodes().GetNode(0).Children().GetNode(1).RawValue(), "");
  TXmlNode& a = doc.Nodes().GetNode(0).Children().GetNode(0);
  // In Desktop, setting a value that holds a NUL through either setter leaves the old value "x" in
  // place.
  a.SetValue(std::string("p\0q", 3));
  a.SetRawValue(std::string("p\0q", 3));
  EXPECT_EQ(a.RawValue(), "x");
}

struct ErrorCase {
  TXmlVariant Variant;
  std::string_view Text;
  std::string_view Message;
  std::uint64_t Offset;
};

class XmlParseError : public ::testing::TestWithParam<ErrorCase> {};

// The offset is the byte position where the fault starts. In "<r></r></r>" that is 7, the third
// tag, and in "<a></a> text <b></b>" it is 7, the blank after "</a>" that starts the stray text.
TEST_P(XmlParseError, RaisesWithTextAndOffset) {
  const auto& c = GetParam();
  TXml doc(c.Variant);
  try {
    doc.SetText(c.Text);
    FAIL() << "no error";
  } catch (const FormatError& e) {
    EXPECT_EQ(std::string_view(e.what()).substr(0, c.Message.size()), c.Message);
    EXPECT_EQ(e.Offset(), c.Offset);
  }
}

// In the Desktop case "x\n" before the first tag is skipped, so the error points at "</r>" at
// offset 2. In the last Driver case the upper-case "</A>" finds no open element, because "</a>"
// already closed it.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlParseError,
    ::testing::Values(ErrorCase{TXmlVariant::Runtime, "</r>", kNoOpenTag, 0},
                      ErrorCase{TXmlVariant::Runtime, "<r></r></r>", kNoOpenTag, 7},
                      ErrorCase{TXmlVariant::Runtime, "<a></a> text <b></b>", kValueOutsideTag, 7},
                      ErrorCase{TXmlVariant::Desktop, "x\n</r>", kNoOpenTag, 2},
                      ErrorCase{TXmlVariant::Desktop, "<a></a>\r\n t\r\n<b></b>", kValueOutsideTag, 7},
                      ErrorCase{TXmlVariant::Driver, "<a></a>t <b></b>", kValueOutsideTag, 7},
                      ErrorCase{TXmlVariant::Driver, "<a></a></A>", kNoOpenTag, 7}));

TEST(XmlParser, ElementsBeforeAnErrorStay) {
  TXml doc;
  // The stray "oops" between elements raises, but the element parsed before it stays in the
  // document.
  EXPECT_THROW(doc.SetText("<a>1</a>oops<b></b>"), FormatError);
  ASSERT_EQ(doc.Nodes().Count(), 1);
  EXPECT_EQ(doc.Nodes().GetNode(0).GetValue(), "1");
}

// ---------------------------------------------------------------------------
// Escaping (one-pass unescaping; attribute values unescaped on reading).

TEST(XmlEscaping, ValueEscapesAndOnePassUnescape) {
  struct Case {
    TXmlVariant Variant;
    std::string_view Stored;
    std::string_view Read;
  };
  // Unescaping is one pass, so "&amp;lt;" becomes "&lt;" and not "<". Runtime element text knows
  // &lt;, &gt;, &amp; and &pos;, and leaves &quot;, &apos;, numeric and unknown entities as
  // written. Desktop leaves &pos; and &quot; alone, while Driver reads them as an apostrophe and a
  // double quote.
  const Case cases[] = {
      {TXmlVariant::Runtime, "&amp;lt;", "&lt;"},
      {TXmlVariant::Desktop, "&amp;lt;", "&lt;"},
      {TXmlVariant::Driver, "&amp;lt;", "&lt;"},
      {TXmlVariant::Runtime, "a&lt;b&gt;c&amp;d&pos;e", "a<b>c&d'e"},
      {TXmlVariant::Runtime, "&quot;&apos;&#65;&unknown; & &amp", "&quot;&apos;&#65;&unknown; & &amp"},
      {TXmlVariant::Desktop, "&pos;&quot;&lt;", "&pos;&quot;<"},
      {TXmlVariant::Driver, "&pos;&quot;&amp;quot;", "'\"&quot;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(VariantName(c.Variant) + " " + std::string(c.Stored));
    // A standalone node with no parent, built for the variant under test.
    TXmlNode node(nullptr, c.Variant);
    node.SetRawValue(c.Stored);
    EXPECT_EQ(node.GetValue(), c.Read);
  }
  TXmlNode node;
  node.SetValue("1 < 2 && 'x' > \"y\"");
  // Element text escapes <, > and & but leaves both kinds of quote as they are.
  EXPECT_EQ(node.RawValue(), "1 &lt; 2 &amp;&amp; 'x' &gt; \"y\"");
  EXPECT_EQ(node.GetValue(), "1 < 2 && 'x' > \"y\"");
}

TEST(XmlEscaping, AttributeValuesRoundTripAndAreUnescapedOnReading) {
  const std::string tricky = "a\"b'c<d>&e &amp;lt;";
  TXml doc;
  doc.SetIncludeHeader(false);
  TXmlNode& n = doc.Nodes().Add("n");
  // The attribute name is trimmed to "key". The value escapes all five special characters,
  // including quote and apostrophe, so the existing "&amp;" becomes "&amp;amp;".
  n.Attributes().Add(" key ", tricky);
  EXPECT_EQ(n.Attributes().Get(0).Name(), "key");
  EXPECT_EQ(doc.GetText(),
            "<n key=\"a&quot;b&apos;c&lt;d&gt;&amp;e &amp;amp;lt;\"></n>\n");
  TXml back;
  back.SetText(doc.GetText());
  EXPECT_EQ(back.Nodes().GetNode(0).Attributes().Get(0).GetValue(), tricky);

  TXml parsed;
  parsed.SetText("<v key=\"1 &lt; 2 &amp;amp; &quot;q&quot;\">x</v>");
  // Parsed attribute values are unescaped once: &quot; becomes a quote and "&amp;amp;" becomes
  // "&amp;".
  EXPECT_EQ(parsed.Nodes().GetNode(0).FirstAttribute().GetValue(), "1 < 2 &amp; \"q\"");
}

TEST(XmlEscaping, OlderVariantsEscapeAttributeValuesToo) {
  TXml doc(TXmlVariant::Desktop);
  doc.SetIncludeHeader(false);
  doc.Nodes().Add("n").Attributes().Add("k", "a>b\"c");
  // Desktop escapes > in the attribute value and drops the double quote, which then does not come
  // back on reading.
  EXPECT_EQ(doc.GetText(), "<n k=\"a&gt;bc\"></n>\n");
  TXml back(TXmlVariant::Desktop);
  back.SetText(doc.GetText());
  EXPECT_EQ(back.Nodes().GetNode(0).Attributes().Get(0).GetValue(), "a>bc");
}

TEST(XmlEscaping, CommentsAndProcessingInstructionsAreSkipped) {
  for (const TXmlVariant variant : {TXmlVariant::Runtime, TXmlVariant::Desktop, TXmlVariant::Driver}) {
    SCOPED_TRACE(VariantName(variant));
    TXml doc(variant);
    doc.SetIncludeHeader(false);
    // Comments and processing instructions are skipped even when they hold tags or "</r>". The
    // unterminated comment at the end consumes the rest of the input.
    doc.SetText(
        "<?xml version=\"1.0\"?>\n<!-- head <x> -->\n<r>\n<!-- </r> <y> -->"
        "<a>1</a><?pi a > b ?>\n</r>\n<!-- unterminated <z>");
    EXPECT_EQ(doc.GetText(), "<r>\n  <a>1</a>\n</r>\n");
  }
}

// A processing instruction without "?>" ends at its ">", like any tag: a
// later "?>" must not swallow the elements in between.
TEST(XmlEscaping, UnterminatedProcessingInstructionEndsAtItsTag) {
  for (const TXmlVariant variant : {TXmlVariant::Runtime, TXmlVariant::Desktop, TXmlVariant::Driver}) {
    SCOPED_TRACE(VariantName(variant));
    TXml doc(variant);
    doc.SetIncludeHeader(false);
    // The header lacks its "?" before ">", so it ends at that ">" and "<r>" is still read.
    doc.SetText("<?xml version=\"1.0\">\n<r><a>1</a></r>\n<?pi?>\n<s>2</s>\n");
    EXPECT_EQ(doc.GetText(), "<r>\n  <a>1</a>\n</r>\n<s>2</s>\n");
  }
}

// ---------------------------------------------------------------------------
// Node and list operations.

TEST(XmlNodeList, AddParsesTagTextAndLooksUpByName) {
  TXml doc;
  TXmlNodeList& roots = doc.Nodes();
  // Given a whole open tag, Add takes the element name and attributes from it.
  TXmlNode& item = roots.Add("<item key=\"3\">");
  EXPECT_EQ(item.Name(), "item");
  EXPECT_EQ(item.Attributes().Get(0).GetValue(), "3");
  EXPECT_EQ(item.Parent(), nullptr);
  TXmlNode& child = item.Children().Add("Value_Alias0");
  EXPECT_EQ(child.Parent(), &item);
  // Runtime lookup ignores case, so the lower-case name finds "Value_Alias0".
  EXPECT_EQ(item.Children().NodeByName("value_alias0"), &child);
  EXPECT_EQ(item.Children().NodeByName("value_alias1"), nullptr);
  // Indices out of range, negative ones included, throw InvalidArgument.
  EXPECT_THROW((void)roots.GetNode(1), InvalidArgument);
  EXPECT_THROW((void)roots.GetNode(-1), InvalidArgument);
  int count = 0;
  // The node list can be walked with a range-for over node references.
  for (TXmlNode& node : roots) {
    EXPECT_EQ(&node, &item);
    ++count;
  }
  EXPECT_EQ(count, 1);
}

TEST(XmlNodeList, AddNodeChecksItsArgument) {
  TXml doc;
  TXmlNode& root = doc.Nodes().Add("r");
  EXPECT_THROW(root.Children().AddNode(nullptr), InvalidArgument);
  // Besides a null pointer, this Runtime document's list refuses a node of the Driver variant.
  EXPECT_THROW(root.Children().AddNode(std::make_unique<TXmlNode>(nullptr, TXmlVariant::Driver)),
               InvalidArgument);
  auto loose = std::make_unique<TXmlNode>();
  loose->SetName("loose");
  TXmlNode& inner = loose->Children().Add("inner");
  TXmlNode* raw = loose.get();
  // AddNode takes ownership and returns the same object. Levels in the moved subtree follow the
  // new parent, so inner is at level 2.
  EXPECT_EQ(&root.Children().AddNode(std::move(loose)), raw);
  EXPECT_EQ(raw->Parent(), &root);
  EXPECT_EQ(inner.Level(), 2);
  // A node cannot be put below itself.
  auto cyclic = std::make_unique<TXmlNode>();
  TXmlNode& below = cyclic->Children().Add("below");
  // Adding a node below its own child would form a cycle, so it throws.
  EXPECT_THROW(below.Children().AddNode(std::move(cyclic)), InvalidArgument);
}

TEST(XmlNode, AssignAndAddCopiesAreDeepAndKeepExistingChildren) {
  TXml source;
  source.SetText("<r k=\"1\"><a>x&amp;y</a><b><c>2</c></b></r>");
  TXmlNode& r = source.Nodes().GetNode(0);

  TXml target;
  target.SetIncludeHeader(false);
  TXmlNode& t = target.Nodes().Add("old");
  t.Children().Add("kept");
  // Assign takes the name, attributes and children of r as deep copies. The existing child "kept"
  // stays first, and each copy links to its new parent.
  t.Assign(r);
  EXPECT_EQ(target.GetText(),
            "<r k=\"1\">\n  <kept></kept>\n  <a>x&amp;y</a>\n  <b>\n    <c>2</c>\n  </b>\n</r>\n");
  EXPECT_EQ(t.Children().GetNode(2).Children().GetNode(0).Parent(), &t.Children().GetNode(2));

  // Copying a node into itself, and a list into a list below it, ends.
  t.Assign(t);
  EXPECT_EQ(t.Children().Count(), 6);
  TXmlNode& b = r.Children().GetNode(1);
  // Copying the whole root list into b, which lies inside that list, adds one copy of r next to c,
  // with b as its parent.
  b.Children().AddCopies(source.Nodes());
  EXPECT_EQ(b.Children().Count(), 2);
  EXPECT_EQ(b.Children().GetNode(1).Parent(), &b);
  source.Nodes().Clear();
  EXPECT_EQ(source.Nodes().Count(), 0);
}

TEST(XmlNode, AttributeListsPerVariant) {
  TXmlNode runtime;
  EXPECT_EQ(runtime.Attributes().Count(), 0);
  // A Runtime node with no attributes gets an empty one appended by FirstAttribute, which the
  // value is then set on.
  runtime.FirstAttribute().SetValue("v");  // appended empty, then filled
  EXPECT_EQ(runtime.Attributes().Count(), 1);
  // The nameless attribute is written with an empty name before "=".
  EXPECT_EQ(runtime.GetOpenTag(), "< =\"v\">");  // written, and read back below
  {
    TXml doc;
    TXmlNode& n = doc.Nodes().Add("n");
    n.FirstAttribute().SetValue("v&w");
    TXml back;
    back.SetText(doc.GetText());
    const TXmlNodeAttribute& attribute = back.Nodes().GetNode(0).Attributes().Get(0);
    // Read back, the attribute keeps its empty name and its unescaped value.
    EXPECT_EQ(attribute.Name(), "");
    EXPECT_EQ(attribute.GetValue(), "v&w");
  }
  runtime.SetName("n");
  runtime.Attributes().Add("a", "1");
  runtime.Attributes().Add("b", "2");
  EXPECT_EQ(runtime.GetOpenTag(), "<n a=\"1\" b=\"2\">");
  runtime.Attributes().Delete(0);
  EXPECT_EQ(runtime.GetOpenTag(), "<n b=\"2\">");
  // Delete removes by index, and an index past the end throws InvalidArgument.
  EXPECT_THROW(runtime.Attributes().Delete(3), InvalidArgument);

  TXmlNode older(nullptr, TXmlVariant::Desktop);
  older.SetName("n");
  // A Desktop node always holds exactly one attribute slot, and an empty one is left out of the
  // open tag.
  EXPECT_EQ(older.Attributes().Count(), 1);  // one attribute, created empty
  EXPECT_EQ(older.GetOpenTag(), "<n>");
  older.Attributes().Assign(runtime.Attributes());
  EXPECT_EQ(older.GetOpenTag(), "<n b=\"2\">");
  older.Attributes().Clear();
  // Clear on a Desktop list leaves that single slot in place.
  EXPECT_EQ(older.Attributes().Count(), 1);
  EXPECT_EQ(older.GetCloseTag(), "</n>");
}

// ---------------------------------------------------------------------------
// Typed values.

TEST(XmlTypedValues, ReadInteger) {
  struct Case {
    std::string_view Text;
    std::int32_t Expected;
  };
  // Leading blanks are allowed but trailing ones are not. $, 0x, x and X mark hex, % binary and &
  // octal, and "007" is decimal 7. Hex wraps to 32 bits, so 0xFFFFFFFF is -1, but a 33rd bit
  // fails. A decimal value outside int32 range gives the default.
  const Case cases[] = {
      {"12", 12},          {" \t-7", -7},         {"+5", 5},          {"$FF", 255},
      {"0xFFFFFFFF", -1},  {"0X7fffffff", 2147483647}, {"x10", 16}, {"X10", 16},
      {"-$10", -16},       {"%101", 5},           {"&17", 15},        {"-2147483648", INT32_MIN},
      {"2147483648", 99},  {"0x1FFFFFFFF", 99},   {"12 ", 99},        {"", 99},
      {"0x", 99},          {"-", 99},             {"1.5", 99},        {"%102", 99},
      {"&8", 99},          {"abc", 99},           {"007", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Text));
    TXmlNode node;
    node.Children().Add("v").SetValue(c.Text);
    EXPECT_EQ(node.ReadInteger("v", 99), c.Expected);
  }
  TXmlNode node;
  EXPECT_EQ(node.ReadInteger("missing", 3), 3);
}

TEST(XmlTypedValues, ReadBoolAndFloat) {
  TXmlNode node;
  const auto set = [&node](std::string_view text) {
    node.Children().Clear();
    node.Children().Add("v").SetValue(text);
  };
  // Any nonzero number, such as -3 or 2.5, is true, and "true" and "false" match in any case.
  // Other text such as "yes" gives the default.
  for (const auto& [text, expected] : {std::pair<std::string_view, bool>{"1", true},
                                       {"0", false}, {"-3", true}, {"TRUE", true},
                                       {"False", false}, {"2.5", true}, {"0.0", false}}) {
    set(text);
    EXPECT_EQ(node.ReadBool("v", !expected), expected) << text;
  }
  set("yes");
  EXPECT_TRUE(node.ReadBool("v", true));
  EXPECT_FALSE(node.ReadBool("v", false));

  // Either '.' or ',' works as the decimal point, with blanks around the number and an exponent
  // allowed. Thousands separators, inf, nan and values overflowing a double give the default.
  for (const auto& [text, expected] :
       {std::pair<std::string_view, double>{"2.5", 2.5}, {"2,5", 2.5}, {" -1e3 ", -1000.0},
        {"1,000.5", -9.0}, {"abc", -9.0}, {"", -9.0}, {"inf", -9.0}, {"nan", -9.0},
        {"1e999", -9.0}}) {
    set(text);
    EXPECT_EQ(node.ReadFloat("v", -9.0), expected) << text;
  }
  EXPECT_EQ(Xml::TextToFloat("2,5", 0), 2.5);
  // A format with a comma separator reads both forms too.
  EXPECT_EQ(Xml::TextToFloatEx("2.5", ',', 7), 2.5);
  EXPECT_EQ(Xml::TextToFloatEx("-2,5e1", ',', 7), -25.0);
  EXPECT_EQ(Xml::TextToFloatEx("1.000,5", ',', 7), 7);  // no thousands separators
}

TEST(XmlTypedValues, WritersUseFixedForms) {
  TXmlNode node;
  // Writes up to 15 significant digits with trailing zeros trimmed, switching to exponent form
  // such as "1E20" or "1.5E-7" for very large or small values. The exponent has no plus sign and
  // no leading zeros.
  const auto floatText = [&node](double v) {
    node.SetAsFloat(v);
    return node.RawValue();
  };
  EXPECT_EQ(floatText(2.5), "2.5");
  EXPECT_EQ(floatText(0.1), "0.1");
  EXPECT_EQ(floatText(1.0 / 3.0), "0.333333333333333");
  EXPECT_EQ(floatText(1e20), "1E20");
  EXPECT_EQ(floatText(1.5e-7), "1.5E-7");
  EXPECT_EQ(floatText(-123456789012345678.0), "-1.23456789012346E17");
  EXPECT_EQ(floatText(100000), "100000");
  EXPECT_EQ(floatText(0.00002), "0.00002");
  EXPECT_EQ(floatText(13064.56494140625), "13064.5649414063");  // exact half: away from zero
  // Negative zero is written as "0".
  EXPECT_EQ(floatText(-0.0), "0");
  // The written text reads back to the same double.
  EXPECT_EQ(Xml::TextToFloat(floatText(1.5e-7), 0), 1.5e-7);
  node.SetAsInteger(INT32_MIN);
  EXPECT_EQ(node.RawValue(), "-2147483648");
  node.SetAsBoolean(false);
  EXPECT_EQ(node.RawValue(), "0");
}

TEST(XmlTypedValues, DateTime) {
  TXmlNode node;
  // The value counts days from 1899-12-30, with the fraction as time of day, so 45000.5 is
  // 2023-03-15 at noon.
  node.SetAsDateTime(45000.5);
  EXPECT_EQ(node.RawValue(), "2023-03-15 12:00:00");
  node.SetAsDateTime(-1.25);  // before the epoch the fraction still counts forward
  EXPECT_EQ(node.RawValue(), "1899-12-29 06:00:00");
  // A fraction this close to 1 rounds up to midnight of the next day.
  node.SetAsDateTime(0.99999999999);
  EXPECT_EQ(node.RawValue(), "1899-12-31 00:00:00");
  // NaN cannot be written as a date and throws InvalidArgument.
  EXPECT_THROW(node.SetAsDateTime(std::nan("")), InvalidArgument);

  struct Case {
    std::string_view Text;
    double Expected;
  };
  // Reading accepts ISO dates, day/month/year with '/', '.' or '-', time only (06:00 is 0.25) and
  // fractional seconds. Impossible dates such as 2023-02-29 or 31 April, hour 24, trailing text, a
  // bare number and year 0 give the default.
  const Case cases[] = {
      {"2023-03-15 12:00:00", 45000.5}, {"15/03/2023 12:00", 45000.5}, {"15.3.2023", 45000},
      {"15-03-2023 06:00:00.5", 45000.25 + 0.5 / 86400}, {"1899-12-29 06:00:00", -1.25},
      {"06:00", 0.25},                  {"2024-02-29", 45351},         {"2023-02-29", -7},
      {"31/04/2023", -7},               {"2023-03-15 24:00", -7},      {"2023-03-15x", -7},
      {"", -7},                         {"12", -7},                    {"0000-01-01", -7},
  };
  for (const Case& c : cases) {
    TXmlNode holder;
    holder.Children().Add("d").SetValue(c.Text);
    EXPECT_DOUBLE_EQ(holder.ReadDateTime("d", -7), c.Expected) << c.Text;
  }
  // Writing and reading back must give the same value, including far in the past and at 2958465.
  for (const double v : {0.0, 45000.75, -600000.5, 2958465.0}) {
    node.SetAsDateTime(v);
    EXPECT_DOUBLE_EQ(Xml::TextToDateTime(node.RawValue()).value_or(-1), v) << node.RawValue();
  }
}

TEST(XmlRoutines, PosExReplaceAllSkipSpaces) {
  // PosEx is 1-based and case-sensitive, and returns 0 for no match, a start past the end or an
  // empty needle.
  EXPECT_EQ(Xml::PosEx("b", "abcb", 1), 2u);
  EXPECT_EQ(Xml::PosEx("b", "abcb", 3), 4u);
  EXPECT_EQ(Xml::PosEx("b", "abcb", 5), 0u);
  EXPECT_EQ(Xml::PosEx("B", "abcb", 1), 0u);
  EXPECT_EQ(Xml::PosEx("", "abc", 1), 0u);
  // ReplaceAll does not rescan inserted text, so replacing "a" with "aa" ends, and an empty search
  // string changes nothing.
  EXPECT_EQ(Xml::ReplaceAll("aXa", "a", "aa"), "aaXaa");
  EXPECT_EQ(Xml::ReplaceAll("abc", "", "z"), "abc");
  EXPECT_TRUE(Xml::SkipSpaces(" \t x"));
  // SkipSpaces reports whether anything other than blanks, tabs, line ends and NUL remains.
  EXPECT_FALSE(Xml::SkipSpaces(std::string(" \t\r\n\0", 5)));
  EXPECT_THROW(Xml::RaiseError("boom"), FormatError);
}

TEST(XmlRoutines, ScrambleIsReversibleAndKeepsPrintableText) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  all += "password password";
  const std::string scrambled = Xml::ScrambleString(all);
  ASSERT_EQ(scrambled.size(), all.size());
  EXPECT_NE(scrambled, all);
  EXPECT_EQ(Xml::UnscrambleString(scrambled), all);
  // The scrambled text keeps its length and undoes for all 256 byte values. Bytes from 33 to 126
  // stay in that range and all others stay outside it.
  for (std::size_t i = 0; i < all.size(); ++i) {
    const auto before = static_cast<unsigned char>(all[i]);
    const auto after = static_cast<unsigned char>(scrambled[i]);
    EXPECT_EQ(before > 32 && before < 127, after > 32 && after < 127) << i;
  }
  // Stored through an element it comes back unchanged.
  TXml doc;
  // The scrambled text still holds <, & and ', which the element's escaping carries through the
  // write and the parse.
  doc.Nodes().Add("u").Children().Add("name").SetValue(Xml::ScrambleString("Admin <&> 'x'"));
  TXml back;
  back.SetText(doc.GetText());
  EXPECT_EQ(Xml::UnscrambleString(back.Nodes().GetNode(0).ReadString("name", "")),
            "Admin <&> 'x'");
}

// ---------------------------------------------------------------------------
// Files.

class XmlFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID in the name keeps concurrent runs of the test binary from sharing a folder.
    FDir = std::filesystem::temp_directory_path() /
           ("surpio_xml_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(FDir);
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }
  std::filesystem::path FDir;
};

TEST_F(XmlFiles, SaveLoadAndMissingFile) {
  TXml doc(TXmlVariant::Desktop);
  BuildSample(doc);
  const std::string path = (FDir / "settings.xml").string();
  // A Desktop document saved and loaded again writes the same text.
  doc.SaveToFile(path);
  TXml back(TXmlVariant::Desktop);
  back.SetEncoding("UTF-8");
  back.LoadFromFile(path);
  EXPECT_EQ(back.GetText(), doc.GetText());

  TXml untouched(TXmlVariant::Desktop);
  untouched.Nodes().Add("keep");
  // A missing file is not an error and leaves the existing content untouched.
  untouched.LoadFromFile((FDir / "missing.xml").string());
  EXPECT_EQ(untouched.Nodes().Count(), 1);

  // A missing folder raises IoError, and loading a folder as a file raises an Error.
  EXPECT_THROW(doc.SaveToFile((FDir / "no_such_dir" / "x.xml").string()), IoError);
  EXPECT_THROW(back.LoadFromFile(FDir.string()), Error);  // a folder is no file

  // A file that starts with a closing tag raises FormatError while loading.
  std::ofstream(FDir / "broken.xml") << "</r>";
  EXPECT_THROW(back.LoadFromFile((FDir / "broken.xml").string()), FormatError);
}

TEST_F(XmlFiles, AFileOverItsSizeLimitIsRefusedUnread) {
  const std::string path = (FDir / "large.xml").string();
  std::ofstream(path) << "<r>" << std::string(100, 'x') << "</r>";  // 107 bytes
  TXml doc(TXmlVariant::Desktop);
  // A limit equal to the file size is accepted.
  doc.LoadFromFile(path, 107);
  EXPECT_EQ(doc.Nodes().Count(), 1);
  try {
    doc.LoadFromFile(path, 106);
    FAIL() << "a file over the limit was read";
  } catch (const FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("107 bytes, at most 106"), std::string::npos) << e.what();
  }
  EXPECT_EQ(doc.Nodes().Count(), 1);  // nothing was parsed
}

// ---------------------------------------------------------------------------
// Limits, depth and damaged input.

TEST(XmlLimits, DeepTreesNeedNoRecursion) {
  // 200000 levels are built, written, copied, parsed and freed, so none of these steps may recurse
  // once per level.
  constexpr int kDepth = 200'000;
  {
    TXml doc;
    doc.SetIncludeHeader(false);
    TXmlNode* node = &doc.Nodes().Add("d");
    for (int i = 1; i < kDepth; ++i) node = &node->Children().Add("d");
    node->SetValue("leaf");
    EXPECT_EQ(node->Level(), kDepth - 1);
    // Two blanks per level would need far more than the size limit.
    EXPECT_THROW((void)doc.GetText(), Error);
    doc.SetAutoIndent(false);
    const std::string text = doc.GetText();
    // "<d>\n" and "</d>\n" per outer level, "<d>leaf</d>\n" for the leaf.
    EXPECT_EQ(text.size(), static_cast<std::size_t>(kDepth - 1) * 9 + 12);

    // AddCopies makes a deep copy of the whole chain.
    TXml copy;
    copy.Nodes().AddCopies(doc.Nodes());
    TXml parsed;
    parsed.SetAutoIndent(false);
    parsed.SetIncludeHeader(false);
    parsed.SetText(text);
    EXPECT_EQ(parsed.GetText(), text);
  }  // three deep trees are freed here
  TXml unclosed;
  std::string opens;
  for (int i = 0; i < kDepth; ++i) opens += "<a>";
  // 200000 opens that are never closed still parse, keeping a single root with the chain below it.
  unclosed.SetText(opens + " ");
  EXPECT_EQ(unclosed.Nodes().Count(), 1);
}

TEST(XmlLimits, SizeAndCountCaps) {
  TXml doc;
  // One byte over kXmlMaxTextSize is refused with FormatError.
  EXPECT_THROW(doc.SetText(std::string(kXmlMaxTextSize + 1, ' ')), FormatError);

  std::string many = "<r>";
  // kXmlMaxNodes self-closing children plus the root make one element more than the cap.
  for (std::size_t i = 0; i < kXmlMaxNodes; ++i) many += "<a/>";
  many += "</r>";
  try {
    doc.SetText(many);
    FAIL() << "no error";
  } catch (const FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("Too many elements"), std::string::npos);
  }

  std::string attributes = "<r";
  // Attributes count toward the same cap, so kXmlMaxNodes of them on one element are also refused.
  for (std::size_t i = 0; i < kXmlMaxNodes; ++i) attributes += " k=1";
  attributes += "></r>";
  TXml other;
  EXPECT_THROW(other.SetText(attributes), FormatError);
}

// Random truncations and byte flips of a valid document: every variant either
// parses or throws FormatError, and what it parsed can be written and read.
TEST(XmlFuzz, TruncationsAndByteFlips) {
  TXml sample;
  BuildSample(sample);
  // Add is given a whole open tag, and the value holds an already escaped entity.
  sample.Nodes().GetNode(0).Children().Add("<alias key=\"7\" x='y'>").SetValue("&amp;lt; ok");
  std::string valid = sample.GetText();
  // A comment and a processing instruction before the root let damage reach the skipping code too.
  valid.insert(valid.find("<settings>"), "<!-- note -->\n<?pi data?>\n");
  std::mt19937 random(20240613u);
  constexpr int kRounds = 3000;
  const char interesting[] = {'<', '>', '/', '"', '\'', '=', '&', ';', '!', '?', '-', ' ', '\0', '\n'};
  for (int round = 0; round < kRounds; ++round) {
    std::string text = valid;
    // Every third round truncates the text, and the others change 1 to 4 bytes to a random byte or
    // one of the structural characters.
    if (round % 3 == 0) {
      text.resize(random() % (text.size() + 1));
    } else {
      const int flips = 1 + static_cast<int>(random() % 4);
      for (int f = 0; f < flips; ++f) {
        // The text is never empty here, because only the truncating branch shortens it.
        const std::size_t at = random() % text.size();
        text[at] = (random() % 2 == 0) ? static_cast<char>(random() % 256)
                                       : interesting[random() % sizeof(interesting)];
      }
    }
    for (const TXmlVariant variant : {TXmlVariant::Runtime, TXmlVariant::Desktop, TXmlVariant::Driver}) {
      TXml doc(variant);
      try {
        // A parse may fail only with FormatError, and any other exception fails the test.
        doc.SetText(text);
      } catch (const FormatError&) {
        continue;
      }
      const std::string written = doc.GetText();
      TXml again(variant);
      try {
        // Re-reading the written text may throw FormatError, which is ignored, since the check is
        // only that nothing else goes wrong.
        again.SetText(written);
      } catch (const FormatError&) {
      }
      // Reading from each parsed root runs the name lookup and the integer reader on damaged
      // content.
      for (const TXmlNode& node : doc.Nodes()) (void)node.ReadInteger("x", 0);
    }
  }
}

}  // namespace
}  // namespace surpio::shared
