/*
 * Owns every block that the debug-info tables record points at, so the record and the pointers
 * inside it stay valid as long as the object lives. Child blocks (symbols, members, enumerators,
 * dimensions) are appended to lists of vectors, and their data pointer is handed back to the
 * builder to store inside other entries. Each top-level table instead has one vector, and its
 * setter fills the record's pointer and count together. Names are copied into separate
 * NUL-terminated buffers.
 */
#include "plugins/dbgsym_elf/loader_tables.h"

#include <cstring>

namespace surpio::dbgsym {
namespace {

// Moving the block into the outer list keeps its buffer, so the returned pointer survives later
// push_backs. An empty block is not stored and yields null.
template <class T>
T* Keep(std::vector<std::vector<T>>& store, std::vector<T> block) {
  if (block.empty()) return nullptr;
  store.push_back(std::move(block));
  return store.back().data();
}

// Each table has one slot, so a later call replaces the earlier block; only the last block set
// stays alive. An empty block gives null.
template <class T>
T* Hold(std::vector<T>& slot, std::vector<T> block) {
  slot = std::move(block);
  return slot.empty() ? nullptr : slot.data();
}

}  // namespace

const char* TLoaderTables::Name(std::string_view text) {
  if (text.empty()) return nullptr;
  // One extra byte holds the terminating NUL, because the record's names are C strings.
  auto block = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(block.get(), text.data(), text.size());
  block[text.size()] = '\0';
  FNames.push_back(std::move(block));
  return FNames.back().get();
}

shared::TDebugInfoSymbol* TLoaderTables::Symbols(std::vector<shared::TDebugInfoSymbol> block) {
  return Keep(FSymbols, std::move(block));
}
shared::TDebugInfoMember* TLoaderTables::Members(std::vector<shared::TDebugInfoMember> block) {
  return Keep(FMembers, std::move(block));
}
shared::TDebugInfoEnumerator* TLoaderTables::Enumerators(
    std::vector<shared::TDebugInfoEnumerator> block) {
  return Keep(FEnumerators, std::move(block));
}
std::uint32_t* TLoaderTables::Dimensions(std::vector<std::uint32_t> block) {
  return Keep(FDimensions, std::move(block));
}

void TLoaderTables::SetUnits(std::vector<shared::TDebugInfoUnit> block) {
  // An empty block sets the count to 0 and the pointer to null.
  FRecord.UnitCount = static_cast<std::uint32_t>(block.size());
  FRecord.Units = Hold(FUnits, std::move(block));
}
void TLoaderTables::SetStructs(std::vector<shared::TDebugInfoStruct> block) {
  FRecord.StructCount = static_cast<std::uint32_t>(block.size());
  FRecord.Structs = Hold(FStructs, std::move(block));
}
void TLoaderTables::SetArrays(std::vector<shared::TDebugInfoArray> block) {
  FRecord.ArrayCount = static_cast<std::uint32_t>(block.size());
  FRecord.Arrays = Hold(FArrays, std::move(block));
}
void TLoaderTables::SetBitFields(std::vector<shared::TDebugInfoBitField> block) {
  FRecord.BitFieldCount = static_cast<std::uint32_t>(block.size());
  FRecord.BitFields = Hold(FBitFields, std::move(block));
}
void TLoaderTables::SetPointers(std::vector<shared::TDebugInfoPointer> block) {
  FRecord.PointerCount = static_cast<std::uint32_t>(block.size());
  FRecord.Pointers = Hold(FPointers, std::move(block));
}
void TLoaderTables::SetEnums(std::vector<shared::TDebugInfoEnum> block) {
  FRecord.EnumCount = static_cast<std::uint32_t>(block.size());
  FRecord.Enums = Hold(FEnums, std::move(block));
}

}  // namespace surpio::dbgsym
