/*
 * Keeps the targets of one thread as heap-owned records, found by a linear search on SystemID.
 * Find and GetTarget can append a record, while the const lookups and both setters never create
 * one, so a read for an unknown id returns a default value.
 */
#include "shared/target_info/target_systems.h"

namespace surpio::shared {

int TTargetSystems::Find(std::int32_t systemId, bool create) {
  for (std::size_t i = 0; i < FItems.size(); ++i) {
    if (FItems[i]->SystemID == systemId) return static_cast<int>(i);
  }
  if (!create) return -1;
  // The constructor clears the new record before it gets the requested id; pointers handed out
  // earlier stay valid, since a growing vector moves only the owning pointers.
  auto target = std::make_unique<TTargetSystem>();
  target->SystemID = systemId;
  FItems.push_back(std::move(target));
  return static_cast<int>(FItems.size() - 1);
}

TTargetSystem* TTargetSystems::GetTarget(std::int32_t systemId, bool create) {
  const int index = Find(systemId, create);
  return index < 0 ? nullptr : FItems[static_cast<std::size_t>(index)].get();
}

const TTargetSystem* TTargetSystems::FindConst(std::int32_t systemId) const {
  for (const auto& item : FItems) {
    if (item->SystemID == systemId) return item.get();
  }
  return nullptr;
}

std::uint8_t TTargetSystems::GetTargetMode(std::int32_t systemId) const {
  const TTargetSystem* target = FindConst(systemId);
  return target == nullptr ? 1 : target->TargetMode;
}

void TTargetSystems::SetTargetMode(std::int32_t systemId, std::uint8_t mode) {
  if (TTargetSystem* target = GetTarget(systemId, false)) target->TargetMode = mode;
}

bool TTargetSystems::GetLastOperationOk(std::int32_t systemId) const {
  const TTargetSystem* target = FindConst(systemId);
  return target != nullptr && target->LastOperationOk;
}

bool TTargetSystems::SetLastOperationOk(std::int32_t systemId, bool ok) {
  TTargetSystem* target = GetTarget(systemId, false);
  if (target == nullptr) return false;
  target->LastOperationOk = ok;
  return ok;
}

}  // namespace surpio::shared
