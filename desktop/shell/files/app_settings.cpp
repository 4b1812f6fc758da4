/*
 * Reads and writes the settings as one XML document whose root children are plain text or integer
 * keys, plus a device_drivers list of device_driver elements, each holding an id and a content
 * subtree. Load looks each key up by name and changes only the settings whose key exists, clamping
 * page indexes into range. Save writes every key anew through QSaveFile. Driver configurations
 * travel as XML text: content's children become a document's text for the plug-in, and a plug-in's
 * text is parsed back into content's children.
 */
#include "desktop/shell/files/app_settings.h"

#include <malloc.h>

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string_view>

#include "desktop/binding/qv_plugin_list.h"
#include "desktop/binding/xml_loc.h"
#include "shared/base/errno_text.h"
#include "shared/base/error.h"
#include "shared/xml/xml.h"

namespace surpio::desk {

namespace {

constexpr std::string_view kRoot = "surpio_tesk_settings";

using shared::TXml;
using shared::TXmlNode;
using shared::TXmlVariant;

// The key's integer, when the key is there and holds one.
std::optional<std::int32_t> IntegerKey(const TXmlNode& root, std::string_view key) {
  const TXmlNode* node = root.Children().NodeByName(key);
  if (node == nullptr) return std::nullopt;
  // A key holding no integer yields nullopt just like a missing one, so the setting keeps its
  // value.
  return shared::Xml::TextToInteger(node->GetValue());
}

// A missing key leaves value unchanged; a present but empty key still overwrites it with empty
// text.
void ReadText(const TXmlNode& root, std::string_view key, std::string& value) {
  if (const TXmlNode* node = root.Children().NodeByName(key)) value = node->GetValue();
}

// A dialog folder that the file leaves out or leaves empty is the
// configuration folder, not wherever the program was started.
std::string FolderKey(const TXmlNode& root, std::string_view key, const std::string& configDir) {
  const TXmlNode* node = root.Children().NodeByName(key);
  if (node == nullptr || node->GetValue().empty()) return configDir;
  return node->GetValue();
}

// Skipped are elements of another name, those lacking id or content, those with empty content, and
// ids that no loaded plug-in has.
void LoadDriverConfigurations(const TXmlNode& drivers, TQVPluginList& list,
                              const TSerialDriver& serial) {
  for (const TXmlNode& driver : drivers.Children()) {
    if (driver.Name() != "device_driver") continue;
    const TXmlNode* id = driver.Children().NodeByName("id");
    const TXmlNode* content = driver.Children().NodeByName("content");
    if (id == nullptr || content == nullptr || content->HasNoChildren()) continue;
    const std::int32_t index = list.Find(id->GetValue());
    if (index < 0) continue;
    // The content element's children become the top-level nodes of a fresh document, so the
    // plug-in gets a complete XML text without the wrapper.
    TXml config(TXmlVariant::Desktop);
    config.Nodes().AddCopies(content->Children());
    std::string text = config.GetText();
    if (index == serial.Index) text = TComPortConfig::PassThrough(text, serial.Ports);
    list.LoadConfig(index, text);
  }
}

void WriteText(TXmlNode& root, std::string_view key, std::string_view value) {
  root.Children().Add(key).SetValue(value);
}

void WriteInteger(TXmlNode& root, std::string_view key, std::int32_t value) {
  root.Children().Add(key).SetAsInteger(value);
}

void WriteDriverConfigurations(TXmlNode& drivers, TQVPluginList& list) {
  const std::int32_t count = list.GetCount();
  for (std::int32_t i = 0; i < count; ++i) {
    TXmlNode& driver = drivers.Children().Add("device_driver");
    WriteText(driver, "id", list.GetId(i));
    TXmlNode& content = driver.Children().Add("content");
    std::string config;
    // Only a SaveConfig result of 1 with non-empty text fills content; otherwise the element is
    // still written with its id and empty content, which Load then skips.
    if (list.SaveConfig(i, config) == 1 && !config.empty()) {
      TXml scratch(TXmlVariant::Desktop);
      scratch.SetText(config);
      content.Children().AddCopies(scratch.Nodes());
    }
  }
}

}  // namespace

bool TSettingsFile::Load(const std::string& path, TAppSettings& settings,
                         const std::string& configDir, std::int32_t pageCount,
                         TQVPluginList* drivers, const TSerialDriver& serial) {
  if (!QFile::exists(QString::fromStdString(path))) return false;
  TXml document(TXmlVariant::Desktop);
  try {
    document.LoadFromFile(path, kDesktopXmlMaxSize);
  } catch (const shared::FormatError&) {
    // A refused parse can leave megabytes in the allocator's free lists for
    // the rest of the run.
    document = TXml(TXmlVariant::Desktop);
    ::malloc_trim(0);
    // Settings are untouched at this point; the same FormatError reaches the caller after the
    // partial tree has been freed.
    throw;
  }
  const TXmlNode* root = document.Nodes().NodeByName(kRoot);
  if (root == nullptr) return false;

  settings.OpenFolder = FolderKey(*root, "open_folder", configDir);
  settings.SaveFolder = FolderKey(*root, "save_folder", configDir);
  ReadText(*root, "language", settings.Language);
  if (const auto value = IntegerKey(*root, "log_com_info")) settings.LogComInfo = *value != 0;
  if (const auto value = IntegerKey(*root, "default_tab")) {
    // With pageCount 4 the range is 0 to 3, so 9 becomes 3 and -2 becomes 0. The max keeps the
    // upper bound at 0 when pageCount is 0 or less, since clamp needs low not above high.
    settings.DefaultTab = std::clamp(*value, 0, std::max(pageCount - 1, 0));
  }
  if (const auto value = IntegerKey(*root, "default_stat_tab")) {
    settings.DefaultStatTab = std::clamp(*value, 0, kLastStatTab);
  }
  // A present key without an integer counts as 0 and hides the remote outputs; values above 1
  // clamp to 1 and show them.
  if (root->Children().NodeByName("remote_outputs_visible") != nullptr) {
    settings.RemoteOutputs =
        std::clamp(IntegerKey(*root, "remote_outputs_visible").value_or(0), 0, 1) == 1;
  }
  // Drivers are handed their texts before the log-in keys are read, so a plug-in that throws
  // leaves device_user, device_password and firmware_server unread.
  if (const TXmlNode* list = root->Children().NodeByName("device_drivers");
      list != nullptr && drivers != nullptr) {
    LoadDriverConfigurations(*list, *drivers, serial);
  }
  ReadText(*root, "device_user", settings.DeviceUser);
  ReadText(*root, "device_password", settings.DevicePassword);
  ReadText(*root, "firmware_server", settings.FirmwareServer);
  return true;
}

void TSettingsFile::Save(const std::string& path, const TAppSettings& settings,
                         const std::string& configDir, TQVPluginList* drivers) {
  TXml document(TXmlVariant::Desktop);
  document.SetEncoding("UTF-8");
  TXmlNode& root = document.Nodes().Add(kRoot);
  // An empty folder is written as configDir, so the file always names a folder for the next Load.
  WriteText(root, "open_folder", settings.OpenFolder.empty() ? configDir : settings.OpenFolder);
  WriteText(root, "save_folder", settings.SaveFolder.empty() ? configDir : settings.SaveFolder);
  WriteText(root, "language", settings.Language);
  WriteInteger(root, "log_com_info", settings.LogComInfo ? 1 : 0);
  WriteInteger(root, "default_tab", settings.DefaultTab);
  WriteInteger(root, "default_stat_tab", settings.DefaultStatTab);
  WriteInteger(root, "remote_outputs_visible", settings.RemoteOutputs ? 1 : 0);
  // Written even when drivers is null, then empty; Load finds nothing in it to hand on.
  TXmlNode& list = root.Children().Add("device_drivers");
  if (drivers != nullptr) WriteDriverConfigurations(list, *drivers);
  WriteText(root, "device_user", settings.DeviceUser);
  WriteText(root, "device_password", settings.DevicePassword);
  WriteText(root, "firmware_server", settings.FirmwareServer);
  const std::string text = document.GetText();

  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) {
    throw shared::IoError(path, "Cannot create the settings file (" +
                                    file.errorString().toStdString() + ")");
  }
  // The file holds the device log-in: only its owner may read it.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // A short write or a failed commit both end in IoError; a QSaveFile destroyed without commit
  // discards its data.
  if (file.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size()) ||
      !file.commit()) {
    throw shared::IoError(path, "Cannot write the settings file (" +
                                    file.errorString().toStdString() + ")");
  }
}

std::string TSettingsFile::KeepDamaged(const std::string& path) {
  const std::string kept = path + ".bad";
  // When the rename fails, for example because path is gone or its folder is not writable, the
  // file stays where it was.
  if (std::rename(path.c_str(), kept.c_str()) != 0) {
    throw shared::IoError(path, shared::ErrnoText("Cannot rename the settings file"));
  }
  return kept;
}

}  // namespace surpio::desk
