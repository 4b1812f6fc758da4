/*
 * Tests TXmlLoc, which looks up localized texts in an XML language document. SetText parses the
 * document, and Section selects the node whose children are searched. GetText fills the string
 * only when a key is found, and Find locates a nested section. Both keys and sections match
 * regardless of case. TXmlLocSection switches Section for one scope and restores the previous one
 * when the scope ends, also on an exception.
 */
#include "desktop/binding/xml_loc.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "shared/base/error.h"

namespace surpio::desk {
namespace {

// The root holds plain keys, an escaped ampersand, an empty element and one nested section.
constexpr std::string_view kLanguageFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Surpiodesk_Common_Language_Set>\n"
    "  <BTN_YES>Ano</BTN_YES>\n"
    "  <lbtitle>A &amp; B</lbtitle>\n"
    "  <empty></empty>\n"
    "  <Com_Driver_Localization>\n"
    "    <port>Port</port>\n"
    "  </Com_Driver_Localization>\n"
    "</Surpiodesk_Common_Language_Set>\n";

class XmlLoc : public ::testing::Test {
 protected:
  void SetUp() override {
    FDoc.SetText(kLanguageFile);
    // The lower-case name finds the mixed-case root tag.
    FDoc.Section = FDoc.Nodes().NodeByName("surpiodesk_common_language_set");
    ASSERT_NE(FDoc.Section, nullptr);
  }
  TXmlLoc FDoc;
};

TEST(XmlLocFresh, WithoutSectionNothingIsFound) {
  TXmlLoc doc;
  std::string text = "built-in";
  // With no section set, a lookup fails and leaves the caller's default text untouched.
  EXPECT_FALSE(doc.GetText("btn_yes", text));
  EXPECT_EQ(text, "built-in");
  EXPECT_EQ(doc.Find("anything"), nullptr);
}

TEST_F(XmlLoc, KeysAreFoundWhateverTheirCase) {
  std::string text;
  EXPECT_TRUE(FDoc.GetText("btn_yes", text));
  EXPECT_EQ(text, "Ano");
  EXPECT_TRUE(FDoc.GetText("LBTitle", text));  // a control's name
  // The entity &amp; comes back decoded as a single &.
  EXPECT_EQ(text, "A & B");
}

TEST_F(XmlLoc, EmptyKeyGivesAnEmptyTextAndMissingKeyNothing) {
  std::string text = "built-in";
  // An empty element counts as found and clears the text, unlike a missing key.
  EXPECT_TRUE(FDoc.GetText("empty", text));
  EXPECT_EQ(text, "");
  text = "built-in";
  EXPECT_FALSE(FDoc.GetText("btn_no", text));
  EXPECT_EQ(text, "built-in");
}

TEST_F(XmlLoc, SectionsAreFoundWhateverTheirCase) {
  shared::TXmlNode* root = FDoc.Section;
  shared::TXmlNode* section = FDoc.Find("COM_DRIVER_LOCALIZATION");
  ASSERT_NE(section, nullptr);
  // Both spellings return the same node.
  EXPECT_EQ(FDoc.Find("com_driver_localization"), section);
  FDoc.Section = section;
  std::string text;
  EXPECT_TRUE(FDoc.GetText("Port", text));
  EXPECT_EQ(text, "Port");
  EXPECT_FALSE(FDoc.GetText("btn_yes", text));  // keys of the root are not in the section
  FDoc.Section = root;
  EXPECT_EQ(FDoc.Find("qv_runtime_localization"), nullptr);
}

// A reader that leaves a section early, by return or by exception, must not
// leave the next reader in it.
TEST_F(XmlLoc, SectionGuardRestoresThePreviousSectionAlsoOnAnException) {
  shared::TXmlNode* root = FDoc.Section;
  shared::TXmlNode* section = FDoc.Find("com_driver_localization");
  ASSERT_NE(section, nullptr);
  std::string text;
  try {
    const TXmlLocSection inSection(FDoc, section);
    ASSERT_EQ(FDoc.Section, section);
    EXPECT_TRUE(FDoc.GetText("port", text));
    throw std::runtime_error("reading failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(FDoc.Section, root);

  {
    // Guards nest: each one restores what it found, even a null section, in reverse order.
    const TXmlLocSection outer(FDoc, nullptr);
    {
      const TXmlLocSection inner(FDoc, section);
      EXPECT_EQ(FDoc.Section, section);
    }
    EXPECT_EQ(FDoc.Section, nullptr);
  }
  EXPECT_EQ(FDoc.Section, root);
}

TEST(XmlLocFile, SyntaxErrorRaises) {
  TXmlLoc doc;
  // A stray closing tag makes parsing throw.
  EXPECT_THROW(doc.SetText("<a>x</a></b>"), shared::FormatError);
}

}  // namespace
}  // namespace surpio::desk
