/*
 * Tests the user model from names up to administration. It covers privilege and type name
 * conversion, TUser setter rules, salted password checks, rights limiting down administrator
 * trees, tree queries with Assign and IsEqual, XML save and load including golden text, depth
 * limits and damaged input, saving to and loading from a record table through an in-memory
 * TUserTable, TUserList change codes, and how TUserAdministration tracks its logged-in user and
 * answers rights checks. AddUser returns a reference into the owning list, which the tree tests
 * keep using after Add. TCodeRecorder collects notification codes so that exact sequences can be
 * compared.
 */
#include "runtime/model/user.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/kernel/data_access.h"
#include "runtime/model/password_hash.h"
#include "shared/base/error.h"
#include "shared/xml/xml.h"
#include "tests/runtime/model/records_test_util.h"

namespace surpio::runtime {
namespace {

using testing::SavedText;
using testing::TCodeRecorder;
using testing::TDoc;

constexpr TUserPrivileges kRead = PrivilegeBit(upCommReadDataItems);
constexpr TUserPrivileges kWrite = PrivilegeBit(upCommWriteDataItems);
// The five privileges that the LimitRights tests show a non-administrator in an administration's
// list gains.
constexpr TUserPrivileges kTreeFive =
    PrivilegeBit(upProjectConfigure) | PrivilegeBit(upApplicationFilesChange) |
    PrivilegeBit(upApplicationFilesView) | PrivilegeBit(upDebugInfoFilesChange) |
    PrivilegeBit(upDebugInfoFilesView);

// Fills in the user before adding it, then returns a reference to the object the list now owns;
// the reference is taken before the move empties the unique_ptr.
TUser& AddUser(TUserList& list, std::string_view name, bool administrator = false,
               TUserPrivileges privileges = 0) {
  auto user = std::make_unique<TUser>();
  user->SetName(name);
  user->SetAdministrator(administrator);
  user->SetPrivileges(privileges);
  TUser& added = *user;
  list.Add(std::move(user));
  return added;
}

TEST(UserNames, PrivilegesAndTypes) {
  EXPECT_EQ(kAllPrivileges, 0x0F1FFFFFu);
  EXPECT_EQ(PrivilegesToNames(0), "");
  // Names come out in one fixed order, not the order of the bits passed, joined by commas without
  // spaces.
  EXPECT_EQ(PrivilegesToNames(PrivilegeBit(upCommBoot) | PrivilegeBit(upCommReset) |
                              PrivilegeBit(upDebugInfoFilesView)),
            "CommReset,CommBoot,DebugInfoFilesView");
  // Parsing trims spaces, ignores case and drops names it does not know.
  EXPECT_EQ(PrivilegesFromNames("CommReset, commboot ,NoSuchRight"),
            PrivilegeBit(upCommReset) | PrivilegeBit(upCommBoot));
  // Every privilege survives a round trip through its name.
  EXPECT_EQ(PrivilegesFromNames(PrivilegesToNames(kAllPrivileges)), kAllPrivileges);
  EXPECT_EQ(PrivilegesFromNames(""), 0u);

  EXPECT_EQ(UserTypeToName(utServiceWorker), "ServiceWorker");
  EXPECT_EQ(UserTypeFromName("MANAGER"), utManager);
  // An unknown type name falls back to utDeveloper, and case is ignored.
  EXPECT_EQ(UserTypeFromName("Boss"), utDeveloper);
}

TEST(User, DefaultsAndSetterRules) {
  TUser user;
  EXPECT_FALSE(user.Administrator());
  // A new user has every privilege enabled but none granted.
  EXPECT_EQ(user.EnabledPrivileges(), kAllPrivileges);
  EXPECT_EQ(user.Privileges(), 0u);
  EXPECT_EQ(user.Type(), utDeveloper);
  EXPECT_EQ(user.UserIndex(), -1);
  EXPECT_EQ(user.ParentIndex(), -1);
  // Each new user gets a 38-character id of its own.
  EXPECT_EQ(user.Id().size(), 38u);
  EXPECT_NE(user.Id(), TUser().Id());

  user.SetName("ann");  // target log-in off: the name is the target name
  EXPECT_EQ(user.TargetName(), "ann");
  user.SetTargetName("other");
  // While target log-in is off, the target name follows Name and SetTargetName is ignored.
  EXPECT_EQ(user.TargetName(), "ann");
  user.SetUseTargetLogin(true);
  user.SetName("bea");
  // With target log-in on, renaming the user no longer changes the target name, and SetTargetName
  // takes effect.
  EXPECT_EQ(user.TargetName(), "ann");
  user.SetTargetName("plc");
  EXPECT_EQ(user.TargetName(), "plc");

  user.SetId("{AB-CD}");
  // SetId lower-cases the text and turns braces and dashes into underscores: {AB-CD} becomes
  // _ab_cd_.
  EXPECT_EQ(user.Id(), "_ab_cd_");

  user.SetAdministrator(true);
  AddUser(user.Children(), "child");
  user.SetAdministrator(false);
  // Only administrators keep children, so clearing the flag empties the child list.
  EXPECT_EQ(user.Children().Count(), 0);
}

TEST(User, PasswordIsASaltedHash) {
  const TPasswordHashLimits saved = PasswordHashLimits();
  // The hash limits are shared by the whole process, so the test saves them, sets its own and
  // restores them at the end.
  SetPasswordHashLimits({1, 8192});
  TUser user;
  // A user with no stored hash matches no password, not even an empty one.
  EXPECT_FALSE(user.CheckPassword(""));  // no hash: nothing matches
  user.SetPassword("pässword");
  // PasswordLength is 8 for the eight characters of pässword, so a character that takes more than
  // one byte counts once.
  EXPECT_EQ(user.PasswordLength(), 8);
  EXPECT_TRUE(user.CheckPassword("pässword"));
  EXPECT_FALSE(user.CheckPassword("password"));
  TUser copy;
  copy.Assign(user);
  // Assign copies the hash and the length, so the copy accepts the same password.
  EXPECT_TRUE(copy.CheckPassword("pässword"));
  EXPECT_EQ(copy.PasswordLength(), 8);
  SetPasswordHashLimits(saved);
}

TEST(User, LimitRightsOfOneUser) {
  // Standalone and inside an administration's tree.
  TUser alone;
  alone.SetPrivileges(kRead | kWrite);
  alone.SetEnabledPrivileges(kRead);
  alone.LimitRights(kAllPrivileges);
  // Standalone, the granted set is cut to the enabled set: kRead with kWrite, with only kRead
  // enabled, leaves kRead.
  EXPECT_EQ(alone.Privileges(), kRead);
  EXPECT_EQ(alone.EnabledPrivileges(), kRead);

  TUserAdministration administration;
  TUser& member = AddUser(administration.UserList(), "m", false, kRead | kWrite);
  member.SetEnabledPrivileges(kRead);
  member.LimitRights(kAllPrivileges);
  // Inside an administration, the same call also adds the five kTreeFive privileges to both sets.
  EXPECT_EQ(member.Privileges(), kRead | kTreeFive);
  EXPECT_EQ(member.EnabledPrivileges(), kRead | kTreeFive);

  member.LimitRights(kRead);  // the mask wins over what the tree adds
  EXPECT_EQ(member.Privileges(), kRead);
}

TEST(User, LimitRightsDownATree) {
  for (const bool inAdministration : {false, true}) {
    SCOPED_TRACE(inAdministration);
    TUserAdministration administration;
    TUserList loose;
    TUserList& top = inAdministration ? administration.UserList() : loose;
    // a lacks kWrite; b and c are administrators below it, d is a plain user below c, and e is a
    // top-level sibling of a.
    TUser& a = AddUser(top, "a", true, kAllPrivileges & ~kWrite);
    TUser& b = AddUser(a.Children(), "b", true, kAllPrivileges);
    TUser& c = AddUser(b.Children(), "c", true, kAllPrivileges);
    TUser& d = AddUser(c.Children(), "d", false, kAllPrivileges);
    TUser& e = AddUser(top, "e", false, kAllPrivileges);
    // Limiting the list passes each ancestor's rights down, so kWrite disappears from a through d
    // in both the granted and the enabled sets.
    top.LimitRights(kAllPrivileges);
    for (const TUser* user : {&a, &b, &c, &d}) {
      EXPECT_EQ(user->Privileges() & kWrite, 0u) << user->Name();
      EXPECT_NE(user->Privileges() & kRead, 0u) << user->Name();
    }
    EXPECT_EQ(b.EnabledPrivileges() & kWrite, 0u);
    EXPECT_EQ(d.EnabledPrivileges() & kWrite, 0u);
    EXPECT_NE(e.Privileges() & kWrite, 0u);  // not below a

    b.SetPrivileges(b.Privileges() & ~kRead);
    // Taking kRead from b cascades only downward: c and d lose it while a keeps it.
    b.LimitRights(b.EnabledPrivileges());
    EXPECT_EQ(c.Privileges() & kRead, 0u);
    EXPECT_EQ(d.Privileges() & kRead, 0u);
    EXPECT_NE(a.Privileges() & kRead, 0u);
  }
}

TEST(User, TreeQueriesAndEquality) {
  TUserList top;
  TUser& a = AddUser(top, "a", true);
  TUser& b = AddUser(a.Children(), "b", true);
  b.SetType(utManager);
  TUser& c = AddUser(b.Children(), "c");
  TUser& d = AddUser(top, "d");
  // HasDescendant looks through several levels, and IsSelfOrDescendant also counts the user
  // itself.
  EXPECT_TRUE(a.HasDescendant(&c));
  EXPECT_TRUE(a.IsSelfOrDescendant(&a));
  EXPECT_FALSE(a.HasDescendant(&d));
  EXPECT_FALSE(c.HasDescendant(&a));
  // HasAdministratorOfType finds the manager b below a.
  EXPECT_TRUE(a.HasAdministratorOfType(utManager));
  EXPECT_FALSE(a.HasAdministratorOfType(utTester));

  TUser copy;
  copy.Assign(a);
  // Assign copies the whole subtree, and IsEqual compares it in depth.
  EXPECT_TRUE(copy.IsEqual(&a));
  EXPECT_EQ(copy.Id(), a.Id());
  copy.SetId("_other_");
  EXPECT_TRUE(copy.IsEqual(&a));  // the id does not count
  // A hash changed two levels down makes the trees unequal.
  copy.Children()[0].Children()[0].SetPwdHash("x");
  EXPECT_FALSE(copy.IsEqual(&a));
  // A null user never compares equal.
  EXPECT_FALSE(copy.IsEqual(nullptr));

  // Assigning a user from inside its own subtree, and the other way round.
  b.Assign(a);
  EXPECT_EQ(b.Name(), "a");
  EXPECT_EQ(b.Children()[0].Name(), "b");
  // Here the user is assigned from its own child and takes that child's name.
  a.Children()[0].Assign(a.Children()[0].Children()[0]);
  EXPECT_EQ(a.Children()[0].Name(), "b");

  // RemoveDescendant deletes a grandchild and returns false for a user outside the subtree or for
  // an ancestor.
  EXPECT_TRUE(a.RemoveDescendant(&a.Children()[0].Children()[0]));
  EXPECT_EQ(a.Children()[0].Children().Count(), 0);
  EXPECT_FALSE(a.RemoveDescendant(&d));
  EXPECT_FALSE(d.RemoveDescendant(&a));

  // SetTreeFlag reaches the users of the list and their child lists; a user on its own starts with
  // the flag set.
  top.SetTreeFlag(false);
  EXPECT_FALSE(a.GetTreeFlag());
  EXPECT_FALSE(a.Children().GetTreeFlag());
  EXPECT_TRUE(TUser().GetTreeFlag());
}

TEST(User, XmlGoldenText) {
  TUser user;
  user.SetName("ann");
  user.SetUseTargetLogin(true);
  user.SetTargetName("plc");
  user.SetTargetPassword("s3cret");
  user.SetPwdHash("$h$");
  user.SetPrivileges(kRead);
  user.SetEnabledPrivileges(kRead | kWrite);
  user.SetType(utTester);
  // The scrambled texts as the document stores them (escaped).
  const auto stored = [](std::string_view clear) {
    shared::TXmlNode node;
    node.SetValue(shared::Xml::ScrambleString(clear));
    return node.RawValue();
  };
  const std::string scrambledName = stored("ann");
  const std::string scrambledTarget = stored("plc");
  const std::string scrambledPassword = stored("s3cret");
  EXPECT_NE(scrambledPassword, "s3cret");
  // The golden text fixes element order and indentation. Name, target name and target password are
  // scrambled, and privileges are written as names. password_length stays 0 because setting a raw
  // hash does not change it.
  EXPECT_EQ(SavedText([&](shared::TXmlNode& root) { user.SaveToXml(root); }),
            "<root>\n"
            "  <administrator>0</administrator>\n"
            "  <name>" +
                scrambledName +
                "</name>\n"
                "  <password_length>0</password_length>\n"
                "  <pwd_hash>$h$</pwd_hash>\n"
                "  <privileges>CommReadDataItems</privileges>\n"
                "  <enabled_privileges>CommReadDataItems,CommWriteDataItems</enabled_privileges>\n"
                "  <target_login>1</target_login>\n"
                "  <target_name>" +
                scrambledTarget +
                "</target_name>\n"
                "  <target_password>" +
                scrambledPassword +
                "</target_password>\n"
                "  <type>Tester</type>\n"
                "</root>\n");
}

TEST(User, XmlRoundTripOfATree) {
  TUserList list;
  // The name and target password hold XML special characters, so escaping has to survive the round
  // trip.
  TUser& a = AddUser(list, "admin <1>", true, kAllPrivileges);
  a.SetType(utManager);
  a.SetTargetPassword("pw & more");
  TUser& b = AddUser(a.Children(), "b", true, kRead);
  AddUser(b.Children(), "c", false, kWrite);
  AddUser(list, "d", false, 0).SetType(utServiceWorker);
  const std::string text = SavedText([&](shared::TXmlNode& root) { list.SaveToXml(root); });
  TDoc doc(text);
  TUserList loaded;
  AddUser(loaded, "stale");
  // The stale user is replaced: after loading, the two lists compare equal.
  loaded.LoadFromXml(doc.Root(), -1);
  EXPECT_TRUE(loaded.IsEqual(&list));
  EXPECT_NE(loaded[0].Id(), a.Id());  // ids are not stored
  // Saving the loaded list gives back the original text.
  EXPECT_EQ(SavedText([&](shared::TXmlNode& root) { loaded.SaveToXml(root); }), text);
}

TEST(User, XmlLoadKeepsMissingValues) {
  TUser user;
  user.SetName("keep");
  user.SetUseTargetLogin(true);
  user.SetTargetName("tn");
  user.SetTargetPassword("tp");
  user.SetType(utManager);
  user.SetPrivileges(kRead);
  // The upper-case TYPE element is still matched, and its unknown value resets the type to
  // utDeveloper; every absent element leaves its value alone.
  TDoc doc("<root><TYPE>nobody</TYPE><password_length>5</password_length></root>");
  user.LoadFromXml(doc.Root());
  EXPECT_EQ(user.Name(), "keep");
  EXPECT_EQ(user.TargetName(), "tn");
  EXPECT_EQ(user.TargetPassword(), "tp");
  EXPECT_EQ(user.Privileges(), kRead);
  EXPECT_EQ(user.PasswordLength(), 5);
  EXPECT_EQ(user.Type(), utDeveloper);  // an unknown name

  TDoc privileges("<root><privileges>CommReset,commboot,Flying</privileges></root>");
  user.LoadFromXml(privileges.Root());
  // Unknown privilege names are dropped and the case of known ones is ignored.
  EXPECT_EQ(user.Privileges(), PrivilegeBit(upCommReset) | PrivilegeBit(upCommBoot));
}

TEST(User, ReloadKeepsTheRightsOfOnePosition) {
  TUserList list;
  AddUser(list, "u0", false, kRead);
  TUser& u1 = AddUser(list, "u1", true, kWrite);
  u1.SetType(utManager);
  TDoc doc(
      "<root><users><user><name>x</name><privileges>CommReset</privileges></user>"
      "<user><administrator>0</administrator><privileges>CommBoot</privileges><type>Tester</type>"
      "</user></users></root>");
  // Position 1 keeps its administrator flag, privileges and type from before the load, while
  // position 0 takes the document's values.
  list.LoadFromXml(doc.Root(), 1);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0].Privileges(), PrivilegeBit(upCommReset));
  EXPECT_TRUE(list[1].Administrator());
  EXPECT_EQ(list[1].Privileges(), kWrite);
  EXPECT_EQ(list[1].Type(), utManager);

