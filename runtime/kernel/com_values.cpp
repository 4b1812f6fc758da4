/*
 * Bounds-checked access and resizing for the sample lists of TValues and TTimeStamps. Every index
 * operator goes through CheckedIndex, which throws InvalidArgument with the index and the count
 * for anything outside 0..Count()-1.
 */
#include "runtime/kernel/com_values.h"

#include <string>

#include "shared/base/error.h"

namespace surpio::runtime {
namespace {

// The negative test comes before the cast, so an index of -1 is rejected instead of turning into a
// huge size_t that would pass the upper bound.
std::size_t CheckedIndex(int index, std::size_t count) {
  if (index < 0 || static_cast<std::size_t>(index) >= count) {
    throw shared::InvalidArgument("value index out of bounds (" + std::to_string(index) + " of " +
                                  std::to_string(count) + ")");
  }
  return static_cast<std::size_t>(index);
}

}  // namespace

// When shrinking, the first count arrays are kept. When growing, it reserves once and then appends
// zero-filled arrays of elementSize. For example, 2 arrays and Resize(4, 8) leave the old two as
// they are and add two 8-byte arrays.
void TValues::Resize(int count, std::size_t elementSize) {
  const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
  if (wanted < FItems.size()) {
    FItems.resize(wanted);
    return;
  }
  FItems.reserve(wanted);
  while (FItems.size() < wanted) FItems.emplace_back(elementSize, std::uint8_t{0});
}

std::vector<std::uint8_t>& TValues::operator[](int index) {
  return FItems[CheckedIndex(index, FItems.size())];
}

const std::vector<std::uint8_t>& TValues::operator[](int index) const {
  return FItems[CheckedIndex(index, FItems.size())];
}

void TTimeStamps::Resize(int count) {
  FItems.resize(count > 0 ? static_cast<std::size_t>(count) : 0, 0.0);
}

shared::TDateTime& TTimeStamps::operator[](int index) {
  return FItems[CheckedIndex(index, FItems.size())];
}

shared::TDateTime TTimeStamps::operator[](int index) const {
  return FItems[CheckedIndex(index, FItems.size())];
}

}  // namespace surpio::runtime
