/*
 * Checks TFileList, a list that owns file entries and keeps a default-file index, together with
 * its entry classes. A factory given to the list decides the entry class, and entries are saved as
 * file_entry elements followed by default_file, then loaded back. The default index is kept within
 * 0..count-1 on load and on set, and it follows its entry through insert, delete and extract. It
 * is -1 only when the list is empty. Listeners receive a numeric code for each kind of change.
 * Entries know their owner list and can be moved to another one.
 */
#include "runtime/model/file_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shared/xml/xml.h"
#include "tests/runtime/model/records_test_util.h"

namespace surpio::runtime {
namespace {

using shared::TXmlNode;
using testing::SavedText;
using testing::TCodeRecorder;
using testing::TDoc;

// Builds a plain entry with the given path. The list takes ownership when the entry is added.
std::unique_ptr<TFileEntry> Entry(std::string_view path) {
  auto entry = std::make_unique<TFileEntry>();
  entry->SetFilePath(path);
  return entry;
}

// A list of entries "/f/0" ... "/f/<count-1>".
void Fill(TFileList& list, int count) {
  for (int i = 0; i < count; ++i) list.Add(Entry("/f/" + std::to_string(i)));
}

TEST(FileList, DebugInfoFilesGoldenTextAndRoundTrip) {
  // The list's factory is CreateAs<TDebugInfoFileEntry>. ItemClass() hands it back, so both
  // entries are debug entries and the dynamic_cast below holds.
  TFileList list(&TFileList::CreateAs<TDebugInfoFileEntry>);
  for (const char* path : {"/fw/a.elf", "/fw/b.elf"}) {
    std::unique_ptr<TFileEntry> entry = list.ItemClass()();
    entry->SetFilePath(path);
    list.Add(std::move(entry));
  }
  auto& second = dynamic_cast<TDebugInfoFileEntry&>(list[1]);
  second.SetLink(true);
  second.SetMode(7);
  list.SetDefaultFile(1);
  // Debug entries also write mode and link. The first entry shows the values it was never given,
  // mode 1 and link 0, and default_file follows all entries.
  const std::string text = SavedText([&](TXmlNode& root) { list.SaveToXml(&root); });
  EXPECT_EQ(text,
            "<root>\n"
            "  <file_entry>\n"
            "    <file_path>/fw/a.elf</file_path>\n"
            "    <mode>1</mode>\n"
            "    <link>0</link>\n"
            "  </file_entry>\n"
            "  <file_entry>\n"
            "    <file_path>/fw/b.elf</file_path>\n"
            "    <mode>7</mode>\n"
            "    <link>1</link>\n"
            "  </file_entry>\n"
            "  <default_file>1</default_file>\n"
            "</root>\n");

  TFileList loaded(&TFileList::CreateAs<TDebugInfoFileEntry>);
  TDoc doc(text);
  loaded.LoadFromXml(&doc.Root());
  ASSERT_EQ(loaded.Count(), 2);
  EXPECT_EQ(loaded.DefaultFile(), 1);
  EXPECT_TRUE(loaded[0].IsEqual(&list[0]));
  EXPECT_TRUE(loaded[1].IsEqual(&list[1]));
  EXPECT_TRUE(dynamic_cast<TDebugInfoFileEntry&>(loaded[1]).Link());
  // IsEqual compares contents, so the first loaded entry differs from the second original.
  EXPECT_FALSE(loaded[0].IsEqual(&list[1]));
  EXPECT_EQ(SavedText([&](TXmlNode& root) { loaded.SaveToXml(&root); }), text);

  // Application entries write only their path. default_file is 0 because the first entry added to
  // an empty list becomes the default.
  TFileList applications(&TFileList::CreateAs<TApplicationFileEntry>);
  applications.Add(applications.ItemClass()());
  applications[0].SetFilePath("/fw/app.kqf");
  EXPECT_EQ(SavedText([&](TXmlNode& root) { applications.SaveToXml(&root); }),
            "<root>\n"
            "  <file_entry>\n"
            "    <file_path>/fw/app.kqf</file_path>\n"
            "  </file_entry>\n"
            "  <default_file>0</default_file>\n"
            "</root>\n");
}

TEST(FileList, LoadKeepsTheDefaultWithinTheEntries) {
  const std::string three =
      "<file_entry><file_path>a</file_path></file_entry>"
      "<file_entry><file_path>b</file_path></file_entry>"
      "<other>x</other>"
      "<file_entry><file_path>c</file_path></file_entry>";
  struct Case {
    std::string Body;
    int Count;
    int Default;
  };
  // Loading replaces the two existing entries and skips <other>. A default of 5 with three entries
  // becomes 2, and -4 becomes 0. "one" or a missing element leaves 0, and an empty body leaves no
  // entries and -1.
  for (const Case& c : {Case{three + "<default_file>5</default_file>", 3, 2},
                        Case{three + "<default_file>-4</default_file>", 3, 0},
                        Case{three + "<default_file>1</default_file>", 3, 1},
                        Case{three + "<default_file>one</default_file>", 3, 0}, Case{three, 3, 0},
                        // Before any entry the range is -1..0; the first entry keeps 0.
                        Case{"<default_file>3</default_file>" + three, 3, 0},
                        Case{"<default_file>-3</default_file>" + three, 3, 0}, Case{"", 0, -1}}) {
    TFileList list;
    Fill(list, 2);
    // The default is set to 1 here to show that a load does not keep it.
    list.SetDefaultFile(1);
    TDoc doc("<root>" + c.Body + "</root>");
    list.LoadFromXml(&doc.Root());
    EXPECT_EQ(list.Count(), c.Count) << c.Body;
    EXPECT_EQ(list.DefaultFile(), c.Default) << c.Body;
  }
}

TEST(FileList, DefaultFollowsItsEntryWhenOthersComeAndGo) {
  enum class Op { Delete, Extract, Insert };
  struct Case {
    const char* Name;
    int Count, Default;
    Op What;
    int Index;
    int NewDefault;
    const char* DefaultPath;  // nullptr: no default
  };
  for (const Case& c : {
           // Example: with default 2 at "/f/2", deleting index 0 moves the default to 1, still at
           // "/f/2". Deleting the default entry keeps the index when an entry follows, falls back
           // to the new last entry otherwise, and gives -1 when the list becomes empty.
           Case{"delete before", 3, 2, Op::Delete, 0, 1, "/f/2"},
           Case{"extract before", 3, 2, Op::Extract, 1, 1, "/f/2"},
           Case{"insert before", 3, 1, Op::Insert, 0, 2, "/f/1"},
           Case{"delete after", 3, 0, Op::Delete, 2, 0, "/f/0"},
           Case{"delete the default in the middle", 3, 1, Op::Delete, 1, 1, "/f/2"},
           Case{"delete the default at the end", 3, 2, Op::Delete, 2, 1, "/f/1"},
           Case{"delete the only entry", 1, 0, Op::Delete, 0, -1, nullptr},
       }) {
    TFileList list;
    Fill(list, c.Count);
    list.SetDefaultFile(c.Default);
    std::unique_ptr<TFileEntry> taken;
    switch (c.What) {
      case Op::Delete:
        list.Delete(c.Index);
        break;
      case Op::Extract:
        taken = list.Extract(&list[c.Index]);
        // Extract hands back ownership and clears the entry's owner list.
        EXPECT_EQ(taken->OwnerList(), nullptr);
        break;
      case Op::Insert:
        list.Insert(c.Index, Entry("/new"));
        break;
    }
    EXPECT_EQ(list.DefaultFile(), c.NewDefault) << c.Name;
    if (c.DefaultPath != nullptr) {
      EXPECT_EQ(list[list.DefaultFile()].FilePath(), c.DefaultPath) << c.Name;
    }
  }
}

TEST(FileList, ChangeCodes) {
  TFileList list;
  TCodeRecorder changes;
  list.SetOnChange(changes.Listener());
  list.SetDefaultFile(0);  // empty: nothing
  Fill(list, 3);
  EXPECT_EQ(list.DefaultFile(), 0);
  list[1].SetFilePath("/g");
  list[1].SetFilePath("/g");
  // Code 6 arrives once for each of the three adds. Code 7 comes from the first path change only,
  // because setting the same path again sends nothing.
  EXPECT_EQ(changes.Codes, (std::vector<int>{6, 6, 6, 7}));

  changes.Clear();
  list.SetDefaultFile(0);  // the current one: nothing
  // 9 is kept within the three entries, so the default becomes 2.
  list.SetDefaultFile(9);  // kept within the entries
  EXPECT_EQ(list.DefaultFile(), 2);
  EXPECT_EQ(changes.Codes, (std::vector<int>{7, 7}));
  // A default change sends code 7 from both the old default entry and the new one.
  EXPECT_EQ(changes.Objects, (std::vector<const TUpdatable*>{&list[0], &list[2]}));

  changes.Clear();
  list.Delete(0);
  std::unique_ptr<TFileEntry> taken = list.Extract(&list[0]);
  taken->SetFilePath("/moved");  // no owner list any more
  // Code 8 arrives once for each entry removed, by delete or by extract.
  EXPECT_EQ(changes.Codes, (std::vector<int>{8, 8}));

  // A load or an assignment sends one list change.
  changes.Clear();
  TDoc doc("<root><file_entry><file_path>a</file_path></file_entry></root>");
  list.LoadFromXml(&doc.Root());
  TFileList other;
  Fill(other, 2);
  other.SetDefaultFile(1);
  list.Assign(other);
  // The load and the assignment each send code 9 with the list itself as the object.
  EXPECT_EQ(changes.Codes, (std::vector<int>{9, 9}));
  EXPECT_EQ(changes.Objects[0], &list);
  EXPECT_EQ(list.DefaultFile(), 1);
  EXPECT_EQ(list[1].FilePath(), "/f/1");
}

TEST(FileList, AssignCopiesEntriesOfTheSourceClass) {
  TFileList source(&TFileList::CreateAs<TDebugInfoFileEntry>);
  source.Add(source.ItemClass()());
  source[0].SetFilePath("/a.elf");
  dynamic_cast<TDebugInfoFileEntry&>(source[0]).SetMode(3);
  TFileList target;
  // The target was built with the plain factory, yet its copy compares equal to a debug entry with
  // mode 3, and its owner becomes the target.
  target.Assign(source);
  ASSERT_EQ(target.Count(), 1);
  EXPECT_TRUE(target[0].IsEqual(&source[0]));
  EXPECT_EQ(target[0].OwnerList(), &target);

  // Entries copy only from their own class; a plain entry does take a path.
  TDebugInfoFileEntry debug;
  TApplicationFileEntry application;
  application.SetFilePath("/app");
  debug.Assign(application);
  EXPECT_EQ(debug.FilePath(), "");
  application.Assign(debug);
  // "/app" is gone: the plain application entry took the debug entry's empty path.
  EXPECT_EQ(application.FilePath(), "");
  EXPECT_FALSE(application.IsEqual(nullptr));
  EXPECT_TRUE(application.IsEqual(&debug));
  // Equality is one-sided: the application entry equals the debug entry, but not the other way
  // round.
  EXPECT_FALSE(debug.IsEqual(&application));
}

TEST(FileList, IndexOfPathTakesBothSeparators) {
  TFileList list;
  list.Add(Entry("/p/fw/a.kqf"));
  list.Add(Entry("C:\\fw\\b.kqf"));
  // Forward and back slashes match each other, and a path with no match gives -1.
  EXPECT_EQ(list.IndexOfPath("\\p\\fw\\a.kqf"), 0);
  EXPECT_EQ(list.IndexOfPath("C:/fw/b.kqf"), 1);
  EXPECT_EQ(list.IndexOfPath("/p/fw/c.kqf"), -1);
}

TEST(FileEntry, SetOwnerListTakesItOutOfItsList) {
  TFileList first;
  TFileList second;
  first.Add(Entry("/a"));
  TFileEntry& entry = first[0];
  // Giving an entry a new owner removes it from its old list and returns ownership to the caller.
  std::unique_ptr<TFileEntry> taken = entry.SetOwnerList(&second);
  ASSERT_EQ(taken.get(), &entry);
  EXPECT_EQ(first.Count(), 0);
  EXPECT_EQ(entry.OwnerList(), &second);
  second.Add(std::move(taken));
  // Setting the owner it already has returns nothing, and the list stays as it is.
  EXPECT_EQ(entry.SetOwnerList(&second), nullptr);
  EXPECT_EQ(second.DefaultFile(), 0);
}

}  // namespace
}  // namespace surpio::runtime
