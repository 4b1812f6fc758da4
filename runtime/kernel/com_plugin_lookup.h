#pragma once
// Where a communication thread finds the plug-ins its profiles and targets
// name: the project group's protocol, driver and application codec plug-ins,
// each by its identifier (compared ignoring ASCII case). The kernel only
// looks up; the group owns the plug-ins.
//
// Threads: the workers of every thread of the group call it at once, so an
// implementation locks what it shares. What it hands out lives as long as
// the lookup and the plug-in behind it.

#include <optional>
#include <string>
#include <string_view>

namespace surpio::runtime {

class TComAppCodec;
class TComProtocol;

class TComPluginLookup {
 public:
  virtual ~TComPluginLookup() = default;

  // The binding of the protocol plug-in with that id; null for an empty id or
  // none. The same plug-in always gives the same object.
  [[nodiscard]] virtual TComProtocol* FindProtocol(std::string_view id) = 0;
  // The library path of the driver plug-in with that id; nullopt for an
  // empty id or none.
  [[nodiscard]] virtual std::optional<std::string> FindDriver(std::string_view id) = 0;
  // The binding of the application codec plug-in with that id; null for an
  // empty id or none.
  [[nodiscard]] virtual TComAppCodec* FindAppCodec(std::string_view id) = 0;
};

}  // namespace surpio::runtime
