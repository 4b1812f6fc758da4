#pragma once
// Remembered log-ins of projects: per project file, whether to log in and
// save automatically and with which user name and password.

#include <string>

#include "runtime/model/base_object.h"
#include "runtime/model/base_object_list.h"

namespace surpio::shared {
class TXmlNode;
}

namespace surpio::runtime {

class TProjectLogin : public TBaseObject {
 public:
  TProjectLogin() = default;

  // Reads the five elements; a missing one keeps its value.
  void LoadFromXml(const shared::TXmlNode& element);
  // Adds project_name, auto_save, auto_login, username, password.
  void SaveToXml(shared::TXmlNode& element) const;

  bool AutoLogin = false;
  bool AutoSave = true;
  // The project's file name.
  std::string ProjectName;
  // Kept as text in the settings document (whose file is written owner-only).
  std::string Password;
  std::string UserName;

 protected:
  void DoChanged() override {}  // a plain record: nobody listens
};

class TProjectLogins : public TBaseObjectList<TProjectLogin> {
 public:
  TProjectLogins() = default;
  ~TProjectLogins() override;

  // When parent has a project_logins child, replaces the list by its
  // project_login entries whose project file exists (links followed); the
  // others are dropped. Without the child nothing changes.
  void LoadFromXml(const shared::TXmlNode& parent);
  // Adds project_logins with one project_login per entry whose project file
  // exists; entries of vanished files stay in the list but are not written.
  void SaveToXml(shared::TXmlNode& parent) const;

 protected:
  void DoChanged() override {}
};

}  // namespace surpio::runtime
