#pragma once
// The targets of one communication thread, one record per system id, in the
// order they were created. Not locked: the owner serialises access.

#include <cstdint>
#include <memory>
#include <vector>

#include "shared/target_info/target_system.h"

namespace surpio::shared {

class TTargetSystems {
 public:
  // Index of the first target with this system id; with create, a new record
  // is appended when there is none, else -1.
  [[nodiscard]] int Find(std::int32_t systemId, bool create);
  // The record (owned by the list) or null.
  [[nodiscard]] TTargetSystem* GetTarget(std::int32_t systemId, bool create);
  // 1 when there is no record; never creates one.
  [[nodiscard]] std::uint8_t GetTargetMode(std::int32_t systemId) const;
  void SetTargetMode(std::int32_t systemId, std::uint8_t mode);
  [[nodiscard]] bool GetLastOperationOk(std::int32_t systemId) const;
  // Returns ok when a record exists, false otherwise.
  bool SetLastOperationOk(std::int32_t systemId, bool ok);

  [[nodiscard]] std::size_t Count() const noexcept { return FItems.size(); }
  [[nodiscard]] TTargetSystem& Item(std::size_t index) { return *FItems.at(index); }
  void Clear() noexcept { FItems.clear(); }

 private:
  [[nodiscard]] const TTargetSystem* FindConst(std::int32_t systemId) const;

  std::vector<std::unique_ptr<TTargetSystem>> FItems;
};

}  // namespace surpio::shared