  list.LoadFromXml(doc.Root(), 7);  // out of range: nothing kept
  EXPECT_FALSE(list[1].Administrator());
}

TEST(User, XmlDepthIsLimited) {
  const auto nested = [](int depth) {
    std::string text = "<root>";
    // Each level is marked administrator before its users element, because only administrators
    // keep children.
    for (int i = 0; i < depth; ++i) text += "<administrator>1</administrator><users><user>";
    for (int i = 0; i < depth; ++i) text += "</user></users>";
    return text + "</root>";
  };
  TUserList list;
  TDoc shallow(nested(10));
  list.LoadFromXml(shallow.Root(), -1);
  // Ten nested levels load as a single top user.
  EXPECT_EQ(list.Count(), 1);
  TDoc deep(nested(kMaxUserTreeDepth + 5));
  // Past kMaxUserTreeDepth, loading throws FormatError instead of following the nesting without
  // bound.
  EXPECT_THROW(list.LoadFromXml(deep.Root(), -1), shared::FormatError);
}

TEST(User, DamagedXmlNeverCrashes) {
  TUserAdministration administration;
  TUser& a = AddUser(administration.UserList(), "a", true, kAllPrivileges);
  AddUser(a.Children(), "b", true, kRead);
  AddUser(a.Children()[0].Children(), "c", false, kWrite);
  shared::TXml document;
  administration.UserList().SaveToXml(document.Nodes().Add("root"));
  const std::string text = document.GetText();
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::string damaged = text;
    if (round % 2 == 0) {
      damaged.resize(random() % damaged.size());
    } else {
      for (int flips = 0; flips < 4; ++flips) {
        damaged[random() % damaged.size()] ^= static_cast<char>(1u << (random() % 8));
      }
    }
    try {
      shared::TXml parsed;
      parsed.SetText(damaged);
      // A document that parses to no node has nothing to load, so the round is skipped.
      if (parsed.Nodes().Count() == 0) continue;
      TUserAdministration loaded;
      loaded.UserList().LoadFromXml(parsed.Nodes().GetNode(0), 0);
      // Rights limiting also runs over whatever tree loaded; FormatError from parsing or loading
      // is accepted, and any other exception fails the test.
      loaded.UserList().LimitRights(kAllPrivileges);
    } catch (const shared::FormatError&) {
    }
  }
}

