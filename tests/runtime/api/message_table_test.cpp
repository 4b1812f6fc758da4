/*
 * Tests the message table, which maps each resource string id to a built-in English text and, for
 * localizable ids, to a key. The table saves its current texts as localization XML and loads
 * replacement texts from such XML. The runtime-wide instance backs res::Text and res::Format. The
 * tests cover per-id keys and texts and their order, key uniqueness, partial and repeated loads,
 * rejected loads that change nothing, formatting with mismatched placeholders, damaged input, and
 * formatting on worker threads while another thread loads languages.
 */
#include "runtime/api/message_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "shared/base/error.h"
#include "shared/base/item_names.h"
#include "shared/xml/xml.h"

namespace surpio::runtime {
namespace {

using shared::TXml;

// One expected row of the table: an id, its key (empty for texts that never appear in localization
// XML) and its built-in text.
struct TextCase {
  res::TResString Id;
  std::string_view Key;
  std::string_view Text;
};

// Gives gtest a readable parameter description in failure output; keyless rows print "(no key)" so
// the empty key stays visible.
void PrintTo(const TextCase& c, std::ostream* os) { *os << (c.Key.empty() ? "(no key)" : c.Key) << " " << c.Text; }

class BuiltInTexts : public ::testing::TestWithParam<TextCase> {};

// A fresh table's Text equals the built-in text because nothing was loaded. The reverse FindKey
// lookup is skipped for keyless rows, since an empty key finds nothing (see the FindKey checks
// below).
TEST_P(BuiltInTexts, CarryKeyAndText) {
  const auto& c = GetParam();
  EXPECT_EQ(TMessageTable::Key(c.Id), c.Key);
  EXPECT_EQ(TMessageTable::BuiltInText(c.Id), c.Text);
  EXPECT_EQ(TMessageTable().Text(c.Id), c.Text);
  if (!c.Key.empty()) {
    EXPECT_EQ(TMessageTable::FindKey(c.Key), c.Id);
  }
}

// Every text of the table with its key, in table order (localizable first).
const TextCase kAllTexts[] = {
    TextCase{res::serrdebuginfointegrity, "err_di_integrity", "Debug info integrity error!"},
    TextCase{res::serrdebuginfocrc, "err_di_crc", "Debug info CRC error!"},
    TextCase{res::serrdebuginfosize, "err_di_size", "Debug info size error!"},
    TextCase{res::serrimport, "err_import", "Error while importing data from file \"%s\"!"},
    TextCase{res::serrimportnoitems, "err_import_noitems", "File \"%s\" contains no data to import!"},
    TextCase{res::serrexport, "err_export", "Error while exporting data to file \"%s\"!"},
    TextCase{res::serrexportnoitems, "err_export_noitems", "No data items to export to file \"%s\"!"},
    TextCase{res::serrloginmissing, "err_login_missing", "You are not logged to project \"%s\"!"},
    TextCase{res::serrdataitemwrite, "err_data_write", "Can't write value of data item \"%s (%s)\" now, either you are disconnected or don't have permissions."},
    TextCase{res::serrdataitemwriteunknown, "err_data_write_unknown", "Can't write the value of data item \"%s (%s)\" to target system because either assigned debug symbol is invalid or debug info is not loaded!"},
    TextCase{res::sinfimport, "inf_import", "Data has been successfully imported from file \"%s\"."},
    TextCase{res::sinfexport, "inf_export", "Data has been successfully exported to file \"%s\"."},
    TextCase{res::sinfbytesperaddress, "inf_bpa_mismatch", "Loaded debug info reports different bytes per address parameter (%d) than specified for this project (%d). Project settings were updated."},
    TextCase{res::sinfdebuginfoloadedfromfile, "inf_di_loaded", "Debug info has been loaded from file \"%s\"."},
    TextCase{res::scomerrterminated, "comerr_terminated", "Progress terminated by user"},
    TextCase{res::scomerrtargetdisconnected, "comerr_target_disconnected", "Kernel error: Cannot perform command, target with system ID %d is disconnected!"},
    TextCase{res::scomerrnoprotocol, "comerr_no_protocol", "Kernel error: No protocol assigned for project's communication thread!"},
    TextCase{res::scomerrnoappcodec, "comerr_no_appcodec", "Kernel error: No application codec assigned for project's communication thread!"},
    TextCase{res::scomerrreset, "comerr_reset", "Kernel error: Error while resetting unit!"},
    TextCase{res::scomerrresettoboot, "comerr_reset_to_boot", "Kernel error: Error while entering bootloader!"},
    TextCase{res::scomerrqueuefull, "comerr_queue_full", "Kernel error: Command queue is full!"},
    TextCase{res::scomerrdownload, "comerr_download", "Kernel error: Error while downloading file \"%s\"!"},
    TextCase{res::scomerrdownloadfilenotfound, "comerr_download_filenotfound", "Kernel error: File for download \"%s\" not found!"},
    TextCase{res::scomerrdownloadappcodec, "comerr_download_appcodec", "Kernel error: Application codec \"%s\" could not be initialized!"},
    TextCase{res::scomerrdownloaddecode, "comerr_download_decode", "Kernel error: Application codec \"%s\" could not decode file \"%s\"!"},
    TextCase{res::scomerrdownloadnosegments, "comerr_download_nosegments", "Kernel error: No data segments in application file \"%s\"!"},
    TextCase{res::scomerrdataread, "comerr_data_read", "Kernel error: Data could not be read from address %s."},
    TextCase{res::scomerrdatawrite, "comerr_data_write", "Kernel error: Data could not be written at address %s."},
    TextCase{res::scomerrcollectionnotfound, "comerr_collection", "Kernel error: Data collection not found (id: %s)."},
    TextCase{res::scomerrcollectionwrite, "comerr_collection_write", "Kernel error: Data collection could not be written (id: %s)."},
    TextCase{res::scomerrdebuginfoupload, "comerr_di_upload", "Kernel error: Error while uploading debug info!"},
    TextCase{res::scomerrupload, "comerr_upload", "Kernel error: Error while uploading application!"},
    TextCase{res::scomerruploadnosegments, "comerr_upload_nosegments", "Kernel error: No data segments to upload!"},
    TextCase{res::scomerruploadencode, "comerr_upload_encode", "Kernel error: Application codec \"%s\" could not encode file \"%s\"!"},
    TextCase{res::scomerrfeatureread, "comerr_feature_read", "Kernel error: Target cannot read data!"},
    TextCase{res::scomerrfeaturewrite, "comerr_feature_write", "Kernel error: Target cannot write data!"},
    TextCase{res::scomerrfeaturereset, "comerr_feature_reset", "Kernel error: Target cannot perform reset command!"},
    TextCase{res::scomerrfeatureresettoboot, "comerr_feature_resettoboot", "Kernel error: Target cannot enter bootloader!"},
    TextCase{res::scomerrfeaturedownload, "comerr_feature_download", "Kernel error: Target cannot download firmware!"},
    TextCase{res::scomerrfeatureupload, "comerr_feature_upload", "Kernel error: Target cannot upload firmware!"},
    TextCase{res::scomerrdebuginfosavedtoddp, "comerr_save_ddp", "Kernel error: Debug info could not be saved to backup file \"%s\"!"},
    TextCase{res::scomerrlogintotarget, "comerr_login", "Kernel error: Could not login to target..."},
    TextCase{res::scomerrnotargetlogindata, "comerr_login_data", "Kernel error: Target requires login but no login data specified. Disconnecting..."},
    TextCase{res::scominfdataread, "cominf_data_read", "Data has been successfully read from address %s."},
    TextCase{res::scominfdatawrite, "cominf_data_write", "Data has been successfully written at address %s."},
    TextCase{res::scominfcollectionwriting, "cominf_collection_writing", "Writing data collection..."},
    TextCase{res::scominfcollectionwritten, "cominf_collection_written", "Data collection has been written successfully."},
    TextCase{res::scominffiledownloading, "cominf_downloading", "File downloading... (\"%s\")."},
    TextCase{res::scominffiledownloadingcaption, "cominf_downloading_caption", "File downloading..."},
    TextCase{res::scominffiledownload, "cominf_downloaded", "File has been successfully downloaded (\"%s\")."},
    TextCase{res::scominfresettobootentering, "cominf_bootmode_entering", "Entering bootloader..."},
    TextCase{res::scominfresettobootentered, "cominf_bootmode_entered", "Bootloader has been entered."},
    TextCase{res::scominfresetting, "cominf_resetting", "Resetting unit..."},
    TextCase{res::scominfreset, "cominf_reset", "Unit has been successfully reset."},
    TextCase{res::scominfprofileswitched, "cominf_profile_switched", "Communication profile switched to %s."},
    TextCase{res::scominfdebuginfodetected, "cominf_di_detected", "Debug info detected on target."},
    TextCase{res::scominfdebuginfouploading, "cominf_di_uploading", "Uploading debug info from target..."},
    TextCase{res::scominfdebuginfouploaded, "cominf_di_uploaded", "Debug info has been successfuly uploaded."},
    TextCase{res::scominfdebuginfoloadedfromddp, "cominf_di_ddp_load", "Debug info has been loaded from backup file \"%s\"."},
    TextCase{res::scominfdebuginfosavedtoddp, "cominf_di_ddp_save", "Debug info has been saved to backup file \"%s\"."},
    TextCase{res::scominfappuploading, "cominf_uploading", "Application code uploading..."},
    TextCase{res::scominfappupload, "cominf_uploaded", "Application has been uploaded and saved to \"%s\"."},
    TextCase{res::scominfwaitingafterreset, "cominf_reset_wait", "Waiting after reset..."},
    TextCase{res::scominftargetinvalid, "cominf_target_invalid", "Target is invalid (expected \"%s\", detected \"%s\")"},
    TextCase{res::sprotocolmessage, "prt_message", "%s protocol says: %s"},
    TextCase{res::sdebuginfomessage, "di_message", "%s debug info loader says: %s"},
    TextCase{res::sruntimename, "", "Quovis"},
    TextCase{res::sruntimeversionunknown, "", "(unknown version)"},
    TextCase{res::scominfcollectionreading, "", "Reading data collection..."},
    TextCase{res::sinflogcommdownload, "", "Downloading application data"},
    TextCase{res::sinflogcommread, "", "Reading data"},
    TextCase{res::sinflogcommreset, "", "Performing reset"},
    TextCase{res::sinflogcommresettoboot, "", "Performing reset to bootloader"},
    TextCase{res::sinflogcommtargetinfo, "", "Reading target info..."},
    TextCase{res::sinflogcommterminalsend, "", "Terminal query, data to send"},
    TextCase{res::sinflogcommterminalreceive, "", "Terminal query, received data"},
    TextCase{res::sinflogcommupload, "", "Uploading data"},
    TextCase{res::sinflogcommwrite, "", "Writing data"},
    TextCase{res::sinflogcommlogin, "", "Login to target, username: %s, password: %s"},
    TextCase{res::sinflogcommadd, "", "%s: %d bytes at address %s, data: %s"},
    TextCase{res::sinflogcommad, "", "%s: %d bytes at address %s"},
    TextCase{res::sinflogcommdd, "", "%s: %d bytes, data: %s"},
    TextCase{res::snodebuginfo, "", "no debug info loader"},
    TextCase{res::susagecaption, "", "cap."},
    TextCase{res::susageparam, "", "par"},
    TextCase{res::susagevalue, "", "val"},
    TextCase{res::sdatatypei8, "", "i8"},
    TextCase{res::sdatatypeu8, "", "u8"},
    TextCase{res::sdatatypei16, "", "i16"},
    TextCase{res::sdatatypeu16, "", "u16"},
    TextCase{res::sdatatypei32, "", "i32"},
    TextCase{res::sdatatypeu32, "", "u32"},
    TextCase{res::sdatatypei64, "", "i64"},
    TextCase{res::sdatatypeu64, "", "u64"},
    TextCase{res::sdatatypef32, "", "f32"},
    TextCase{res::sdatatypef64, "", "f64"},
    TextCase{res::sdatatypevoid, "", "void"},
    TextCase{res::sdatatypebitfield, "", "bit field"},
    TextCase{res::sdatatypeenumeration, "", "enumeration"},
    TextCase{res::sformatdec, "", "dec"},
    TextCase{res::sformathex, "", "hex"},
    TextCase{res::sformatbin, "", "bin"},
    TextCase{res::sformatoct, "", "oct"},
    TextCase{res::sformatascii, "", "ascii"},
    TextCase{res::sformatdate, "", "date"},
    TextCase{res::sformattime, "", "time"},
    TextCase{res::sformatdatetime, "", "date&time"},
    TextCase{res::sformathours, "", "hours"},
    TextCase{res::sformatedit, "", "edit"},
    TextCase{res::sformattoggle, "", "toggle"},
    TextCase{res::spluginconfigdefaultname, "", "Nameless configuration"},
    TextCase{res::scomprofiledefaultname, "", "Nameless profile"},
    TextCase{res::scomprofileapplication, "", "Application"},
    TextCase{res::semptyprojectgroup, "", "new project group"}
};

// ValuesIn creates one test instance per row of kAllTexts.
INSTANTIATE_TEST_SUITE_P(All, BuiltInTexts, ::testing::ValuesIn(kAllTexts));

// The row count must equal kResStringCount and row i must hold id i, so the parameterized test
// covers every id exactly once and in enum order. The ASSERT stops the test before the loop if the
// counts differ.
TEST(MessageTable, TextListCoversEveryIdInOrder) {
  ASSERT_EQ(std::size(kAllTexts), res::kResStringCount);
  for (std::size_t i = 0; i < std::size(kAllTexts); ++i) EXPECT_EQ(kAllTexts[i].Id, i) << kAllTexts[i].Text;
}

// The data model shows usages, data types and formats by the names these
// texts have when the runtime starts.
TEST(MessageTable, DisplayNamesOfTheModelAreTheBuiltInTexts) {
  using namespace shared;
  // Usage names come from the texts in effect when the runtime starts, so they must equal the
  // built-in texts.
  EXPECT_EQ(UsageDisplayName(iuCaption), TMessageTable::BuiltInText(res::susagecaption));
  EXPECT_EQ(UsageDisplayName(iuParam), TMessageTable::BuiltInText(res::susageparam));
  EXPECT_EQ(UsageDisplayName(iuValue), TMessageTable::BuiltInText(res::susagevalue));
  // The expected id is sdatatypei8 + t, so this requires idtI8 to be zero and the data type enum
  // to list i8 through f64 in the same order as the sdatatype ids.
  for (int t = idtI8; t <= idtF64; ++t) {
    EXPECT_EQ(DataTypeDisplayName(static_cast<TItemDataType>(t)),
              TMessageTable::BuiltInText(static_cast<res::TResString>(res::sdatatypei8 + t)));
  }
  EXPECT_EQ(DataTypeDisplayName(idtBitField), TMessageTable::BuiltInText(res::sdatatypebitfield));
  EXPECT_EQ(DataTypeDisplayName(idtEnumeration), TMessageTable::BuiltInText(res::sdatatypeenumeration));
  // Types that are neither numeric, bit field nor enumeration show as the "void" text.
  EXPECT_EQ(DataTypeDisplayName(idtOther), TMessageTable::BuiltInText(res::sdatatypevoid));
  // Formats use the same offset scheme. For example, the format at ifDec + 2 must show as the text
  // of sformatdec + 2, which is "bin" in kAllTexts.
  for (int f = ifDec; f <= kLastItemFormat; ++f) {
    EXPECT_EQ(FormatDisplayName(static_cast<TItemFormat>(f)),
              TMessageTable::BuiltInText(static_cast<res::TResString>(res::sformatdec + f)));
  }
}

// Ids below kLocalizableCount must have a key and all later ids none. So localizable texts form
// one leading block of the id range.
TEST(MessageTable, KeysAreUniqueAndOnlyLocalizableTextsHaveThem) {
  std::set<std::string_view> keys;
  for (std::size_t i = 0; i < res::kResStringCount; ++i) {
    const auto id = static_cast<res::TResString>(i);
    const std::string_view key = TMessageTable::Key(id);
    EXPECT_EQ(key.empty(), i >= res::kLocalizableCount) << i;
    if (!key.empty()) {
      // set::insert returns false for a key already present, which flags a duplicate.
      EXPECT_TRUE(keys.insert(key).second) << key;
    }
    // Every communication error but the user's termination is a kernel error.
    if (key.starts_with("comerr_") && key != "comerr_terminated") {
      EXPECT_TRUE(TMessageTable::BuiltInText(id).starts_with("Kernel error: ")) << key;
    }
  }
  // 66 is the number of keyed rows in kAllTexts, the first being err_di_integrity and the last
  // di_message; the save test expects the same count of elements.
  EXPECT_EQ(keys.size(), 66u);
  // Neither an empty key nor an unknown key resolves to an id.
  EXPECT_FALSE(TMessageTable::FindKey("").has_value());
  EXPECT_FALSE(TMessageTable::FindKey("no_such_key").has_value());
  // An id one past the last is rejected with InvalidArgument instead of being read out of range.
  EXPECT_THROW((void)TMessageTable().Text(static_cast<res::TResString>(res::kResStringCount)), shared::InvalidArgument);
}

// The localization XML of a table, parsed back into its root element.
struct SavedXml {
  // Parses the saved text. Root stays null unless the document has exactly one top-level node, so
  // asserting a non-null Root catches both a parse failure and stray top-level nodes.
  TXml Document;
  const shared::TXmlNode* Root = nullptr;
  explicit SavedXml(const TMessageTable& table) {
    Document.SetText(table.LocalizationSave());
    if (Document.Nodes().Count() == 1) Root = &Document.Nodes().GetNode(0);
  }
};

// Only keyed texts are saved: one child per key, named by the key, with the current text as its
// value and no attributes or nested elements.
TEST(MessageTable, SaveListsEveryKeyInTableOrderWithCurrentText) {
  const TMessageTable table;
  const SavedXml saved(table);
  ASSERT_NE(saved.Root, nullptr);
  EXPECT_EQ(saved.Root->Name(), "qv_runtime_localization");
  EXPECT_EQ(saved.Root->Attributes().Count(), 0);
  ASSERT_EQ(saved.Root->Children().Count(), 66);
  EXPECT_EQ(saved.Root->Children().GetNode(0).Name(), "err_di_integrity");
  // Index 14 holds the first communication error, right after the 14 err_ and inf_ keys.
  EXPECT_EQ(saved.Root->Children().GetNode(14).Name(), "comerr_terminated");
  EXPECT_EQ(saved.Root->Children().GetNode(65).Name(), "di_message");
  for (int i = 0; i < 66; ++i) {
    const auto id = static_cast<res::TResString>(i);
    const shared::TXmlNode& child = saved.Root->Children().GetNode(i);
    EXPECT_EQ(child.Name(), TMessageTable::Key(id));
    EXPECT_EQ(child.GetValue(), TMessageTable::BuiltInText(id));
    EXPECT_EQ(child.Children().Count(), 0);
  }
}

// Wraps element text in the XML declaration and the qv_runtime_localization root that
// LocalizationLoad looks for.
std::string Localization(std::string_view body) {
  return "<?xml version=\"1.0\"?>\n<qv_runtime_localization>\n" + std::string(body) + "</qv_runtime_localization>\n";
}

// One load mixes four cases: a replacement with multi-byte UTF-8 text, an empty element, an
// unknown key, and a replacement with indexed placeholders.
TEST(MessageTable, LoadReplacesPresentKeysOnly) {
  TMessageTable table;
  table.LocalizationLoad(Localization(
      "  <comerr_queue_full>Chyba j\xC3\xA1" "dra: Fronta p\xC5\x99\xC3\xADkaz\xC5\xAF je pln\xC3\xA1!</comerr_queue_full>\n"
      "  <cominf_resetting></cominf_resetting>\n"
      "  <no_such_key>ignored</no_such_key>\n"
      "  <prt_message>%1:s (%0:s)</prt_message>\n"));
  EXPECT_EQ(table.Text(res::scomerrqueuefull),
            "Chyba j\xC3\xA1" "dra: Fronta p\xC5\x99\xC3\xADkaz\xC5\xAF je pln\xC3\xA1!");
  // An empty element keeps the built-in text instead of blanking the message.
  EXPECT_EQ(table.Text(res::scominfresetting), "Resetting unit...");  // empty element
  // "%1:s (%0:s)" picks arguments by index. The second argument is printed first and the first
  // goes in parentheses.
  EXPECT_EQ(table.Format(res::sprotocolmessage, "prtkqs", "CRC error"), "CRC error (prtkqs)");
  // Keys absent from the document keep their built-in texts.
  EXPECT_EQ(table.Text(res::scomerrreset), "Kernel error: Error while resetting unit!");  // absent key
  const SavedXml saved(table);
  ASSERT_NE(saved.Root, nullptr);
  // Save writes the loaded replacement, not the built-in text.
  EXPECT_EQ(saved.Root->Children().NodeByName("comerr_queue_full")->GetValue(), table.Text(res::scomerrqueuefull));
}

// Each load overwrites only the keys it contains. Nothing is reset to built-in texts between
// loads.
TEST(MessageTable, SecondLanguageReplacesFirst) {
  TMessageTable table;
  table.LocalizationLoad(Localization("<comerr_queue_full>Warteschlange voll!</comerr_queue_full>"));
  table.LocalizationLoad(Localization("<comerr_queue_full>Kolejka pe\xC5\x82na!</comerr_queue_full>"));
  EXPECT_EQ(table.Text(res::scomerrqueuefull), "Kolejka pe\xC5\x82na!");
  // A language without the key keeps the last one loaded.
  table.LocalizationLoad(Localization("<comerr_reset>Reset!</comerr_reset>"));
  // The third load holds only comerr_reset, so comerr_queue_full keeps the second load's text.
  EXPECT_EQ(table.Text(res::scomerrqueuefull), "Kolejka pe\xC5\x82na!");
}

// A load stores a replacement without checking its placeholders against the built-in text's.
// Format must then render marker text for every mismatch instead of reading missing arguments.
TEST(MessageTable, ReplacementWithOtherPlaceholdersIsStoredAndFormatsSafely) {
  TMessageTable table;
  table.LocalizationLoad(Localization(
      "<comerr_target_disconnected>%s%s%s %n %999999999d</comerr_target_disconnected>"));
  EXPECT_EQ(table.Text(res::scomerrtargetdisconnected), "%s%s%s %n %999999999d");
  // Traced with the single int argument 3. The first %s gets the int and shows it as "%!s(int=3)".
  // The next two %s and the %n have no argument left and show "(missing)". The huge width is
  // reported as "(bad format)".
  EXPECT_EQ(table.Format(res::scomerrtargetdisconnected, 3),
            "%!s(int=3)%!s(missing)%!s(missing) %!n(missing) %!999999999d(bad format)");
}

// Entities are decoded on load (&lt; to <, &amp; to &) and must be escaped again on save. Spaces
// around the text inside an element must survive the round trip.
TEST(MessageTable, SaveThenLoadRoundTrips) {
  TMessageTable source;
  source.LocalizationLoad(Localization(
      "<err_import>Import &lt;\"%s\"&gt; &amp; 'more' failed</err_import>"
      "<cominf_reset_wait>  Waiting  </cominf_reset_wait>"
      "<di_message>%s: %s</di_message>"));
  EXPECT_EQ(source.Text(res::serrimport), "Import <\"%s\"> & 'more' failed");
  TMessageTable target;
  // Loading the source's saved XML must reproduce every text. Keyless ids keep their built-in
  // texts in both tables.
  target.LocalizationLoad(source.LocalizationSave());
  for (std::size_t i = 0; i < res::kResStringCount; ++i) {
    const auto id = static_cast<res::TResString>(i);
    EXPECT_EQ(target.Text(id), source.Text(id)) << TMessageTable::Key(id);
  }
}

// A root of another name and empty input are not errors. Load returns without throwing and leaves
// every text as it was.
TEST(MessageTable, LoadWithoutRootChangesNothing) {
  TMessageTable table;
  EXPECT_NO_THROW(table.LocalizationLoad("<prtkqs_localization><comerr_reset>X</comerr_reset></prtkqs_localization>"));
  EXPECT_NO_THROW(table.LocalizationLoad(""));
  EXPECT_EQ(table.Text(res::scomerrreset), TMessageTable::BuiltInText(res::scomerrreset));
}

struct BadLoadCase {
  std::string_view Name;
  std::string Xml;
};

void PrintTo(const BadLoadCase& c, std::ostream* os) { *os << c.Name; }

class RejectedLoad : public ::testing::TestWithParam<BadLoadCase> {};

// A malformed document throws FormatError and every text stays built-in. This also holds when a
// valid replacement was parsed before the error, so no replacement is applied until the whole
// document is accepted.
TEST_P(RejectedLoad, ThrowsAndChangesNothing) {
  TMessageTable table;
  EXPECT_THROW(table.LocalizationLoad(GetParam().Xml), shared::FormatError);
  for (std::size_t i = 0; i < res::kResStringCount; ++i) {
    const auto id = static_cast<res::TResString>(i);
    EXPECT_EQ(table.Text(id), TMessageTable::BuiltInText(id)) << i;
  }
}

// The last argument names each instance by its Name field. text_too_long is one character over
// kMaxMessageText. In document_too_large, kMaxLocalizationText spaces plus the wrapper exceed the
// document limit.
INSTANTIATE_TEST_SUITE_P(Cases, RejectedLoad, ::testing::Values(
    BadLoadCase{"close_before_open", "</qv_runtime_localization>"},
    // The error comes after the first replacement was parsed.
    BadLoadCase{"error_after_good_element",
                "<qv_runtime_localization><comerr_reset>X</comerr_reset></qv_runtime_localization></a>"},
    BadLoadCase{"value_outside_tag", "<qv_runtime_localization><comerr_reset>X</comerr_reset>"
                                     "</qv_runtime_localization> stray <x></x>"},
    BadLoadCase{"text_too_long", Localization("<comerr_reset>X</comerr_reset><comerr_upload>" +
                                              std::string(TMessageTable::kMaxMessageText + 1, 'a') +
                                              "</comerr_upload>")},
    BadLoadCase{"document_too_large", Localization(std::string(TMessageTable::kMaxLocalizationText, ' '))}),
    [](const ::testing::TestParamInfo<BadLoadCase>& info) { return std::string(info.param.Name); });

// Random truncations and bit flips of a real localization text: a load either
// succeeds or throws FormatError, and the table stays usable.
TEST(MessageTable, DamagedLocalizationTextsLoadOrFail) {
  // The source's save is a valid localization text that also carries one replacement; the rounds
  // damage copies of it.
  TMessageTable source;
  source.LocalizationLoad(Localization("<comerr_download>Fehler beim Laden von \"%s\"!</comerr_download>"));
  const std::string good = source.LocalizationSave();
  // A fixed seed makes every run use the same 2000 inputs, so a failure reproduces.
  std::mt19937 random(4711);
  for (int round = 0; round < 2000; ++round) {
    // The cut length is drawn from 0 to size inclusive, so both the empty text and the whole text
    // can occur.
    std::string text = good.substr(0, random() % (good.size() + 1));
    // Even rounds with non-empty text also get four single-bit flips at random positions; odd
    // rounds are plain truncations.
    if (!text.empty() && round % 2 == 0) {
      for (int flips = 0; flips < 4; ++flips) text[random() % text.size()] ^= static_cast<char>(1u << (random() % 8));
    }
    // A fresh table each round keeps a partly damaged load from affecting later rounds.
    TMessageTable table;
    try {
      // Only FormatError is caught; any other exception escapes and fails the test.
      table.LocalizationLoad(text);
    } catch (const shared::FormatError&) {
    }
    (void)table.Format(res::scomerrdownload, "a.kqf");
    (void)table.LocalizationSave();
  }
}

// Runtime() is one shared table behind res::Format and res::Text. Its state is saved first and
// loaded back at the end, so later tests see the texts it had before.
TEST(MessageTable, RuntimeTableServesResFunctions) {
  TMessageTable& table = TMessageTable::Runtime();
  const std::string before = table.LocalizationSave();
  EXPECT_EQ(res::Format(res::scomerrdownload, "fw.kqf"), "Kernel error: Error while downloading file \"fw.kqf\"!");
  table.LocalizationLoad(Localization("<comerr_download>Download von \"%s\" fehlgeschlagen!</comerr_download>"));
  EXPECT_EQ(res::Format(res::scomerrdownload, "fw.kqf"), "Download von \"fw.kqf\" fehlgeschlagen!");
  EXPECT_EQ(res::Text(res::sformatdatetime), "date&time");
  table.LocalizationLoad(before);
  // The restore brings back the built-in text, so this expects the shared table to be unlocalized
  // when the test starts.
  EXPECT_EQ(res::Text(res::scomerrdownload), TMessageTable::BuiltInText(res::scomerrdownload));
}

// Worker threads format messages while the host thread switches languages:
// every result is one whole text of one language, never a mix or a torn read.
TEST(MessageTable, FormatWhileLoadingSeesWholeTexts) {
  // The table is shared by the host thread and four workers, with no lock in the test. Any needed
  // synchronization must come from TMessageTable itself.
  TMessageTable table;
  const std::string english = table.LocalizationSave();
  const std::string german = Localization(
      "<comerr_target_disconnected>Kernfehler: Ziel %d ist getrennt!</comerr_target_disconnected>"
      "<cominf_target_invalid>Ziel ung\xC3\xBCltig (erwartet \"%s\", erkannt \"%s\")</cominf_target_invalid>");
  // A result is valid only if it is entirely the English or entirely the German text. A mix of
  // both, or garbage, counts as bad.
  const std::set<std::string> allowedDisconnected = {
      "Kernel error: Cannot perform command, target with system ID 4 is disconnected!",
      "Kernfehler: Ziel 4 ist getrennt!"};
  const std::set<std::string> allowedInvalid = {
      "Target is invalid (expected \"Surpio Tesk\", detected \"Boot\")",
      "Ziel ung\xC3\xBCltig (erwartet \"Surpio Tesk\", erkannt \"Boot\")"};

  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::atomic<long> formatted{0};
  std::vector<std::thread> workers;
  // Each worker formats both messages and saves the table in a loop until stop is set, counting
  // the results outside the allowed sets.
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&] {
      while (!stop.load()) {
        if (allowedDisconnected.count(table.Format(res::scomerrtargetdisconnected, 4)) == 0) ++bad;
        if (allowedInvalid.count(table.Format(res::scominftargetinvalid, "Surpio Tesk", "Boot")) == 0) ++bad;
        (void)table.LocalizationSave();
        ++formatted;
      }
    });
  }
  // Even rounds load German and odd rounds English. The last round, 299, loads English, which the
  // final check relies on.
  for (int round = 0; round < 300; ++round) table.LocalizationLoad(round % 2 == 0 ? german : english);
  while (formatted.load() < 100) std::this_thread::yield();
  stop = true;
  // Joining before reading bad makes every worker's count visible.
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(table.Text(res::scomerrtargetdisconnected),
            "Kernel error: Cannot perform command, target with system ID %d is disconnected!");
}

}  // namespace
}  // namespace surpio::runtime
