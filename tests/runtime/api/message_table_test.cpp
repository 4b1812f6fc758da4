#include "runtime/api/message_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "shared/base/error.h"
#include "shared/xml/xml.h"

namespace surpio::runtime {
namespace {

using shared::TXml;

struct TextCase {
  res::TResString Id;
  std::string_view Key;
  std::string_view Text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << (c.Key.empty() ? "(no key)" : c.Key) << " " << c.Text; }

class BuiltInTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(BuiltInTexts, CarryKeyAndText) {
  const auto& c = GetParam();
  EXPECT_EQ(TMessageTable::Key(c.Id), c.Key);
  EXPECT_EQ(TMessageTable::BuiltInText(c.Id), c.Text);
  EXPECT_EQ(TMessageTable().Text(c.Id), c.Text);
  if (!c.Key.empty()) {
    EXPECT_EQ(TMessageTable::FindKey(c.Key), c.Id);
  }
}

INSTANTIATE_TEST_SUITE_P(Sample, BuiltInTexts, ::testing::Values(
    TextCase{res::serrdebuginfointegrity, "err_di_integrity", "Debug info integrity error!"},
    TextCase{res::serrimportnoitems, "err_import_noitems", "File \"%s\" contains no data to import!"},
    TextCase{res::serrloginmissing, "err_login_missing", "You are not logged to project \"%s\"!"},
    TextCase{res::serrdataitemwrite, "err_data_write",
             "Can't write value of data item \"%s (%s)\" now, either you are disconnected or don't have permissions."},
    TextCase{res::serrdataitemwriteunknown, "err_data_write_unknown",
             "Can't write the value of data item \"%s (%s)\" to target system because either assigned debug symbol "
             "is invalid or debug info is not loaded!"},
    TextCase{res::sinfbytesperaddress, "inf_bpa_mismatch",
             "Loaded debug info reports different bytes per address parameter (%d) than specified for this project "
             "(%d). Project settings were updated."},
    TextCase{res::scomerrterminated, "comerr_terminated", "Progress terminated by user"},
    TextCase{res::scomerrtargetdisconnected, "comerr_target_disconnected",
             "Kernel error: Cannot perform command, target with system ID %d is disconnected!"},
    TextCase{res::scomerrqueuefull, "comerr_queue_full", "Kernel error: Command queue is full!"},
    TextCase{res::scomerrdownloaddecode, "comerr_download_decode",
             "Kernel error: Application codec \"%s\" could not decode file \"%s\"!"},
    TextCase{res::scomerrcollectionnotfound, "comerr_collection", "Kernel error: Data collection not found (id: %s)."},
    TextCase{res::scomerrnotargetlogindata, "comerr_login_data",
             "Kernel error: Target requires login but no login data specified. Disconnecting..."},
    TextCase{res::scominffiledownloading, "cominf_downloading", "File downloading... (\"%s\")."},
    TextCase{res::scominfdebuginfouploaded, "cominf_di_uploaded", "Debug info has been successfuly uploaded."},
    TextCase{res::scominftargetinvalid, "cominf_target_invalid", "Target is invalid (expected \"%s\", detected \"%s\")"},
    TextCase{res::sprotocolmessage, "prt_message", "%s protocol says: %s"},
    TextCase{res::sdebuginfomessage, "di_message", "%s debug info loader says: %s"},
    TextCase{res::sruntimename, "", "Quovis"},
    TextCase{res::sruntimeversionunknown, "", "(unknown version)"},
    TextCase{res::scominfcollectionreading, "", "Reading data collection..."},
    TextCase{res::sinflogcommadd, "", "%s: %d bytes at address %s, data: %s"},
    TextCase{res::sinflogcommterminalreceive, "", "Terminal query, received data"},
    TextCase{res::snodebuginfo, "", "no debug info loader"},
    TextCase{res::susagecaption, "", "cap."},
    TextCase{res::sdatatypebitfield, "", "bit field"},
    TextCase{res::sformatdatetime, "", "date&time"},
    TextCase{res::spluginconfigdefaultname, "", "Nameless configuration"},
    TextCase{res::semptyprojectgroup, "", "new project group"}));

TEST(MessageTable, KeysAreUniqueAndOnlyLocalizableTextsHaveThem) {
  std::set<std::string_view> keys;
  for (std::size_t i = 0; i < res::kResStringCount; ++i) {
    const auto id = static_cast<res::TResString>(i);
    const std::string_view key = TMessageTable::Key(id);
    EXPECT_EQ(key.empty(), i >= res::kLocalizableCount) << i;
    if (!key.empty()) {
      EXPECT_TRUE(keys.insert(key).second) << key;
    }
    // Every communication error but the user's termination is a kernel error.
    if (key.starts_with("comerr_") && key != "comerr_terminated") {
      EXPECT_TRUE(TMessageTable::BuiltInText(id).starts_with("Kernel error: ")) << key;
    }
  }
  EXPECT_EQ(keys.size(), 66u);
  EXPECT_FALSE(TMessageTable::FindKey("").has_value());
  EXPECT_FALSE(TMessageTable::FindKey("no_such_key").has_value());
  EXPECT_THROW((void)TMessageTable().Text(static_cast<res::TResString>(res::kResStringCount)), shared::InvalidArgument);
}

// The localization XML of a table, parsed back into its root element.
struct SavedXml {
  TXml Document;
  const shared::TXmlNode* Root = nullptr;
  explicit SavedXml(const TMessageTable& table) {
    Document.SetText(table.LocalizationSave());
    if (Document.Nodes().Count() == 1) Root = &Document.Nodes().GetNode(0);
  }
};

TEST(MessageTable, SaveListsEveryKeyInTableOrderWithCurrentText) {
  const TMessageTable table;
  const SavedXml saved(table);
  ASSERT_NE(saved.Root, nullptr);
  EXPECT_EQ(saved.Root->Name(), "qv_runtime_localization");
  EXPECT_EQ(saved.Root->Attributes().Count(), 0);
  ASSERT_EQ(saved.Root->Children().Count(), 66);
  EXPECT_EQ(saved.Root->Children().GetNode(0).Name(), "err_di_integrity");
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

std::string Localization(std::string_view body) {
  return "<?xml version=\"1.0\"?>\n<qv_runtime_localization>\n" + std::string(body) + "</qv_runtime_localization>\n";
}

TEST(MessageTable, LoadReplacesPresentKeysOnly) {
  TMessageTable table;
  table.LocalizationLoad(Localization(
      "  <comerr_queue_full>Chyba j\xC3\xA1" "dra: Fronta p\xC5\x99\xC3\xADkaz\xC5\xAF je pln\xC3\xA1!</comerr_queue_full>\n"
      "  <cominf_resetting></cominf_resetting>\n"
      "  <no_such_key>ignored</no_such_key>\n"
      "  <prt_message>%1:s (%0:s)</prt_message>\n"));
  EXPECT_EQ(table.Text(res::scomerrqueuefull),
            "Chyba j\xC3\xA1" "dra: Fronta p\xC5\x99\xC3\xADkaz\xC5\xAF je pln\xC3\xA1!");
  EXPECT_EQ(table.Text(res::scominfresetting), "Resetting unit...");  // empty element
  EXPECT_EQ(table.Format(res::sprotocolmessage, "prtkqs", "CRC error"), "CRC error (prtkqs)");
  EXPECT_EQ(table.Text(res::scomerrreset), "Kernel error: Error while resetting unit!");  // absent key
  const SavedXml saved(table);
  ASSERT_NE(saved.Root, nullptr);
  EXPECT_EQ(saved.Root->Children().NodeByName("comerr_queue_full")->GetValue(), table.Text(res::scomerrqueuefull));
}

TEST(MessageTable, SecondLanguageReplacesFirst) {
  TMessageTable table;
  table.LocalizationLoad(Localization("<comerr_queue_full>Warteschlange voll!</comerr_queue_full>"));
  table.LocalizationLoad(Localization("<comerr_queue_full>Kolejka pe\xC5\x82na!</comerr_queue_full>"));
  EXPECT_EQ(table.Text(res::scomerrqueuefull), "Kolejka pe\xC5\x82na!");
  // A language without the key keeps the last one loaded.
  table.LocalizationLoad(Localization("<comerr_reset>Reset!</comerr_reset>"));
  EXPECT_EQ(table.Text(res::scomerrqueuefull), "Kolejka pe\xC5\x82na!");
}

TEST(MessageTable, ReplacementWithOtherPlaceholdersIsStoredAndFormatsSafely) {
  TMessageTable table;
  table.LocalizationLoad(Localization(
      "<comerr_target_disconnected>%s%s%s %n %999999999d</comerr_target_disconnected>"));
  EXPECT_EQ(table.Text(res::scomerrtargetdisconnected), "%s%s%s %n %999999999d");
  EXPECT_EQ(table.Format(res::scomerrtargetdisconnected, 3),
            "%!s(int=3)%!s(missing)%!s(missing) %!n(missing) %!999999999d(bad format)");
}

TEST(MessageTable, SaveThenLoadRoundTrips) {
  TMessageTable source;
  source.LocalizationLoad(Localization(
      "<err_import>Import &lt;\"%s\"&gt; &amp; 'more' failed</err_import>"
      "<cominf_reset_wait>  Waiting  </cominf_reset_wait>"
      "<di_message>%s: %s</di_message>"));
  EXPECT_EQ(source.Text(res::serrimport), "Import <\"%s\"> & 'more' failed");
  TMessageTable target;
  target.LocalizationLoad(source.LocalizationSave());
  for (std::size_t i = 0; i < res::kResStringCount; ++i) {
    const auto id = static_cast<res::TResString>(i);
    EXPECT_EQ(target.Text(id), source.Text(id)) << TMessageTable::Key(id);
  }
}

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

TEST_P(RejectedLoad, ThrowsAndChangesNothing) {
  TMessageTable table;
  EXPECT_THROW(table.LocalizationLoad(GetParam().Xml), shared::FormatError);
  for (std::size_t i = 0; i < res::kResStringCount; ++i) {
    const auto id = static_cast<res::TResString>(i);
    EXPECT_EQ(table.Text(id), TMessageTable::BuiltInText(id)) << i;
  }
}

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
  TMessageTable source;
  source.LocalizationLoad(Localization("<comerr_download>Fehler beim Laden von \"%s\"!</comerr_download>"));
  const std::string good = source.LocalizationSave();
  std::mt19937 random(4711);
  for (int round = 0; round < 2000; ++round) {
    std::string text = good.substr(0, random() % (good.size() + 1));
    if (!text.empty() && round % 2 == 0) {
      for (int flips = 0; flips < 4; ++flips) text[random() % text.size()] ^= static_cast<char>(1u << (random() % 8));
    }
    TMessageTable table;
    try {
      table.LocalizationLoad(text);
    } catch (const shared::FormatError&) {
    }
    (void)table.Format(res::scomerrdownload, "a.kqf");
    (void)table.LocalizationSave();
  }
}

TEST(MessageTable, RuntimeTableServesResFunctions) {
  TMessageTable& table = TMessageTable::Runtime();
  const std::string before = table.LocalizationSave();
  EXPECT_EQ(res::Format(res::scomerrdownload, "fw.kqf"), "Kernel error: Error while downloading file \"fw.kqf\"!");
  table.LocalizationLoad(Localization("<comerr_download>Download von \"%s\" fehlgeschlagen!</comerr_download>"));
  EXPECT_EQ(res::Format(res::scomerrdownload, "fw.kqf"), "Download von \"fw.kqf\" fehlgeschlagen!");
  EXPECT_EQ(res::Text(res::sformatdatetime), "date&time");
  table.LocalizationLoad(before);
  EXPECT_EQ(res::Text(res::scomerrdownload), TMessageTable::BuiltInText(res::scomerrdownload));
}

// Worker threads format messages while the host thread switches languages:
// every result is one whole text of one language, never a mix or a torn read.
TEST(MessageTable, FormatWhileLoadingSeesWholeTexts) {
  TMessageTable table;
  const std::string english = table.LocalizationSave();
  const std::string german = Localization(
      "<comerr_target_disconnected>Kernfehler: Ziel %d ist getrennt!</comerr_target_disconnected>"
      "<cominf_target_invalid>Ziel ung\xC3\xBCltig (erwartet \"%s\", erkannt \"%s\")</cominf_target_invalid>");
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
  for (int round = 0; round < 300; ++round) table.LocalizationLoad(round % 2 == 0 ? german : english);
  while (formatted.load() < 100) std::this_thread::yield();
  stop = true;
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(table.Text(res::scomerrtargetdisconnected),
            "Kernel error: Cannot perform command, target with system ID %d is disconnected!");
}

}  // namespace
}  // namespace surpio::runtime
