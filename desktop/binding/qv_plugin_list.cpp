/*
 * Maps each TQVPluginList method onto one runtime export with the list handle first, returning the
 * export's int32 result. SaveConfig is the exception: it calls its export directly so that it can
 * size a buffer. Indexes are the ones Add and Find return.
 */
#include "desktop/binding/qv_plugin_list.h"

#include <algorithm>

namespace surpio::desk {

using detail::Call;
using detail::CallGet;
using detail::CallText;
using enum TExportId;

std::int32_t TQVPluginList::Add(const std::string& libraryPath) {
  return CallGet<QVPluginListIQVPluginListAdd, std::int32_t>(Handle(), libraryPath.c_str());
}

std::int32_t TQVPluginList::Find(const std::string& id) {
  return CallGet<QVPluginListIQVPluginListFind, std::int32_t>(Handle(), id.c_str());
}

std::int32_t TQVPluginList::LoadConfig(std::int32_t index, const std::string& config) {
  return CallGet<QVPluginListIQVPluginListLoadConfig, std::int32_t>(Handle(), index,
                                                                    config.c_str());
}

std::int32_t TQVPluginList::LocalizationLoad(std::int32_t index, const std::string& xml) {
  return CallGet<QVPluginListIQVPluginListLocalizationLoad, std::int32_t>(Handle(), index,
                                                                          xml.c_str());
}

std::int32_t TQVPluginList::SaveConfig(std::int32_t index, std::string& config) {
  // Cleared first, so config is empty on every path that produces no text, the early return
  // included.
  config.clear();
  std::int32_t result = 0;
  const auto fn = detail::Entry<QVPluginListIQVPluginListSaveConfig>();
  // A missing export is not an error here; the result stays 0 and config stays empty.
  if (fn == nullptr) return result;
  std::int32_t length = 0;
  // First pass with a null buffer only reports the needed length into length.
  if (!fn(Handle(), index, nullptr, &length, &result)) {
    detail::RaiseCallError(QVPluginListIQVPluginListSaveConfig);
  }
  // At least one byte, so buffer.data() is a real buffer even when length is 0.
  std::string buffer(static_cast<std::size_t>(std::max<std::int32_t>(length, 1)), '\0');
  if (!fn(Handle(), index, buffer.data(), &length, &result)) {
    detail::RaiseCallError(QVPluginListIQVPluginListSaveConfig);
  }
  // The length after the second call decides; when it is 0 the one-byte buffer is dropped and
  // config stays empty.
  if (length >= 1) config = std::move(buffer);
  return result;
}

std::int32_t TQVPluginList::Select(std::int32_t index) {
  return CallGet<QVPluginListIQVPluginListSelect, std::int32_t>(Handle(), index);
}

std::int32_t TQVPluginList::GetCount() {
  return CallGet<QVPluginListGetIQVPluginListCount, std::int32_t>(Handle());
}

std::string TQVPluginList::GetId(std::int32_t index) {
  return CallText<QVPluginListGetIQVPluginListId>(Handle(), index);
}

}  // namespace surpio::desk
