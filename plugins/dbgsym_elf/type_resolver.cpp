/*
 * Turns a type reference into a table kind and index by looking its key up in the key-sorted
 * record lists: base types, type references, structs, arrays, then enums. Type references recurse
 * into their target, with the depth counter bounding the chain; pointers wrap the target, while
 * other references pass it through. Pointer and bit-field entries are interned through maps keyed
 * by their three values, so equal entries share one index and the vectors only grow. Struct, array
 * and enum results use the record's position in its own list as the index.
 */
#include "plugins/dbgsym_elf/type_resolver.h"

#include <algorithm>

#include "plugins/dbgsym_elf/dwarf_constants.h"

namespace surpio::dbgsym {
namespace {

// The record with key in a list in key order; null when none has it.
template <class T>
const T* FindKey(const std::vector<T>& list, std::uint64_t key) {
  // lower_bound needs the list sorted by Key and finds the first record whose key is not below the
  // searched one. For keys {3, 7, 9} and key 8 it lands on 9, the equality test fails, and the
  // result is null.
  const auto it =
      std::lower_bound(list.begin(), list.end(), key,
                       [](const T& record, std::uint64_t value) { return record.Key < value; });
  return it != list.end() && it->Key == key ? &*it : nullptr;
}

template <class T>
std::uint32_t IndexOf(const std::vector<T>& list, const T* record) {
  // The pointer difference is the position, so record must point into this same list, as FindKey's
  // result does.
  return static_cast<std::uint32_t>(record - list.data());
}

}  // namespace

// Only floats of 4 or 8 bytes and integers of 1, 2, 4 or 8 bytes get a kind, and the char
// encodings share the integer kinds of their signedness. For example, unsigned char of size 1
// gives U8, while a float of size 16 gives unresolved.
std::uint32_t TTypeResolver::BaseKind(std::uint64_t encoding, std::uint64_t size) noexcept {
  switch (encoding) {
    case dw::kAteFloat:
      return size == 4   ? shared::kDebugTypeF32
             : size == 8 ? shared::kDebugTypeF64
                         : shared::kDebugTypeUnresolved;
    case dw::kAteSigned:
    case dw::kAteSignedChar:
      switch (size) {
        case 1:
          return shared::kDebugTypeI8;
        case 2:
          return shared::kDebugTypeI16;
        case 4:
          return shared::kDebugTypeI32;
        case 8:
          return shared::kDebugTypeI64;
        default:
          return shared::kDebugTypeUnresolved;
      }
    case dw::kAteUnsigned:
    case dw::kAteUnsignedChar:
      switch (size) {
        case 1:
          return shared::kDebugTypeU8;
        case 2:
          return shared::kDebugTypeU16;
        case 4:
          return shared::kDebugTypeU32;
        case 8:
          return shared::kDebugTypeU64;
        default:
          return shared::kDebugTypeUnresolved;
      }
    default:
      return shared::kDebugTypeUnresolved;  // boolean, address, complex, ...
  }
}

std::uint32_t TTypeResolver::BaseKindSize(std::uint32_t kind) noexcept {
  return shared::DebugBaseTypeSize(kind);
}

std::uint32_t TTypeResolver::BitField(std::uint32_t storageKind, std::uint32_t position,
                                      std::uint32_t width) {
  const auto key = std::make_tuple(storageKind, position, width);
  // try_emplace stores the next vector position only for a new triple, and an existing triple
  // keeps its first index. The push_back below therefore runs once per distinct triple, and each
  // index equals the entry's position in FBitFields.
  const auto [it, added] =
      FBitFieldIndex.try_emplace(key, static_cast<std::uint32_t>(FBitFields.size()));
  if (added) FBitFields.push_back({storageKind, position, width});
  return it->second;
}

std::uint32_t TTypeResolver::Pointer(std::uint32_t size, std::uint32_t targetKind,
                                     std::uint32_t targetIndex) {
  const auto key = std::make_tuple(size, targetKind, targetIndex);
  // This uses the same interning as BitField, so two pointers of equal size to the same kind and
  // index share one entry.
  const auto [it, added] =
      FPointerIndex.try_emplace(key, static_cast<std::uint32_t>(FPointers.size()));
  if (added) FPointers.push_back({size, targetKind, targetIndex});
  return it->second;
}

TResolvedType TTypeResolver::Resolve(std::optional<std::uint64_t> reference) {
  return Resolve(reference, 0);
}

TResolvedType TTypeResolver::Resolve(std::optional<std::uint64_t> reference, int depth) {
  TResolvedType result;
  // A missing reference or a chain deeper than kMaxDepth returns the default: kind unresolved,
  // index 0, not constant, 0 bytes.
  if (!reference || depth > kMaxDepth) return result;
  const std::uint64_t key = *reference;

  // The lists are tried in this order, and the first one holding the key decides the result.
  if (const TBaseTypeRecord* base = FindKey(FLists.BaseTypes, key)) {
    result.Kind = BaseKind(base->Encoding, base->ByteSize);
    result.ByteSize = base->ByteSize;
    // A bit size turns the result into a bit-field entry whose storage kind is the base kind just
    // computed, so Kind is read before it is overwritten. ByteSize keeps the storage size.
    if (base->BitSize) {
      result.Index = BitField(result.Kind, static_cast<std::uint32_t>(base->BitOffset),
                              static_cast<std::uint32_t>(*base->BitSize));
      result.Kind = shared::kDebugTypeBitField;
    }
    return result;
  }
  if (const TTypeRefRecord* ref = FindKey(FLists.TypeRefs, key)) {
    // The target is resolved first even for a pointer, because the pointer entry is keyed by the
    // target's kind and index. An unresolved target still yields a pointer entry with kind 0.
    const TResolvedType target = Resolve(ref->Type, depth + 1);
    if (ref->Tag == dw::kTagPointerType) {
      // The pointee's const flag is carried onto the pointer result.
      result.Constant = target.Constant;
      result.Kind = shared::kDebugTypePointer;
      result.Index = Pointer(ref->AddressSize, target.Kind, target.Index);
      result.ByteSize = ref->AddressSize;
      return result;
    }
    // Any other tag passes the target through unchanged; only a const tag adds the flag on top of
    // what the target already carries.
    result = target;
    if (ref->Tag == dw::kTagConstType) result.Constant = true;
    return result;
  }
  if (const TStructRecord* record = FindKey(FLists.Structs, key)) {
    // Struct is the fallback for every record kind other than union or class.
    result.Kind = record->Kind == shared::kDebugUnionKind   ? shared::kDebugTypeUnion
                  : record->Kind == shared::kDebugClassKind ? shared::kDebugTypeClass
                                                            : shared::kDebugTypeStruct;
    result.Index = IndexOf(FLists.Structs, record);
    result.ByteSize = record->ByteSize;
    return result;
  }
  if (const TArrayRecord* array = FindKey(FLists.Arrays, key)) {
    result.Kind = shared::kDebugTypeArray;
    result.Index = IndexOf(FLists.Arrays, array);
    // An array without a stated size reports 0 bytes.
    result.ByteSize = array->ByteSize.value_or(0);
    return result;
  }
  if (const TEnumRecord* enumeration = FindKey(FLists.Enums, key)) {
    result.Kind = shared::kDebugTypeEnum;
    result.Index = IndexOf(FLists.Enums, enumeration);
    result.ByteSize = enumeration->ByteSize;
    return result;
  }
  // A key found in none of the lists stays unresolved.
  return result;
}

}  // namespace surpio::dbgsym
