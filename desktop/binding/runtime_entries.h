#pragma once
// The entry table's shape, generated from the runtime's export manifest: one
// id per export in binding order and the function type of each entry.

#include <cstddef>
#include <cstdint>

#include "shared/qv_api/qv_exports.h"

namespace surpio::desk {

// One export of the runtime library; the value is its position in the entry
// table and in shared::qv::kExportNames.
enum class TExportId : std::uint16_t {
#define SURPIO_DESK_EXPORT_ID(name, params) name,
  SURPIO_QV_EXPORTS(SURPIO_DESK_EXPORT_ID)
#undef SURPIO_DESK_EXPORT_ID
};

inline constexpr std::size_t kEntryCount = shared::qv::kExportCount;

[[nodiscard]] constexpr std::size_t IndexOf(TExportId id) noexcept {
  return static_cast<std::size_t>(id);
}

static_assert(IndexOf(TExportId::QVProjectGroupCreate) == 0);
static_assert(IndexOf(TExportId::QVTargetSystemGetIQVTargetSystemVerMinorBL) == kEntryCount - 1,
              "the entry table ends with the last export of the manifest");

// TExportFn<id>::Type: the entry's function pointer type.
template <TExportId Id>
struct TExportFn;
#define SURPIO_DESK_EXPORT_FN(name, params) \
  template <>                               \
  struct TExportFn<TExportId::name> {       \
    using Type = bool(*) params;            \
  };
SURPIO_QV_EXPORTS(SURPIO_DESK_EXPORT_FN)
#undef SURPIO_DESK_EXPORT_FN

}  // namespace surpio::desk
