/*
 * Tests for window items and their lists: XML saving and loading of the main and desktop trees,
 * kind filtering on load, per-item load rules, change codes reported up to the project, moves
 * between project lists, insert positions and the folder depth limit. TFakePartsProject from the
 * test utilities owns the Tables, Charts and Scripts lists and records progress steps and change
 * codes with their objects. SavedText turns a save callback into text, and TDoc parses text into a
 * root node. Most tests build items by hand, add them to a project list, then compare recorded
 * output against fixed text or codes.
 */
#include "runtime/model/window_item.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/model/blob_item.h"
#include "runtime/model/window_item_list.h"
#include "shared/base/error.h"
#include "shared/xml/xml.h"
#include "tests/runtime/model/items_test_util.h"

namespace surpio::runtime {
namespace {

using shared::TXmlNode;
using shared::VisibilityBit;
using testing::SavedText;
using testing::TDoc;
using testing::TFakePartsProject;

// Visibility is a bit set; these two role bits are what an item created with no visibility set
// saves, as the child in kTablesText shows.
constexpr shared::TWindowItemVisibility kAdmin = VisibilityBit(shared::wvDeveloperAdmin);
constexpr shared::TWindowItemVisibility kDeveloper = VisibilityBit(shared::wvDeveloper);

// A table with contents and inline bytes, and a folder holding one plain table.
void FillTables(TWindowItemList& tables) {
  auto table = std::make_unique<TWindowItem>();
  table->SetKind(kWindowKindTable);
  table->SetId("_t1_");
  // Angle brackets in the caption check escaping; they come out as &lt; and &gt; in kTablesText.
  table->SetCaption("Power <L1>");
  // Three roles save as a comma-separated list in the order shown in kTablesText.
  table->SetVisibility(kAdmin | kDeveloper | VisibilityBit(shared::wvService));
  table->Contents().Children().Add("columns").SetValue("3");
  // The bytes appear as hex "01AB" under item_blobcontents only because this flag is set. The
  // child, without it, writes no blob element.
  table->SetSaveBlobContents(true);
  table->Blob().Contents().Write(std::vector<std::uint8_t>{0x01, 0xAB});
  tables.Add(std::move(table));

  auto folder = std::make_unique<TWindowItem>();
  folder->SetKind(kWindowKindTable);
  folder->SetId("_f1_");
  folder->SetCaption("Group");
  // Making it a folder fixes its visibility, so kTablesText has no visibility element for _f1_.
  folder->SetFolder(true);
  auto child = std::make_unique<TWindowItem>();
  child->SetKind(kWindowKindTable);
  child->SetId("_c1_");
  // Desktop settings are saved only by SaveDesktopToXml, into a separate tree keyed by item id.
  child->Desktop().Children().Add("left").SetValue("10");
  folder->Children().Add(std::move(child));
  tables.Add(std::move(folder));
}

// The expected main tree. The child keeps its empty caption and empty contents as elements, and
// the folder's children sit under a nested element named after the list's kind.
constexpr const char* kTablesText =
    "<root>\n"
    "  <table>\n"
    "    <item_id>_t1_</item_id>\n"
    "    <item_caption>Power &lt;L1&gt;</item_caption>\n"
    "    <item_folder>0</item_folder>\n"
    "    <visibility>DeveloperAdmin,Developer,Service</visibility>\n"
    "    <item_contents>\n"
    "      <columns>3</columns>\n"
    "    </item_contents>\n"
    "    <item_save_blobcontents>1</item_save_blobcontents>\n"
    "    <item_blobcontents>\n"
    "      <external_file>0</external_file>\n"
    "      <pack_format>0</pack_format>\n"
    "      <contents>01AB</contents>\n"
    "    </item_blobcontents>\n"
    "  </table>\n"
    "  <table>\n"
    "    <item_id>_f1_</item_id>\n"
    "    <item_caption>Group</item_caption>\n"
    "    <item_folder>1</item_folder>\n"
    "    <tables>\n"
    "      <table>\n"
    "        <item_id>_c1_</item_id>\n"
    "        <item_caption></item_caption>\n"
    "        <item_folder>0</item_folder>\n"
    "        <visibility>DeveloperAdmin,Developer</visibility>\n"
    "        <item_contents></item_contents>\n"
    "        <item_save_blobcontents>0</item_save_blobcontents>\n"
    "      </table>\n"
    "    </tables>\n"
    "  </table>\n"
    "</root>\n";

// The expected desktop tree. Elements are named by item id, and folder children nest under the
// same tables element as in the main tree. _t1_ writes an empty item_desktop, while the folder
// _f1_ has none of its own.
constexpr const char* kTablesDesktopText =
    "<root>\n"
    "  <_t1_>\n"
    "    <item_desktop></item_desktop>\n"
    "  </_t1_>\n"
    "  <_f1_>\n"
    "    <tables>\n"
    "      <_c1_>\n"
    "        <item_desktop>\n"
    "          <left>10</left>\n"
    "        </item_desktop>\n"
    "      </_c1_>\n"
    "    </tables>\n"
    "  </_f1_>\n"
    "</root>\n";

TEST(WindowItemList, GoldenTextAndRoundTrip) {
  TFakePartsProject project;
  FillTables(project.Tables);
  EXPECT_EQ(SavedText([&](TXmlNode& root) { project.Tables.SaveToXml(&root, "saving"); }),
            kTablesText);
  EXPECT_EQ(SavedText([&](TXmlNode& root) { project.Tables.SaveDesktopToXml(&root); }),
            kTablesDesktopText);
  // One step per item of the list itself, and per child of the folder.
  EXPECT_EQ(project.Progress.size(), 3u);
  // Each step carries the label passed to SaveToXml, here "saving".
  EXPECT_EQ(project.Progress.back(),
            (TFakePartsProject::TProgress{"saving", kProgressWindowItemSaved}));

  TFakePartsProject loaded;
  TDoc doc(kTablesText);
  loaded.Tables.LoadFromXml(&doc.Root(), "loading");
  TDoc desktop(kTablesDesktopText);
  loaded.Tables.LoadDesktopFromXml(&desktop.Root());
  ASSERT_EQ(loaded.Tables.Count(), 2);
  const TWindowItem& folder = loaded.Tables[1];
  ASSERT_EQ(folder.Children().Count(), 1);
  EXPECT_EQ(folder.Children()[0].Kind(), kWindowKindTable);
  // Children loaded into a folder report the loading project as theirs.
  EXPECT_EQ(folder.Children()[0].Project(), &loaded);
  EXPECT_EQ(loaded.Tables[0].Blob().Contents().Bytes(), (std::vector<std::uint8_t>{0x01, 0xAB}));
  // Saving the loaded list gives the same text again, with the empty label, which closes the round
  // trip.
  EXPECT_EQ(SavedText([&](TXmlNode& root) { loaded.Tables.SaveToXml(&root, ""); }), kTablesText);
  EXPECT_EQ(SavedText([&](TXmlNode& root) { loaded.Tables.SaveDesktopToXml(&root); }),
            kTablesDesktopText);
}

// A table list takes elements named "table", and "window_item" elements whose item_type is table.
// Elements of another type, with no type, named "chart", or named "Table" in other case are
// skipped.
TEST(WindowItemList, AcceptsItsKindNameAndTypedGenericElements) {
  TFakePartsProject project;
  TDoc doc(
      "<root>"
      "<table><item_id>a</item_id></table>"
      "<window_item><item_type>table</item_type><item_id>b</item_id></window_item>"
      "<window_item><item_type>chart</item_type><item_id>c</item_id></window_item>"
      "<window_item><item_id>d</item_id></window_item>"
      "<chart><item_id>e</item_id></chart>"
      "<Table><item_id>f</item_id></Table>"
      "</root>");
  project.Tables.LoadFromXml(&doc.Root(), "open");
  ASSERT_EQ(project.Tables.Count(), 2);
  // A loaded id "a" comes back as "_a_".
  EXPECT_EQ(project.Tables[0].Id(), "_a_");
  EXPECT_EQ(project.Tables[1].Id(), "_b_");
  EXPECT_EQ(project.Tables[1].Kind(), kWindowKindTable);
  // Every element reports a step, taken or not.
  EXPECT_EQ(project.Progress,
            std::vector<TFakePartsProject::TProgress>(6, {"open", kProgressWindowItemLoaded}));

  // A generic element without item_type is of kind 0: a list of kind 0 takes it.
  TWindowItemList bases;
  // This default-constructed list takes only the untyped generic element "d".
  bases.LoadFromXml(&doc.Root(), "");
  ASSERT_EQ(bases.Count(), 1);
  EXPECT_EQ(bases[0].Id(), "_d_");
}

// Each load is done twice to show which fields are overwritten and which are appended to.
TEST(WindowItem, LoadRules) {
  TFakePartsProject project;
  TDoc doc(
      "<root>"
      "<item_caption>x</item_caption>"
      "<visibility></visibility>"
      "<item_contents><a>1</a></item_contents>"
      "<item_desktop><d>2</d></item_desktop>"
      "<item_save_blobcontents>1</item_save_blobcontents>"
      "</root>");
  auto created = std::make_unique<TWindowItem>();
  TWindowItem& item = *created;
  const std::string id = item.Id();
  // Adding to a project list gives the item an owner list and project before it loads.
  project.Tables.Add(std::move(created));

  item.LoadFromXml(&doc.Root(), "");
  item.LoadFromXml(&doc.Root(), "");
  item.LoadDesktopFromXml(&doc.Root());
  item.LoadDesktopFromXml(&doc.Root());
  EXPECT_EQ(item.Id(), id);  // missing item_id keeps the Id
  EXPECT_EQ(item.Caption(), "x");
  EXPECT_EQ(item.Visibility(), kAdmin);  // the empty role list still holds the administrator
  EXPECT_TRUE(item.SaveBlobContents());
  // Two loads of one child each leave two children in both contents and desktop.
  EXPECT_EQ(item.Contents().Children().Count(), 2);  // appended, not replaced
  EXPECT_EQ(item.Desktop().Children().Count(), 2);

  // A fixed visibility is neither loaded nor written.
  item.SetVisibilityFixed(true);
  TDoc roles("<root><visibility>Tester</visibility></root>");
  item.LoadFromXml(&roles.Root(), "");
  EXPECT_EQ(item.Visibility(), kAdmin);
  const std::string text = SavedText([&](TXmlNode& root) { item.SaveToXml(&root, ""); });
  EXPECT_EQ(text.find("visibility"), std::string::npos);
}

// Changes made on any item are reported through its owner list to the project.
TEST(WindowItem, ChangeCodesReachTheTopList) {
  TFakePartsProject project;
  auto created = std::make_unique<TWindowItem>();
  TWindowItem& folder = *created;
  folder.SetKind(kWindowKindTable);
  project.Tables.Add(std::move(created));
  folder.SetFolder(true);
  EXPECT_TRUE(folder.VisibilityFixed());
  folder.SetCaption("f");
  folder.SetCaption("f");  // equal: nothing
  auto child = std::make_unique<TWindowItem>();
  TWindowItem& inner = *child;
  folder.Children().Add(std::move(child));
  inner.SetCaption("c");
  // In order: adding the folder, setting it a folder, the first caption, adding the child, and the
  // child's caption. The repeated equal caption adds nothing, and the last report names the inner
  // item.
  EXPECT_EQ(project.Changes.Codes, (std::vector<int>{33, 34, 34, 33, 34}));
  EXPECT_EQ(project.Changes.Objects.back(), &inner);

  // Inside the folder's bracket its children's changes are not passed on.
  project.Changes.Clear();
  folder.BeginUpdate();
  inner.SetCaption("d");
  folder.EndUpdate();
  EXPECT_TRUE(project.Changes.Codes.empty());

  // Unfolding frees the children: their list changes, then the folder.
  folder.SetFolder(false);
  EXPECT_EQ(folder.Children().Count(), 0);
  // Both codes come after EndUpdate is no longer involved, so clearing the children and the folder
  // change are each reported once.
  EXPECT_EQ(project.Changes.Codes, (std::vector<int>{39, 34}));

  project.Changes.Clear();
  std::unique_ptr<TWindowItem> taken = project.Tables.Extract(&folder);
  EXPECT_EQ(taken->OwnerList(), nullptr);
  taken->SetCaption("free");  // no owner list: nowhere to report
  project.Tables.Add(std::move(taken));
  project.Tables.Delete(0);
  // Extract, add and delete each give one code. The caption set while the item had no owner list
  // gives none.
  EXPECT_EQ(project.Changes.Codes, (std::vector<int>{36, 33, 38}));

  // A load reports each item as it loads, then the list once.
  project.Changes.Clear();
  TDoc doc("<root><table><item_id>a</item_id></table><table><item_id>b</item_id></table></root>");
  project.Tables.LoadFromXml(&doc.Root(), "");
  EXPECT_EQ(project.Changes.Codes, (std::vector<int>{34, 34, 39}));
  // The final list-level report names the list itself, not an item.
  EXPECT_EQ(project.Changes.Objects.back(), &project.Tables);
}

TEST(WindowItem, SetOwnerListMovesToTheProjectListOfItsKind) {
  TFakePartsProject project;
  auto created = std::make_unique<TWindowItem>();
  TWindowItem& chart = *created;
  chart.SetKind(kWindowKindChart);
  chart.SetFolder(true);
  project.Scripts.Add(std::make_unique<TWindowItem>());
  project.Scripts.Add(std::move(created));  // a list holds what it is given

  // Entering through the tables, a chart goes to the charts.
  std::unique_ptr<TWindowItem> taken = chart.SetOwnerList(&project.Tables);
  ASSERT_EQ(taken.get(), &chart);
  EXPECT_EQ(chart.OwnerList(), &project.Charts);
  EXPECT_EQ(project.Scripts.Count(), 1);
  chart.OwnerList()->InsertOrAppend(std::move(taken), -1);
  EXPECT_EQ(project.Charts.IndexOf(&chart), 0);
  // The folder's children list now reports the project too.
  EXPECT_EQ(chart.Children().Project(), &project);
  // Moving to the list it already belongs to takes nothing and returns null.
  EXPECT_EQ(chart.SetOwnerList(&project.Charts), nullptr);  // its list already

  // An item of a kind without a project list has no list to go to.
  TWindowItemList free(kWindowKindBase);
  auto loose = std::make_unique<TWindowItem>();
  loose->SetKind(2);
  TWindowItem& log = *loose;
  free.Add(std::move(loose));
  // The item is still taken out of free and returned, but it ends with no owner list and no
  // project.
  std::unique_ptr<TWindowItem> out = log.SetOwnerList(&project.Tables);
  EXPECT_EQ(out.get(), &log);
  EXPECT_EQ(log.OwnerList(), nullptr);
  EXPECT_EQ(log.Project(), nullptr);

  // Never into its own folder.
  EXPECT_THROW((void)chart.SetOwnerList(&chart.Children()), shared::InvalidArgument);
  auto sub = std::make_unique<TWindowItem>();
  sub->SetKind(kWindowKindChart);
  sub->SetFolder(true);
  TWindowItem& subFolder = *sub;
  chart.Children().Add(std::move(sub));
  // Passing true searches nested folder lists, false only the list's own items.
  EXPECT_TRUE(project.Charts.Contains(&subFolder.Children(), true));
  EXPECT_FALSE(project.Charts.Contains(&subFolder.Children(), false));
  EXPECT_THROW((void)chart.SetOwnerList(&subFolder.Children()), shared::InvalidArgument);
  // A rejected move leaves the chart where it was.
  EXPECT_EQ(chart.OwnerList(), &project.Charts);
  EXPECT_EQ(project.Charts.IndexOf(&chart), 0);
}

TEST(WindowItemList, InsertOrAppend) {
  TWindowItemList list(kWindowKindTable);
  std::vector<TWindowItem*> items;
  // Order after each insert: [0], then [0,1] since 5 is past the end, then [2,0,1], then
  // [2,3,0,1].
  for (int index : {-1, 5, 0, 1}) {
    auto item = std::make_unique<TWindowItem>();
    items.push_back(item.get());
    list.InsertOrAppend(std::move(item), index);
  }
  // -1 and 5 append; 0 and 1 insert.
  EXPECT_EQ(list.IndexOf(items[2]), 0);
  EXPECT_EQ(list.IndexOf(items[3]), 1);
  EXPECT_EQ(list.IndexOf(items[0]), 2);
  EXPECT_EQ(list.IndexOf(items[1]), 3);
  EXPECT_EQ(items[1]->OwnerList(), &list);
}

// Wraps the leaf in the given number of folder levels, so "leaf" sits that many child steps below
// the top item.
std::string NestedFolders(int levels) {
  std::string text = "<root>";
  for (int i = 0; i < levels; ++i) text += "<table><item_folder>1</item_folder><tables>";
  text += "<table><item_id>leaf</item_id></table>";
  for (int i = 0; i < levels; ++i) text += "</tables></table>";
  return text + "</root>";
}

TEST(WindowItemList, FolderDepthIsBounded) {
  TWindowItemList list(kWindowKindTable);
  TDoc deepest(NestedFolders(kMaxWindowItemDepth));
  // Exactly kMaxWindowItemDepth levels must load; one level more must throw FormatError.
  list.LoadFromXml(&deepest.Root(), "");
  const TWindowItem* item = &list[0];
  for (int i = 0; i < kMaxWindowItemDepth; ++i) item = &item->Children()[0];
  EXPECT_EQ(item->Id(), "_leaf_");

  TDoc tooDeep(NestedFolders(kMaxWindowItemDepth + 1));
  EXPECT_THROW(list.LoadFromXml(&tooDeep.Root(), ""), shared::FormatError);
}

// The base kind has no folder element name of its own, so a folder's children are saved under
// window_items as base elements and load back from there.
TEST(WindowItem, FolderOfAKindWithoutFolderNameUsesWindowItems) {
  TWindowItemList list(kWindowKindBase);
  auto folder = std::make_unique<TWindowItem>();
  folder->SetFolder(true);
  folder->SetId("f");
  folder->Children().Add(std::make_unique<TWindowItem>());
  list.Add(std::move(folder));
  const std::string text = SavedText([&](TXmlNode& root) { list.SaveToXml(&root, ""); });
  // The six-space indent shows window_items nested in the one saved item under root.
  EXPECT_NE(text.find("<window_items>\n      <base>"), std::string::npos) << text;
  TWindowItemList loaded(kWindowKindBase);
  TDoc doc(text);
  loaded.LoadFromXml(&doc.Root(), "");
  ASSERT_EQ(loaded.Count(), 1);
  EXPECT_EQ(loaded[0].Children().Count(), 1);
}

}  // namespace
}  // namespace surpio::runtime
