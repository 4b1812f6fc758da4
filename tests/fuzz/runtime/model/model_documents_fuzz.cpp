// The settings, users and communication profile documents, a project's
// window items, its file lists and data items as files hand them over. The first byte
// picks the document; the rest is its XML text.
// Loading keeps what it can read; whatever loaded must save again.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/model/com_profile.h"
#include "runtime/model/data_item.h"
#include "runtime/model/file_list.h"
#include "runtime/model/settings.h"
#include "runtime/model/user.h"
#include "runtime/model/window_item_list.h"
#include "shared/base/error.h"
#include "shared/xml/xml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace surpio;
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  shared::TXml doc;
  try {
    doc.SetText(text);
  } catch (const shared::FormatError&) {
    return 0;
  }
  shared::TXml out;
  shared::TXmlNode& saved = out.Nodes().Add("saved");
  try {
    for (shared::TXmlNode& node : doc.Nodes()) {
      switch (data[0] % 6) {
        case 0: {
          runtime::TSettings settings;
          settings.LoadFromXml(node);
          settings.SaveToXml(saved);
          break;
        }
        case 1: {
          runtime::TUserAdministration users;
          users.UserList().LoadFromXml(node, 0);
          users.UserList().SaveToXml(saved);
          break;
        }
        case 2: {
          runtime::TComProfile profile;
          profile.LoadFromXml(node);
          profile.SaveToXml(saved);
          break;
        }
        case 3: {
          // Without a project no side file is read or written.
          runtime::TWindowItemList tables(runtime::kWindowKindTable);
          tables.LoadFromXml(&node, "");
          tables.LoadDesktopFromXml(&node);
          tables.SaveToXml(&saved, "");
          tables.SaveDesktopToXml(&saved);
          break;
        }
        case 5: {
          runtime::TDataItem item;
          item.LoadFromXml(node);
          item.SaveToXml(saved.Children().Add("item"), true);
          break;
        }
        default: {
          runtime::TFileList files(&runtime::TFileList::CreateAs<runtime::TDebugInfoFileEntry>);
          files.LoadFromXml(&node);
          files.SaveToXml(&saved);
          break;
        }
      }
    }
  } catch (const shared::FormatError&) {
    // A user tree or window item folders deeper than their limit.
  }
  try {
    (void)out.GetText();
  } catch (const shared::Error&) {
    // beyond the text size limit
  }
  return 0;
}
