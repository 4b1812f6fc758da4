#pragma once
// The plug-in lookup of the communication threads over the project group's
// plug-in lists: the first plug-in of a list whose identifier equals the id
// asked for, ignoring ASCII case (TPluginList::IndexOfId), wrapped in a
// binding that is made once per plug-in and kept.
//
// The lists are changed on the host thread only, and only while no
// communication thread uses a plug-in of them (the host adds its plug-ins
// before it connects); a plug-in that leaves a list must not be in use.
// FLock guards the bindings and the reads of the lists.

#include <map>
#include <memory>
#include <mutex>

#include "runtime/kernel/com_plugin_lookup.h"

namespace surpio::plugin_host {
class TPlugin;
}

namespace surpio::runtime {

class TPluginList;

class TComPluginLists final : public TComPluginLookup {
 public:
  // Each list may be null (no plug-in of that kind); they must outlive this object.
  TComPluginLists(const TPluginList* protocols, const TPluginList* drivers,
                  const TPluginList* appCodecs);
  ~TComPluginLists() override;

  [[nodiscard]] TComProtocol* FindProtocol(std::string_view id) override;
  [[nodiscard]] std::optional<std::string> FindDriver(std::string_view id) override;
  [[nodiscard]] TComAppCodec* FindAppCodec(std::string_view id) override;

 private:
  const TPluginList* FProtocols;
  const TPluginList* FDrivers;
  const TPluginList* FAppCodecs;
  std::mutex FLock;
  std::map<const plugin_host::TPlugin*, std::unique_ptr<TComProtocol>> FProtocolBindings;  // FLock
  std::map<const plugin_host::TPlugin*, std::unique_ptr<TComAppCodec>> FCodecBindings;     // FLock
};

}  // namespace surpio::runtime
