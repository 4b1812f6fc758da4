/*
 * Resolves a textual symbol path against debug-information tables by walking from a variable
 * through members, array indices and a bit field to a byte offset and a data type. Resolve splits
 * off an optional unit, uppercases both parts and tries each variable whose name matches the first
 * token. Walk reads the separator after each name and hands on to MemberStep, ArrayStep, the
 * bit-field case or End, adding member offsets and index strides to the variable's address.
 * Results gather in a TWalk that reaches the caller only on success, while FSteps and FFailure are
 * reset for each candidate variable.
 */
#include "shared/debug_info/symbol_path_resolver.h"

#include <optional>

#include "shared/base/integer_text.h"

namespace surpio::shared {
namespace {

// Separators of a path; a token ends at the first of them.
constexpr char kMember = '.';
constexpr char kIndex = '[';
constexpr char kBitField = ':';
constexpr char kPointer = '*';
constexpr char kEnd = '\0';

// Only ASCII a-z change; every other byte is copied as it is.
std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

// upperText must already be uppercase, since only name is converted; a null name compares as
// empty.
bool SameName(const char* name, std::string_view upperText) {
  return Upper(name == nullptr ? std::string_view{} : std::string_view(name)) == upperText;
}

struct TToken {
  std::string_view Name;
  char Separator;
  std::string_view Rest;
};

// The first name of a path and what follows it. A "*" makes the rest of the
// text the token, which no name equals.
TToken FirstToken(std::string_view path) {
  // Example: "VAR.A[2]" gives name "VAR", separator '.' and rest "A[2]"; "VAR" alone gives
  // separator kEnd and an empty rest.
  const std::size_t at = path.find_first_of("*.:[");
  if (at == std::string_view::npos) return {path, kEnd, {}};
  if (path[at] == kPointer) return {path.substr(at), kPointer, {}};
  return {path.substr(0, at), path[at], path.substr(at + 1)};
}

// Maps by subtracting 1, so each debug kind from kDebugTypeI8 to kDebugTypeF64 must sit exactly
// one above its item data type; any kind outside that range becomes idtOther.
TItemDataType DataTypeOfKind(std::uint32_t kind) {
  if (kind >= kDebugTypeI8 && kind <= kDebugTypeF64) {
    return static_cast<TItemDataType>(kind - 1);
  }
  return idtOther;
}

// The elements an array holds from dimension d on (a 3 x 4 array holds 12,
// and 4 from dimension 1), so that an item covers the whole (sub-)array as
// gdb's sizeof does; nullopt beyond the dimensions or 32 bits.
std::optional<std::uint32_t> ElementsFrom(const TDebugInfoView& view,
                                          const TDebugInfoArray& array, std::uint32_t d) {
  // A later dimension the view cannot give counts as 0, making the product 0; a product above
  // UINT32_MAX gives nullopt rather than wrapping.
  std::optional<std::uint32_t> count = view.Dimension(array, d);
  for (std::uint32_t later = d + 1; count && later < array.DimensionCount; ++later) {
    const std::uint64_t product = std::uint64_t{*count} * view.Dimension(array, later).value_or(0);
    if (product > UINT32_MAX) return std::nullopt;
    count = static_cast<std::uint32_t>(product);
  }
  return count;
}

bool IsStructKind(std::uint32_t kind) {
  return kind == kDebugTypeStruct || kind == kDebugTypeUnion ||
         kind == kDebugTypeClass;
}

}  // namespace

std::string ComposeSymbolText(std::string_view compileUnit, std::string_view path) {
  if (compileUnit.empty()) return std::string(path);
  return std::string(compileUnit) + "@" + std::string(path);
}

void SplitSymbolText(std::string_view text, std::string& compileUnit, std::string& path) {
  const std::size_t at = text.find('@');
  if (at == std::string_view::npos) {
    compileUnit.clear();
    path = std::string(text);
    return;
  }
  compileUnit = std::string(text.substr(0, at));
  path = std::string(text.substr(at + 1));
}

// What a successful walk found; copied into the caller's result only then.
struct TSymbolPathResolver::TWalk {
  TAddressValue Address = 0;
  TItemDataType DataType = idtOther;
  // Optionals left empty keep the caller's matching fields untouched; Address and DataType are
  // always copied.
  std::optional<TItemDataType> StorageType;
  std::optional<std::uint32_t> PointerSize;
  std::optional<std::uint32_t> ElementCount;
  std::optional<std::uint32_t> Enum;  // index of the enumeration
};

bool TSymbolPathResolver::Resolve(std::string_view fullSymbol, TSymbolResolution& result) {
  // Cleared first so an early false for an empty symbol or missing tables reports no stale reason.
  FFailure.clear();
  if (fullSymbol.empty() || !FView.Held()) return false;
  // Set before any candidate is tried, so a failed resolution resets it too; only a walk ending on
  // a countable array sets it again.
  result.ElementCount = 1;
  // Kept in its given case for the messages ArrayStep writes.
  FSymbol = std::string(fullSymbol);

  std::string unitText;
  std::string path;
  SplitSymbolText(fullSymbol, unitText, path);
  unitText = Upper(unitText);
  path = Upper(path);
  const TToken first = FirstToken(path);

  std::string failure;
  // Units and symbols are tried in table order; a failed walk does not stop the search, so a later
  // variable of the same name may still succeed.
  for (std::uint32_t u = 0; u < FView.UnitCount(); ++u) {
    const auto unit = FView.Unit(u);
    if (!unit || (!unitText.empty() && !SameName(unit->Name, unitText))) continue;
    for (std::uint32_t s = 0; s < unit->SymbolCount; ++s) {
      const auto symbol = FView.Symbol(*unit, s);
      if (!symbol || !SameName(symbol->Name, first.Name)) continue;
      TWalk walk;
      // Each candidate gets its own step budget and an empty message, so a damaged candidate
      // cannot use up the next one's steps.
      FFailure.clear();
      FSteps = 0;
      if (Walk(symbol->TypeKind, symbol->TypeIndex, symbol->Address, first.Separator, first.Rest, 0,
               walk)) {
        FFailure.clear();
        result.Address = walk.Address;
        result.DataType = walk.DataType;
        if (walk.StorageType) result.StorageType = *walk.StorageType;
        if (walk.PointerSize) result.PointerSize = *walk.PointerSize;
        if (walk.ElementCount) result.ElementCount = *walk.ElementCount;
        result.CompileUnit = unit->Name == nullptr ? std::string() : std::string(unit->Name);
        // Assigned even when empty, so a result that is no enumeration clears an EnumIndex left
        // from before.
        result.EnumIndex = walk.Enum;
        return true;
      }
      // Keeps the first non-empty reason among failed candidates, since the next candidate clears
      // FFailure.
      if (failure.empty()) failure = FFailure;
    }
  }
  FFailure = failure;
  return false;
}

bool TSymbolPathResolver::Walk(std::uint32_t kind, std::uint32_t index, std::uint32_t offset,
                               char separator, std::string_view rest, std::uint32_t level,
                               TWalk& out) {
  // The separator after the last name decides the step; kEnd and kPointer both fall to End.
  switch (separator) {
    case kMember:
      if (!IsStructKind(kind)) return false;
      // A trailing '.', or a fully indexed structure element with nothing after it, ends here: the
      // whole aggregate by its address, without a data type.
      if (rest.empty()) {
        out.Address = MakeAddress(offset, 0, 0);
        out.DataType = idtOther;
        return true;
      }
      return MemberStep(index, offset, rest, out);
    case kIndex:
      if (kind != kDebugTypeArray) return false;
      return ArrayStep(index, offset, rest, out);
    // The text after ':' is not read; position and width come from the table.
    case kBitField: {
      if (kind != kDebugTypeBitField) return false;
      const auto field = FView.BitField(index);
      if (!field) return false;
      out.Address = MakeAddress(offset, static_cast<std::uint8_t>(field->BitPosition),
                                        static_cast<std::uint8_t>(field->BitWidth));
      out.DataType = idtBitField;
      out.StorageType = DataTypeOfKind(field->StorageKind);
      return true;
    }
    default:
      // level is the count of dimensions already indexed, 0 when a value is entered whole.
      return End(kind, index, offset, level, out);
  }
}

bool TSymbolPathResolver::End(std::uint32_t kind, std::uint32_t index, std::uint32_t offset,
                              std::uint32_t level, TWalk& out) {
  out.Address = MakeAddress(offset, 0, 0);
  if (kind == kDebugTypeEnum && FView.Enum(index)) {
    out.DataType = idtEnumeration;
    out.Enum = index;
    return true;
  }
  if (kind == kDebugTypeArray) {
    if (const auto array = FView.Array(index)) {
      // level picks the first unindexed dimension: "ARR" of a 3 x 4 array gives 12 elements,
      // "ARR[2]" gives 4.
      const auto count = ElementsFrom(FView, *array, level);
      // An element size of 0 or an uncountable array leaves the item untyped and ElementCount at
      // the 1 Resolve set.
      if (FView.ElementSize(array->ElementKind, array->ElementIndex) > 0 && count) {
        out.DataType = DataTypeOfKind(array->ElementKind);
        out.ElementCount = *count;
      } else {
        out.DataType = idtOther;
      }
      return true;
    }
  }
  // Also reached for an array whose table entry is missing; End does not fail for any kind.
  out.DataType = DataTypeOfKind(kind);
  if (kind == kDebugTypePointer) {
    if (const auto pointer = FView.Pointer(index)) out.PointerSize = pointer->Size;
  }
  return true;
}

bool TSymbolPathResolver::MemberStep(std::uint32_t structIndex, std::uint32_t offset,
                                     std::string_view rest, TWalk& out) {
  const auto s = FView.Struct(structIndex);
  // A missing structure, or the 257th step of one candidate, fails the walk.
  if (!s || ++FSteps > kMaxSteps) return false;
  const TToken token = FirstToken(rest);
  for (std::uint32_t m = 0; m < s->MemberCount; ++m) {
    const auto member = FView.Member(*s, m);
    // The first member with a matching name wins; a later duplicate is never reached.
    if (!member || !SameName(member->Name, token.Name)) continue;
    return Walk(member->TypeKind, member->TypeIndex, offset + member->Offset, token.Separator,
                token.Rest, 0, out);
  }
  return false;
}

bool TSymbolPathResolver::ArrayStep(std::uint32_t arrayIndex, std::uint32_t offset,
                                    std::string_view rest, TWalk& out) {
  const auto array = FView.Array(arrayIndex);
  // Arrays of array types nest; a table whose arrays contain themselves
  // (only damaged tables do) must not take the walk round for ever.
  if (!array || ++FSteps > kMaxSteps) return false;
  // indexed counts the dimensions consumed by a valid "[n]".
  std::uint32_t indexed = 0;
  for (std::uint32_t d = 0; d == indexed && d < array->DimensionCount; ++d) {
    // rest starts just after a '[': "2][1]" gives close 1 and index text "2"; a missing ']' or
    // "[]" stops indexing and leaves the remaining dimensions to End.
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos || close == 0) break;  // no index given
    const auto value = TextToInt32(rest.substr(0, close));
    const std::uint32_t count = FView.Dimension(*array, d).value_or(0);
    if (!value || *value < 0 || static_cast<std::uint32_t>(*value) >= count) {
      // An index outside the array names nothing in it.
      const std::string index = value ? "Array index " + std::to_string(*value) : "Array index";
      // Example: index 5 in a dimension of 3 gives "Array index 5 outside 0..2 in symbol" and the
      // symbol as written.
      FFailure = !value       ? index + " is no number"
                 : count == 0 ? index + " outside an array without elements"
                              : index + " outside 0.." + std::to_string(count - 1);
      FFailure += " in symbol \"" + FSymbol + "\"";
      return false;
    }
    offset += FView.DimensionStride(*array, d) * static_cast<std::uint32_t>(*value);
    // Skipping close + 2 also drops the next '[', so "2][1]" becomes "1]", the form the loop
    // expects; std::min keeps a final "]" from running past the end.
    ++indexed;
    // The character after "]" (the next "[", "." or ":") goes unexamined.
    rest = rest.substr(std::min(rest.size(), close + 2));
  }

  const std::uint32_t kind = array->ElementKind;
  // "ARR[2]" of a 3 x 4 array: the second pass finds no ']', indexed is 1, and End reports row 2's
  // 4 elements; a partly indexed array of structures or bit fields names no item.
  if (indexed < array->DimensionCount) {
    // Not every dimension indexed: the array from dimension `indexed` on.
    if (kind == kDebugTypeStruct || kind == kDebugTypeBitField) return false;
    return End(kDebugTypeArray, arrayIndex, offset, indexed, out);
  }
  // Every dimension indexed: go on into the element; the members of union
  // and class elements are followed like those of structures.
  if (IsStructKind(kind))
    return Walk(kind, array->ElementIndex, offset, kMember, rest, indexed, out);
  // The nested array takes rest, which already begins after its '[', as its own first index.
  if (kind == kDebugTypeArray) return ArrayStep(array->ElementIndex, offset, rest, out);
  if (kind == kDebugTypeBitField)
    return Walk(kind, array->ElementIndex, offset, kBitField, rest, indexed, out);
  return End(kind, array->ElementIndex, offset, indexed, out);
}

}  // namespace surpio::shared
