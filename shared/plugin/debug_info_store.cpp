/*
 * Keeps a debug-information record and every block it points to alive together. Name copies text
 * into its own NUL-terminated buffer. Symbols, Members, Enumerators and Dimensions append a block
 * to a list and return a pointer into it for the caller to store in entries. The Set methods
 * replace the one block behind a top-level table and write its pointer and count into the record.
 */
#include "shared/plugin/debug_info_store.h"

#include <cstring>

namespace surpio::shared {
namespace {

template <class T>
T* Keep(std::vector<std::vector<T>>& store, std::vector<T> block) {
  // An empty block is not kept and gives null, the record's convention for an empty table.
  if (block.empty()) return nullptr;
  store.push_back(std::move(block));
  // The pointer is the moved buffer now held inside the list, so it survives later pushes to that
  // list.
  return store.back().data();
}

template <class T>
T* Hold(std::vector<T>& slot, std::vector<T> block) {
  // Replacing the slot frees the previous block, so pointers taken from an earlier call to the
  // same setter no longer point at live memory.
  slot = std::move(block);
  return slot.empty() ? nullptr : slot.data();
}

}  // namespace

const char* TDebugInfoStore::Name(std::string_view text) {
  // Each non-empty call allocates a fresh copy, even for a repeated text.
  if (text.empty()) return nullptr;
  auto block = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(block.get(), text.data(), text.size());
  block[text.size()] = '\0';
  // The returned pointer is the unique_ptr's array, which does not move when FNames grows.
  FNames.push_back(std::move(block));
  return FNames.back().get();
}

TDebugInfoSymbol* TDebugInfoStore::Symbols(std::vector<TDebugInfoSymbol> block) {
  return Keep(FSymbols, std::move(block));
}
TDebugInfoMember* TDebugInfoStore::Members(std::vector<TDebugInfoMember> block) {
  return Keep(FMembers, std::move(block));
}
TDebugInfoEnumerator* TDebugInfoStore::Enumerators(
    std::vector<TDebugInfoEnumerator> block) {
  return Keep(FEnumerators, std::move(block));
}
std::uint32_t* TDebugInfoStore::Dimensions(std::vector<std::uint32_t> block) {
  return Keep(FDimensions, std::move(block));
}

void TDebugInfoStore::SetUnits(std::vector<TDebugInfoUnit> block) {
  // The count is taken first, because the next line moves the block away.
  FRecord.UnitCount = static_cast<std::uint32_t>(block.size());
  FRecord.Units = Hold(FUnits, std::move(block));
}
void TDebugInfoStore::SetStructs(std::vector<TDebugInfoStruct> block) {
  FRecord.StructCount = static_cast<std::uint32_t>(block.size());
  FRecord.Structs = Hold(FStructs, std::move(block));
}
void TDebugInfoStore::SetArrays(std::vector<TDebugInfoArray> block) {
  FRecord.ArrayCount = static_cast<std::uint32_t>(block.size());
  FRecord.Arrays = Hold(FArrays, std::move(block));
}
void TDebugInfoStore::SetBitFields(std::vector<TDebugInfoBitField> block) {
  FRecord.BitFieldCount = static_cast<std::uint32_t>(block.size());
  FRecord.BitFields = Hold(FBitFields, std::move(block));
}
void TDebugInfoStore::SetPointers(std::vector<TDebugInfoPointer> block) {
  FRecord.PointerCount = static_cast<std::uint32_t>(block.size());
  FRecord.Pointers = Hold(FPointers, std::move(block));
}
void TDebugInfoStore::SetEnums(std::vector<TDebugInfoEnum> block) {
  FRecord.EnumCount = static_cast<std::uint32_t>(block.size());
  FRecord.Enums = Hold(FEnums, std::move(block));
}

}  // namespace surpio::shared
