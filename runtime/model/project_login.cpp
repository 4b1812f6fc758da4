/*
 * Reads and writes the saved project log-ins as XML. Each TProjectLogin maps five child elements
 * to its fields, and TProjectLogins keeps only entries whose project file exists, on load and on
 * save alike.
 */
#include "runtime/model/project_login.h"

#include <sys/stat.h>

#include <memory>

#include "shared/xml/xml.h"

namespace surpio::runtime {

namespace {

// A file (or anything else) of that name exists; links are followed.
bool FileExists(const std::string& fileName) {
  struct stat info {};
  // An empty name is never found, and a directory does not count as a file.
  return !fileName.empty() && ::stat(fileName.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace

void TProjectLogin::LoadFromXml(const shared::TXmlNode& element) {
  // A missing element keeps the field's current value as its default.
  ProjectName = element.ReadString("project_name", ProjectName);
  AutoSave = element.ReadBool("auto_save", AutoSave);
  AutoLogin = element.ReadBool("auto_login", AutoLogin);
  UserName = element.ReadString("username", UserName);
  Password = element.ReadString("password", Password);
}

void TProjectLogin::SaveToXml(shared::TXmlNode& element) const {
  shared::TXmlNodeList& children = element.Children();
  children.Add("project_name").SetValue(ProjectName);
  children.Add("auto_save").SetAsBoolean(AutoSave);
  children.Add("auto_login").SetAsBoolean(AutoLogin);
  children.Add("username").SetValue(UserName);
  children.Add("password").SetValue(Password);
}

TProjectLogins::~TProjectLogins() { DestroyItems(); }

void TProjectLogins::LoadFromXml(const shared::TXmlNode& parent) {
  const shared::TXmlNode* logins = parent.Children().NodeByName("project_logins");
  // Without a project_logins element the list is left untouched, not cleared.
  if (logins == nullptr) return;
  WithUpdate([&] {
    Clear();  // a load replaces: load and save cycles never pile up entries
    for (const shared::TXmlNode& child : logins->Children()) {
      if (child.Name() != "project_login") continue;
      auto login = std::make_unique<TProjectLogin>();
      login->LoadFromXml(child);
      // Entries whose project file is gone are dropped at load.
      if (FileExists(login->ProjectName)) Add(std::move(login));
    }
  });
}

void TProjectLogins::SaveToXml(shared::TXmlNode& parent) const {
  // The element is written even when no entries survive.
  shared::TXmlNode& logins = parent.Children().Add("project_logins");
  for (const TProjectLogin& login : *this) {
    if (FileExists(login.ProjectName)) login.SaveToXml(logins.Children().Add("project_login"));
  }
}

}  // namespace surpio::runtime
