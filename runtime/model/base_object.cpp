/*
 * Implements the counting of update brackets and the empty base Assign.
 */
#include "runtime/model/base_object.h"

namespace surpio::runtime {

void TUpdatable::BeginUpdate() noexcept {
  ++FUpdateCount;
  FModified = false;
}

void TUpdatable::EndUpdate(bool notify) {
  // An unmatched EndUpdate is ignored, so the count never drops below zero.
  if (FUpdateCount <= 0) return;
  --FUpdateCount;
  if (FUpdateCount == 0 && FModified && notify) DoChanged();
}

void TUpdatable::Changed() {
  if (FUpdateCount != 0) {
    FModified = true;
    return;
  }
  DoChanged();
}

void TBaseObject::Assign(const TBaseObject& /*source*/) {}

}  // namespace surpio::runtime
