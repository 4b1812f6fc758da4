/*
 * Tests the project log-in records against a fresh temporary folder of real files. One record
 * saves its elements in a fixed order with markup characters escaped. A list loads only entries
 * whose project name points to an existing file or to a link to one, and it replaces its contents
 * on each load. A save leaves out entries whose file has vanished but keeps them in the list.
 * MakeFile writes the placeholder project files, and LoginXml builds one log-in element with
 * auto-login on and the password "pw".
 */
#include "runtime/model/project_login.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/runtime/model/records_test_util.h"

namespace surpio::runtime {
namespace {

using testing::SavedText;
using testing::TDoc;

class ProjectLogins : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "logins_XXXXXX";
    // mkdtemp replaces the six X characters in place, so the buffer then holds the created
    // folder's name; a null result stops the test before FDir is set.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    FDir = pattern;
  }
  // remove_all takes the folder with every file, link and subfolder a test put into it.
  void TearDown() override { std::filesystem::remove_all(FDir); }

  std::string MakeFile(const std::string& name) {
    const std::string path = FDir + "/" + name;
    // Writing a small body makes the path exist as a regular file, which is what a load or save
    // keeps.
    std::ofstream(path) << "<project/>";
    return path;
  }

  // No auto_save element is written, so loading must leave that flag at its default.
  static std::string LoginXml(const std::string& projectName, const std::string& user) {
    return "<project_login><project_name>" + projectName +
           "</project_name><auto_login>1</auto_login>"
           "<username>" +
           user + "</username><password>pw</password></project_login>";
  }

  std::string FDir;
};

TEST_F(ProjectLogins, SavesElementsInOrder) {
  TProjectLogin login;
  login.ProjectName = MakeFile("a.qvp");
  login.UserName = "ann";
  // The angle brackets check that the saved text escapes them.
  login.Password = "p<w>";
  // Only name, user and password are set, so auto_save 1 and auto_login 0 are the defaults.
  EXPECT_EQ(SavedText([&](shared::TXmlNode& root) { login.SaveToXml(root); }),
            "<root>\n"
            "  <project_name>" +
                login.ProjectName +
                "</project_name>\n"
                "  <auto_save>1</auto_save>\n"
                "  <auto_login>0</auto_login>\n"
                "  <username>ann</username>\n"
                "  <password>p&lt;w&gt;</password>\n"
                "</root>\n");
}

TEST_F(ProjectLogins, LoadKeepsOnlyExistingProjectsAndReplaces) {
  const std::string a = MakeFile("a.qvp");
  const std::string b = MakeFile("b.qvp");
  // A link to an existing file counts as an existing project; a directory with a project-like name
  // does not.
  std::filesystem::create_symlink(b, FDir + "/link.qvp");
  std::filesystem::create_directory(FDir + "/folder.qvp");
  TDoc doc("<root><PROJECT_LOGINS>" + LoginXml(a, "ann") + LoginXml(FDir + "/gone.qvp", "bob") +
           LoginXml(FDir + "/link.qvp", "cid") + LoginXml(FDir + "/folder.qvp", "dan") +
           "<Project_Login><project_name>" + a + "</project_name></Project_Login>" +
           "</PROJECT_LOGINS></root>");
  TProjectLogins logins;
  logins.LoadFromXml(doc.Root());
  // Of the five entries, the one for the missing file, the directory and the mixed-case element
  // are dropped, which leaves ann and cid.
  ASSERT_EQ(logins.Count(), 2);
  EXPECT_EQ(logins[0].UserName, "ann");
  EXPECT_TRUE(logins[0].AutoLogin);
  EXPECT_TRUE(logins[0].AutoSave);  // missing: the default stays
  EXPECT_EQ(logins[0].Password, "pw");
  EXPECT_EQ(logins[1].UserName, "cid");

  // Loading again replaces the list instead of appending, so the count stays 2 rather than 4.
  logins.LoadFromXml(doc.Root());  // a second load does not pile up
  EXPECT_EQ(logins.Count(), 2);

  TDoc empty("<root></root>");
  // A document without the log-ins container leaves the loaded list as it was.
  logins.LoadFromXml(empty.Root());
  EXPECT_EQ(logins.Count(), 2);
}

TEST_F(ProjectLogins, SaveLeavesOutVanishedProjects) {
  TProjectLogins logins;
  for (const char* name : {"a.qvp", "b.qvp"}) {
    auto login = std::make_unique<TProjectLogin>();
    login->ProjectName = MakeFile(name);
    logins.Add(std::move(login));
  }
  // The file goes after the entry was added, so only the save can notice it.
  std::filesystem::remove(FDir + "/a.qvp");
  const std::string text = SavedText([&](shared::TXmlNode& root) { logins.SaveToXml(root); });
  EXPECT_EQ(text.find("a.qvp"), std::string::npos);
  EXPECT_NE(text.find("b.qvp"), std::string::npos);
  EXPECT_EQ(logins.Count(), 2);  // kept in the list
}

}  // namespace
}  // namespace surpio::runtime