// ---- Table form -----------------------------------------------------------

class TMemoryTable : public TUserTable {
 public:
  // One record of the in-memory table: integer fields and text fields in separate maps, looked up
  // by string_view without building a string.
  struct TRow {
    std::map<std::string, std::int32_t, std::less<>> Numbers;
    std::map<std::string, std::string, std::less<>> Texts;
  };

  // Only text fields are searched; the first matching row becomes current.
  bool Locate(std::string_view fieldName, std::string_view value) override {
    for (std::size_t i = 0; i < Rows.size(); ++i) {
      const auto it = Rows[i].Texts.find(fieldName);
      if (it != Rows[i].Texts.end() && it->second == value) {
        Current = static_cast<int>(i);
        return true;
      }
    }
    return false;
  }
  bool Append() override {
    // With CanAppend false, Append refuses, which lets a test see what a save does when it gets no
    // row.
    if (!CanAppend) return false;
    Rows.emplace_back();
    Current = static_cast<int>(Rows.size()) - 1;
    return true;
  }
  // Post only counts calls, because field writes already change the row in place.
  void Post() override { ++Posts; }
  [[nodiscard]] std::int32_t RecordIndex() const override { return Current; }
  [[nodiscard]] bool GetFieldAsBoolean(std::string_view fieldName) override {
    // Booleans are stored as integers 1 and 0.
    return GetFieldAsInteger(fieldName) != 0;
  }
  void SetFieldAsBoolean(std::string_view fieldName, bool value) override {
    SetFieldAsInteger(fieldName, value ? 1 : 0);
  }
  [[nodiscard]] std::int32_t GetFieldAsInteger(std::string_view fieldName) override {
    const auto it = Row().Numbers.find(fieldName);
    // Missing fields read as 0, or as an empty string for text.
    return it == Row().Numbers.end() ? 0 : it->second;
  }
  void SetFieldAsInteger(std::string_view fieldName, std::int32_t value) override {
    Row().Numbers[std::string(fieldName)] = value;
  }
  [[nodiscard]] std::string GetFieldAsString(std::string_view fieldName) override {
    const auto it = Row().Texts.find(fieldName);
    return it == Row().Texts.end() ? std::string() : it->second;
  }
  void SetFieldAsString(std::string_view fieldName, std::string_view value) override {
    Row().Texts[std::string(fieldName)] = value;
  }

