/*
 * Tests a single plug-in configuration (name, identifier, settings text) and the list that holds
 * them. On the configuration side they cover identifier conversion, notification only on real
 * changes, refusal of unparsable settings, and the XML element order. Loading is shown to keep
 * values that are missing, and any text loaded from a damaged document still copies and saves. On
 * the list side they cover clamping of the active index, identifier lookup, the codes reported for
 * each kind of change, batching with BeginUpdate/EndUpdate, assignment, and adding entries from
 * plug-in identities.
 */
#include "runtime/model/plugin_config.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "shared/plugin_host/plugin_driver.h"
#include "runtime/kernel/plugin_list.h"
#include "shared/base/error.h"
#include "tests/runtime/model/records_test_util.h"

namespace surpio::runtime {
namespace {

using plugin_host::CreatePlugin;
using plugin_host::TPluginDriver;
using testing::SavedText;
using testing::TCodeRecorder;
using testing::TDoc;

// Ends with a newline because loaded settings are written back in this form, after a header line.
constexpr std::string_view kDriverSettings =
    "<serial_driver_configuration>\n"
    "  <port>/dev/ttyUSB0</port>\n"
    "  <baud_rate>9</baud_rate>\n"
    "</serial_driver_configuration>\n";

TEST(PluginConfig, DefaultsAndIdentifierForm) {
  TPluginConfig config;
  EXPECT_EQ(config.Name(), "Nameless configuration");
  EXPECT_EQ(config.Id(), "");
  EXPECT_EQ(config.Config(), "");

  // Identifiers are lowered, and braces and dashes become underscores.
  config.SetId("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  EXPECT_EQ(config.Id(), "_0a1b2c3d_4e5f_6071_8293_a4b5c6d7e8f9_");
  config.SetId("_0A1B2C3D_LOOP_DRIVER_");
  EXPECT_EQ(config.Id(), "_0a1b2c3d_loop_driver_");
}

TEST(PluginConfig, SettersNotifyOnlyRealChanges) {
  TPluginConfig config;
  int changes = 0;
  config.SetOnChange([&](TPluginConfig&) { ++changes; });
  config.SetName("Serial");
  config.SetName("Serial");
  config.SetId("ABC");
  config.SetId("_abc_");  // the same identifier once converted
  config.SetConfig(kDriverSettings);
  config.SetConfig(kDriverSettings);
  // The three changes come from the first SetName, the first SetId and the first SetConfig.
  EXPECT_EQ(changes, 3);
}

TEST(PluginConfig, TextThatWouldNotSaveIsRefused) {
  TPluginConfig config;
  config.SetConfig(kDriverSettings);
  for (const std::string_view bad : {"</a>", "no element at all"}) {
    // Refused text throws and the previous settings stay in place.
    EXPECT_THROW(config.SetConfig(bad), shared::FormatError) << bad;
    EXPECT_EQ(config.Config(), kDriverSettings);
  }
  TPluginConfigs list;
  // An addition with unparsable settings throws and leaves the list empty.
  EXPECT_THROW(list.AddConfig("x", "y", "</a>"), shared::FormatError);
  EXPECT_EQ(list.Count(), 0);
}

TEST(PluginConfig, SavesElementsInOrder) {
  TPluginConfig config;
  config.SetName("Serial & co");
  config.SetId("_drv_");
  config.SetConfig(kDriverSettings);
  // The settings are written as nested, indented child elements rather than as text, and "&" in
  // the name is escaped.
  EXPECT_EQ(SavedText([&](shared::TXmlNode& root) { config.SaveToXml(root); }),
            "<root>\n"
            "  <pc_name>Serial &amp; co</pc_name>\n"
            "  <pc_id>_drv_</pc_id>\n"
            "  <pc_config>\n"
            "    <serial_driver_configuration>\n"
            "      <port>/dev/ttyUSB0</port>\n"
            "      <baud_rate>9</baud_rate>\n"
            "    </serial_driver_configuration>\n"
            "  </pc_config>\n"
            "</root>\n");
}

TEST(PluginConfig, ConfigTextRoundTrips) {
  for (const std::string_view text : {std::string_view(), kDriverSettings}) {
    TPluginConfig config;
    config.SetName("n");
    config.SetConfig(text);
    TDoc doc(SavedText([&](shared::TXmlNode& root) { config.SaveToXml(root); }));
    TPluginConfig loaded;
    loaded.SetConfig("<old>1</old>");
    // The document always carries pc_config, so the stale text is replaced, with "" when the saved
    // settings were empty.
    loaded.LoadFromXml(doc.Root());
    EXPECT_EQ(loaded.Name(), "n");
    if (text.empty()) {
      EXPECT_EQ(loaded.Config(), "");
    } else {
      // The same elements, written with the header line.
      EXPECT_EQ(loaded.Config(), "<?xml version=\"1.0\"?>\n" + std::string(text));
    }
  }
}

TEST(PluginConfig, LoadKeepsWhatIsMissing) {
  TPluginConfig config;
  config.SetName("keep");
  config.SetId("_keep_");
  config.SetConfig(kDriverSettings);
  // The upper-case element is still found; name and settings are absent from the document, so they
  // keep their values.
  TDoc doc("<root><PC_ID>{AB-CD}</PC_ID></root>");
  config.LoadFromXml(doc.Root());
  EXPECT_EQ(config.Name(), "keep");
  EXPECT_EQ(config.Id(), "_ab_cd_");
  EXPECT_EQ(config.Config(), kDriverSettings);
}

// Joins count copies of text; a count of zero or less gives an empty string.
std::string Repeated(std::string_view text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

// Whatever a damaged document loads, the configuration copies and saves
// again: a text the parser would refuse is never held.
TEST(PluginConfig, DamagedConfigElementsStillCopyAndSave) {
  const std::string intact =
      "<root><pc_config><a b='say \"hi\"'>1<b>2</b></a><c>&amp;<d/></c></pc_config></root>";
  std::vector<std::string> documents = {
      // An element named "d/" is written back as "<d/></d/>", which the
      // parser refuses inside another element.
      "<root><pc_config><a><d//></a></pc_config></root>",
      // Nested so deep that the indented text would pass the size limit.
      "<root><pc_config>" + Repeated("<a>", 6000) + Repeated("</a>", 6000) + "</pc_config></root>",
      intact,
  };
  // A fixed seed makes the 400 damaged documents the same on every run.
  std::mt19937 random(20240612);
  const std::string_view alphabet = "<>/=\"' a&;?!-";
  for (int round = 0; round < 400; ++round) {
    std::string damaged = intact;
    // Each round replaces one to three characters. The positions run from 16 up to 19 before the
    // end, and the new characters come from markup-heavy symbols.
    for (int edit = 1 + random() % 3; edit > 0; --edit) {
      const std::size_t at = 16 + random() % (damaged.size() - 16 - 18);  // inside pc_config
      damaged[at] = alphabet[random() % alphabet.size()];
    }
    documents.push_back(std::move(damaged));
  }
  for (const std::string& text : documents) {
    shared::TXml parsed;
    try {
      // Documents that no longer parse, or parse to no element, are skipped.
      parsed.SetText(text);
    } catch (const shared::FormatError&) {
      continue;
    }
    if (parsed.Nodes().Count() == 0) continue;
    TPluginConfig config;
    // Settings are in place before the load, so a load that finds nothing usable is checked too.
    config.SetConfig(kDriverSettings);
    config.LoadFromXml(parsed.Nodes().GetNode(0));
    TPluginConfig copy;
    ASSERT_NO_THROW(copy.Assign(config)) << text;
    EXPECT_EQ(copy.Config(), config.Config()) << text;
    shared::TXmlNode saved;
    ASSERT_NO_THROW(config.SaveToXml(saved)) << text;
    const shared::TXmlNode* savedConfig = saved.Children().NodeByName("pc_config");
    ASSERT_NE(savedConfig, nullptr);
    // Empty settings save as a pc_config element with no children; any other settings save as
    // children.
    EXPECT_EQ(savedConfig->HasNoChildren(), config.Config().empty()) << text;
  }
}

TEST(PluginConfigs, ActiveIndexStaysInRange) {
  TPluginConfigs list;
  EXPECT_EQ(list.ActiveIndex(), -1);
  EXPECT_EQ(list.Active(), nullptr);
  list.AddConfig("a", "_a_", "");
  // The first addition makes index 0 the active one.
  EXPECT_EQ(list.ActiveIndex(), 0);  // the first one is the one in use
  list.AddConfig("b", "_b_", "");
  list.SetActiveIndex(7);
  // An index past the end clamps to the last one, and any negative index gives -1.
  EXPECT_EQ(list.ActiveIndex(), 1);
  EXPECT_EQ(list.Active()->Name(), "b");
  list.SetActiveIndex(-5);
  EXPECT_EQ(list.ActiveIndex(), -1);
  list.SetActiveIndex(1);
  list.Delete(1);
  // Deleting the active last entry moves the index to the new last entry; deleting the only entry
  // gives -1.
  EXPECT_EQ(list.ActiveIndex(), 0);
  list.Delete(0);
  EXPECT_EQ(list.ActiveIndex(), -1);
}

TEST(PluginConfigs, IndexOfIdIgnoresCaseButNotForm) {
  TPluginConfigs list;
  list.AddConfig("x", "{0A1B-2C3D}", "");
  EXPECT_EQ(list[0].Id(), "_0a1b_2c3d_");
  EXPECT_EQ(list.IndexOfId("_0A1B_2C3D_"), 0);
  EXPECT_EQ(list.IndexOfId("_0a1b_2c3d_"), 0);
  // Lookup ignores case but does not convert its argument, so the braced form is not found.
  EXPECT_EQ(list.IndexOfId("{0A1B-2C3D}"), -1);
  EXPECT_EQ(list.IndexOfId("_other_"), -1);
}

TEST(PluginConfigs, ChangeCodes) {
  TPluginConfigs list;
  TCodeRecorder recorder;
  list.SetOnNotify(recorder.Listener());

  list.AddConfig("a", "_a_", "");
  list.AddConfig("b", "_b_", "");
  // In these cases each addition reports 12, a change to an entry 13 with that entry as the
  // object, a change of active index 15, and a deletion 14.
  EXPECT_EQ(recorder.Codes, (std::vector<int>{12, 12}));
  recorder.Clear();

  list[0].SetName("a2");
  EXPECT_EQ(recorder.Codes, (std::vector<int>{13}));
  EXPECT_EQ(recorder.Objects[0], &list[0]);
  recorder.Clear();

  list.SetActiveIndex(1);
  EXPECT_EQ(recorder.Codes, (std::vector<int>{15}));
  recorder.Clear();

  list.Delete(0);
  EXPECT_EQ(recorder.Codes, (std::vector<int>{14}));
  recorder.Clear();

  // Inside an update a configuration's own change is dropped; additions
  // mark the list, which reports once at the end.
  list.BeginUpdate();
  list[0].SetName("quiet");
  EXPECT_TRUE(recorder.Codes.empty());
  list.EndUpdate();
  // The dropped change does not mark the list, so EndUpdate reports nothing.
  EXPECT_TRUE(recorder.Codes.empty());
  list.BeginUpdate();
  list.AddConfig("c", "_c_", "");
  list.EndUpdate();
  EXPECT_EQ(recorder.Codes, (std::vector<int>{15}));
}

TEST(PluginConfigs, AssignCopiesItemsAndIndexAsItIs) {
  TPluginConfigs source;
  source.AddConfig("a", "_a_", std::string(kDriverSettings));
  source.AddConfig("b", "_b_", "");
  source.SetActiveIndex(1);
  TPluginConfigs copy;
  TCodeRecorder recorder;
  copy.SetOnNotify(recorder.Listener());
  copy.Assign(source);
  EXPECT_TRUE(copy.IsEqual(&source));
  // Assignment copies the entries and the active index as they are and reports a single 15.
  EXPECT_EQ(recorder.Codes, (std::vector<int>{15}));  // one notification
  copy[1].SetConfig("<x>1</x>");
  EXPECT_FALSE(copy.IsEqual(&source));
  // IsEqual is false for another list with different settings, and for nullptr.
  EXPECT_FALSE(copy.IsEqual(nullptr));
}

TEST(PluginConfigs, XmlRoundTripAndIndexClamp) {
  TPluginConfigs list;
  list.AddConfig("a", "_a_", std::string(kDriverSettings));
  list.AddConfig("b", "_b_", "");
  list.SetActiveIndex(1);
  const std::string text = SavedText([&](shared::TXmlNode& root) { list.SaveToXml(root); });
  // active_index is written after all plugin_configuration elements.
  EXPECT_NE(text.find("</plugin_configuration>\n  <active_index>1</active_index>\n</root>"),
            std::string::npos);
  TDoc doc(text);
  TPluginConfigs loaded;
  loaded.AddConfig("stale", "_s_", "");
  // Loading replaces the stale entry rather than appending to it.
  loaded.LoadFromXml(doc.Root());
  ASSERT_EQ(loaded.Count(), 2);
  EXPECT_EQ(loaded.ActiveIndex(), 1);
  EXPECT_EQ(loaded[0].Name(), "a");
  EXPECT_EQ(loaded[1].Id(), "_b_");

  TDoc tooFar(
      "<root><plugin_configuration><pc_name>a</pc_name></plugin_configuration>"
      "<plugin_configuration></plugin_configuration><active_index>7</active_index></root>");
  // With two entries, a stored index of 7 clamps to 1.
  loaded.LoadFromXml(tooFar.Root());
  EXPECT_EQ(loaded.Count(), 2);
  EXPECT_EQ(loaded.ActiveIndex(), 1);

  TDoc none(
      "<root><active_index>7</active_index><Plugin_Configuration></Plugin_Configuration></root>");
  loaded.LoadFromXml(none.Root());
  // With no matching entries, the stored index of 7 becomes -1.
  EXPECT_EQ(loaded.Count(), 0);  // repeated elements are matched exactly
  EXPECT_EQ(loaded.ActiveIndex(), -1);
}

TEST(PluginConfigs, AddFromPluginsKeepsWhatIsThere) {
  TPluginConfigs list;
  list.AddConfig("old", "_old_", "");
  const TPluginIdentity plugins[] = {{"Loopback driver", "_0A1B2C3D_LOOP_DRIVER_"},
                                     {"Test protocol", "_5E6F_"}};
  // Entries are appended after the existing ones, with converted identifiers and empty settings.
  list.AddFromPlugins(plugins);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[1].Name(), "Loopback driver");
  EXPECT_EQ(list[1].Id(), "_0a1b2c3d_loop_driver_");
  EXPECT_EQ(list[2].Config(), "");

  // A plug-in list without loaded plug-ins adds nothing.
  TPluginList none(&CreatePlugin<TPluginDriver>, true);
  list.AddFromPlugins(none);
  EXPECT_EQ(list.Count(), 3);
}

}  // namespace
}  // namespace surpio::runtime
