// The runtime library's own part: its exports live in the interface core;
// here the project group is made while the library loads, so the loading
// thread becomes the group's host thread (the one that must call the
// periodic export).

#include "runtime/api/qv_project_group.h"

namespace {

[[maybe_unused]] const bool kGroupAtLoad =
    (static_cast<void>(surpio::runtime::TheProjectGroup()), true);

}  // namespace