  // at() throws std::out_of_range when there is no current row (-1) instead of reading outside the
  // vector.
  TRow& Row() { return Rows.at(static_cast<std::size_t>(Current)); }

  std::vector<TRow> Rows;
  int Current = -1;
  bool CanAppend = true;
  int Posts = 0;
};

TEST(UserTable, SavesTheTreeAsRowsWithParentLinks) {
  TUserList list;
  TUser& a = AddUser(list, "a", true, kAllPrivileges);
  AddUser(a.Children(), "b", false, kRead);
  TUser& c = AddUser(a.Children(), "c", true, kWrite);
  TUser& d = AddUser(c.Children(), "d");
  d.SetUseTargetLogin(true);
  d.SetTargetName("plc");
  d.SetTargetPassword("tp");
  d.SetType(utServiceWorker);
  AddUser(list, "e");

  TMemoryTable table;
  std::vector<std::pair<std::string, int>> steps;
  const TUserProgress progress = [&](const std::string& caption, std::uint8_t kind,
                                     std::int32_t value) {
    EXPECT_EQ(value, 0);
    // Each report is recorded as its caption and kind, and the value is checked to be 0.
    steps.emplace_back(caption, kind);
  };
  list.SaveToTable(table, -1, "Saving users", progress);
  ASSERT_EQ(table.Rows.size(), 5u);
  // Rows come in depth-first order, and each parent_index is the user_index of the parent's row,
  // with -1 at the top: d's parent c is row 2.
  const std::vector<std::pair<std::string, int>> links = {
      {"a", -1}, {"b", 0}, {"c", 0}, {"d", 2}, {"e", -1}};
  for (std::size_t i = 0; i < links.size(); ++i) {
    EXPECT_EQ(table.Rows[i].Texts["name"], links[i].first);
    EXPECT_EQ(table.Rows[i].Numbers["user_index"], static_cast<int>(i));
    EXPECT_EQ(table.Rows[i].Numbers["parent_index"], links[i].second);
  }
  EXPECT_EQ(table.Rows[3].Texts["target_name"], "plc");
  // The target password is scrambled in the table just as in XML.
  EXPECT_EQ(table.Rows[3].Texts["target_password"], shared::Xml::ScrambleString("tp"));
  EXPECT_EQ(table.Rows[3].Numbers["type"], utServiceWorker);
  EXPECT_EQ(table.Rows[0].Numbers["privileges"], static_cast<std::int32_t>(kAllPrivileges));
  EXPECT_EQ(table.Rows[0].Numbers["administrator"], 1);
  // One row is appended and posted per user, and one progress report is made per user.
  EXPECT_EQ(table.Posts, 5);
  EXPECT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[0], (std::pair<std::string, int>{"Saving users", 15}));

  // Saving again finds every row by its id.
  list.SaveToTable(table, -1, "", progress);
  EXPECT_EQ(table.Rows.size(), 5u);
  EXPECT_EQ(steps.size(), 5u);  // no caption, no report

  // Read a row back.
  table.Current = 3;
  table.Row().Numbers["type"] = 9;  // kept as read
  TUser loaded;
  loaded.LoadFromTable(table, "Loading", progress);
  // Loading reads the current row: the id, both indices and the target fields, with the password
  // unscrambled.
  EXPECT_EQ(loaded.Id(), d.Id());
  EXPECT_EQ(loaded.UserIndex(), 3);
  EXPECT_EQ(loaded.ParentIndex(), 2);
  EXPECT_EQ(loaded.TargetPassword(), "tp");
  EXPECT_EQ(loaded.TargetName(), "plc");
  EXPECT_TRUE(loaded.UseTargetLogin());
  EXPECT_EQ(static_cast<int>(loaded.Type()), 9);
  // The load report carries its own caption and kind.
  EXPECT_EQ(steps.back(), (std::pair<std::string, int>{"Loading", 14}));
}

