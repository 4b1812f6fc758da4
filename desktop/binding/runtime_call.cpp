/*
 * Builds the exceptions the call protocol raises: shared::Error for a false result and
 * InvalidArgument for a null handle.
 */
#include "desktop/binding/runtime_call.h"

#include "shared/base/error.h"

namespace surpio::desk::detail {

std::string CallErrorText(TExportId id) {
  return "Error while calling library function Func" +
         std::string(shared::qv::kExportNames[IndexOf(id)]) + "!";
}

void RaiseCallError(TExportId id) { throw shared::Error(CallErrorText(id)); }

void* RequireHandle(void* handle, TExportId family) {
  if (handle == nullptr) {
    std::string name(shared::qv::kExportNames[IndexOf(family)]);
    // family is a Create id; cutting the last six characters off its name leaves the family part.
    name.resize(name.size() - std::string_view("Create").size());
    throw shared::InvalidArgument("A null " + name + " handle cannot be wrapped");
  }
  return handle;
}

}  // namespace surpio::desk::detail
