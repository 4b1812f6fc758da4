/*
 * Forwards each profile setter to its runtime export through detail::Call, passing the wrapped
 * handle first and the value unchanged.
 */
#include "desktop/binding/qv_com_profile.h"

namespace surpio::desk {

using detail::Call;
using enum TExportId;

void TQVComProfile::SetDataFillIn(std::int32_t bytes) {
  Call<QVComProfileSetIQVComProfileDataFillIn>(Handle(), bytes);
}

void TQVComProfile::SetMaxCollectionSize(std::int32_t bytes) {
  Call<QVComProfileSetIQVComProfileMaxCollectionSize>(Handle(), bytes);
}

void TQVComProfile::SetReadTargetInfo(std::int32_t read) {
  Call<QVComProfileSetIQVComProfileReadTargetInfo>(Handle(), read);
}

}  // namespace surpio::desk