TEST(UserTable, NoRowMeansNothingWritten) {
  TUserList list;
  TUser& a = AddUser(list, "a", true);
  AddUser(a.Children(), "b");
  TMemoryTable table;
  table.CanAppend = false;
  int reports = 0;
  list.SaveToTable(table, -1, "x",
                   [&](const std::string&, std::uint8_t, std::int32_t) { ++reports; });
  // When Append is refused, nothing is written, nothing is posted and nothing is reported, and the
  // save does not throw.
  EXPECT_TRUE(table.Rows.empty());
  EXPECT_EQ(table.Posts, 0);
  EXPECT_EQ(reports, 0);

  // The data access layer stores nothing but lets the save run to its end.
  TDataAccess access;
  a.SaveToTable(access, -1, "");
  TUser fromLayer;
  fromLayer.LoadFromTable(access, "");
  // Loading from the layer gives an empty id and index 0.
  EXPECT_EQ(fromLayer.Id(), "");
  EXPECT_EQ(fromLayer.UserIndex(), 0);
}

TEST(UserList, ChangeCodes) {
  TUserList list;
  TCodeRecorder recorder;
  list.SetOnNotify(recorder.Listener());
  TUser& user = AddUser(list, "u");
  // Taking the user in sets its owner, which is a change of the user too.
  EXPECT_EQ(recorder.Codes, (std::vector<int>{28, 27}));
  // Add makes the list the user's owner.
  EXPECT_EQ(user.Owner(), &list);
  recorder.Clear();
  user.SetType(utTester);
  // A change to a member user reaches the list's listener as code 28.
  EXPECT_EQ(recorder.Codes, (std::vector<int>{28}));
  recorder.Clear();
  list.BeginUpdate();
  AddUser(list, "v");
  list[0].SetType(utManager);
  list.EndUpdate();
  // Between BeginUpdate and EndUpdate the add and the type change are held back, and EndUpdate
  // sends a single code 30.
  EXPECT_EQ(recorder.Codes, (std::vector<int>{30}));
  recorder.Clear();
  std::unique_ptr<TUser> taken = list.Extract(&list[1]);
  EXPECT_EQ(recorder.Codes, (std::vector<int>{29}));
  // Extract sends code 29 with the user as its object, hands ownership to the caller and clears
  // the user's owner.
  EXPECT_EQ(recorder.Objects[0], taken.get());
  EXPECT_EQ(taken->Owner(), nullptr);
}

// ---- Administration --------------------------------------------------------

TEST(UserAdministration, RightsTest) {
  TUserAdministration administration;
  TUser& user = AddUser(administration.UserList(), "u", false, kRead);
  struct Case {
    bool LoginRequired;
    bool LoggedIn;
    TUserPrivileges Mask;
    bool Expected;
  };
  // Without login, everything is allowed. A state where login is required but no one is logged in,
  // or the reverse, allows nothing. A logged-in user needs every bit of the mask, and mask 0
  // passes once the state is valid.
  const Case cases[] = {
      {false, false, kRead | kWrite, true},
      {true, false, 0, false},
      {true, false, kRead, false},
      {false, true, kRead, false},
      {true, true, kRead, true},
      {true, true, kRead | kWrite, false},
      {true, true, 0, true},
  };
  for (const Case& c : cases) {
    administration.SetLoginRequired(c.LoginRequired);
    administration.SetLoggedInUser(c.LoggedIn ? &user : nullptr);
    EXPECT_EQ(administration.UserStateValid(), c.LoginRequired == c.LoggedIn);
    EXPECT_EQ(administration.HasRight(c.Mask), c.Expected)
        << c.LoginRequired << c.LoggedIn << " " << c.Mask;
  }
  TUser stranger;
  // Only a user in the administration's list can be logged in.
  EXPECT_THROW(administration.SetLoggedInUser(&stranger), shared::InvalidArgument);
}

TEST(UserAdministration, NotificationCodes) {
  TUserAdministration administration;
  TCodeRecorder recorder;
  administration.SetOnNotify(recorder.Listener());
  TUser& user = AddUser(administration.UserList(), "u");
  recorder.Clear();
  administration.SetLoggedInUser(&user);
  // Logging a user in sends code 31.
  EXPECT_EQ(recorder.Codes, (std::vector<int>{31}));
  recorder.Clear();
  user.SetPrivileges(kRead);
  // Changing the logged-in user's privileges sends 32 and then 31.
  EXPECT_EQ(recorder.Codes, (std::vector<int>{32, 31}));
  recorder.Clear();
  administration.SetLoginRequired(true);
  // Changing whether login is required sends 32.
  EXPECT_EQ(recorder.Codes, (std::vector<int>{32}));
  recorder.Clear();
  administration.UserList().Delete(0);
  EXPECT_EQ(recorder.Codes, (std::vector<int>{32, 31}));
  // Deleting the logged-in user sends 32 and 31 and clears the login.
  EXPECT_EQ(administration.LoggedInUser(), nullptr);
}

TEST(UserAdministration, LoggedInUserNeverOutlivesItsPlace) {
  // a (admin) > b (admin) > c, plus d at the top; c is logged in.
  struct TTree {
    TUserAdministration Administration;
    TUser* A;
    TUser* B;
    TUser* C;
    TUser* D;
    TTree() {
      A = &AddUser(Administration.UserList(), "a", true, kAllPrivileges);
      B = &AddUser(A->Children(), "b", true, kAllPrivileges);
      C = &AddUser(B->Children(), "c", false, kRead);
      D = &AddUser(Administration.UserList(), "d");
      Administration.SetLoginRequired(true);
      Administration.SetLoggedInUser(C);
    }
  };
  struct Case {
    const char* Name;
    std::function<void(TTree&)> Action;
    bool LoggedOut;
  };
  // The reload text holds a single user x, so loading it replaces every user of the tree.
  const std::string reload = SavedText([](shared::TXmlNode& root) {
    TUserList other;
    AddUser(other, "x");
    other.SaveToXml(root);
  });
  // Each logout case removes c, one of its ancestors, or an ancestor's administrator flag that
  // keeps c in the tree; the last two cases touch only other users.
  const Case cases[] = {
      {"delete the top ancestor", [](TTree& t) { t.Administration.UserList().Delete(0); }, true},
      {"extract the top ancestor", [](TTree& t) { (void)t.Administration.UserList().Extract(t.A); },
       true},
      {"remove the middle user from a nested list", [](TTree& t) { t.A->Children().Remove(t.B); },
       true},
      {"delete the user itself", [](TTree& t) { t.B->Children().Delete(0); }, true},
      {"clear the top list", [](TTree& t) { t.Administration.UserList().Clear(); }, true},
      {"clear a nested list", [](TTree& t) { t.A->Children().Clear(); }, true},
      {"top administrator loses the flag", [](TTree& t) { t.A->SetAdministrator(false); }, true},
      {"middle administrator loses the flag", [](TTree& t) { t.B->SetAdministrator(false); }, true},
      {"remove a descendant", [](TTree& t) { EXPECT_TRUE(t.A->RemoveDescendant(t.C)); }, true},
      {"rights assigned from a plain user", [](TTree& t) { t.B->AssignRights(*t.D); }, true},
      {"assigned from a plain user", [](TTree& t) { t.A->Assign(*t.D); }, true},
      {"reload the users",
       [&](TTree& t) {
         TDoc doc(reload);
         t.Administration.UserList().LoadFromXml(doc.Root(), -1);
       },
       true},
      {"reload one user as plain",
       [](TTree& t) {
         TDoc doc("<root><administrator>0</administrator></root>");
         t.A->LoadFromXml(doc.Root());
       },
       true},
      {"delete inside an update",
       [](TTree& t) {
         t.Administration.UserList().BeginUpdate();
         t.Administration.UserList().Delete(0);
         t.Administration.UserList().EndUpdate();
       },
       true},
      {"delete another user", [](TTree& t) { t.Administration.UserList().Remove(t.D); }, false},
      {"remove a sibling subtree",
       [](TTree& t) {
         AddUser(t.A->Children(), "sibling");
         t.A->Children().Delete(1);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case gets a fresh tree, since most actions take it apart.
    TTree tree;
    TCodeRecorder recorder;
    tree.Administration.SetOnNotify(recorder.Listener());
    c.Action(tree);
    const auto first31 = std::find(recorder.Codes.begin(), recorder.Codes.end(), 31);
    if (c.LoggedOut) {
      EXPECT_EQ(tree.Administration.LoggedInUser(), nullptr);
      ASSERT_NE(first31, recorder.Codes.end());
      // For a logout, at least one 31 must arrive and some 32 must come before the first one.
      EXPECT_NE(std::find(recorder.Codes.begin(), first31, 32), first31) << "32 comes first";
    } else {
      EXPECT_EQ(tree.Administration.LoggedInUser(), tree.C);
      EXPECT_EQ(first31, recorder.Codes.end());
    }
    // Touches the logged-in user when there is one: a dangling one would show here.
    EXPECT_EQ(tree.Administration.HasRight(kRead), !c.LoggedOut);
  }
}

TEST(UserAdministration, DefaultName) {
  struct Case {
    const char* Project;
    const char* Name;
  };
  // users_ is prefixed and only an extension in the final name is dropped: a.b.c loses .c, while a
  // leading dot or a dot in a folder name stays.
  for (const Case c : {Case{"plant.qvp", "users_plant"}, Case{"a.b.c", "users_a.b"},
                       Case{".hidden", "users_.hidden"}, Case{"noext", "users_noext"},
                       Case{"dir.v2/proj", "users_dir.v2/proj"}}) {
    TUserAdministration administration;
    administration.SetDefaultName(c.Project);
    EXPECT_EQ(administration.Name(), c.Name);
    // A second call does not change a name that is already set.
    administration.SetDefaultName("other.qvp");
    EXPECT_EQ(administration.Name(), c.Name);
  }
}

}  // namespace
}  // namespace surpio::runtime
