#pragma once
// Walks a full symbol ("unit@variable.member[2][1]:1") through debug-
// information tables to the item's address, bit field, data type, element
// count, pointer size and enumeration.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shared/base/address_value.h"
#include "shared/base/item_names.h"
#include "shared/debug_info/debug_info_view.h"

namespace surpio::shared {

// What a symbol resolved to. The caller fills it before the call; whatever a
// resolution does not set keeps the caller's value.
struct TSymbolResolution {
  // Address, bit position and bit width (position and width 0 but for a bit field).
  TAddressValue Address = 0;
  TItemDataType DataType = idtI16;
  // Bit fields: the data type of the field's storage.
  TItemDataType StorageType = idtU8;
  // The unit's name as the tables store it.
  std::string CompileUnit;
  // Set when the walk ends on a pointer.
  std::uint32_t PointerSize = 0;
  // Set to 1 when a resolution starts; for an array that is not fully
  // indexed, the product of the remaining dimensions' counts.
  std::uint32_t ElementCount = 1;
  // Set when the walk ends on an enumeration: its index in the tables.
  std::optional<std::uint32_t> EnumIndex;
};


// "unit@path"; the path alone when the unit is empty.
[[nodiscard]] std::string ComposeSymbolText(std::string_view compileUnit, std::string_view path);
// Splits at the first "@"; without one the unit is empty and the path is the text.
void SplitSymbolText(std::string_view text, std::string& compileUnit, std::string& path);

class TSymbolPathResolver {
 public:
  // view must outlive the resolver.
  explicit TSymbolPathResolver(const TDebugInfoView& view) noexcept : FView(view) {}

  // Resolves fullSymbol. Unit, variable and member names compare without
  // regard to ASCII letter case; a symbol without a unit searches every
  // unit, and the first variable whose walk succeeds wins. On success fills
  // result (for an enumeration also EnumIndex). On
  // failure leaves result as it was, except ElementCount, which becomes 1
  // once the symbol is not empty and tables are held; Failure() then tells
  // why when an array index was at fault (empty otherwise).
  bool Resolve(std::string_view fullSymbol, TSymbolResolution& result);

  // Why the last Resolve failed, when it was for a reason worth telling.
  [[nodiscard]] const std::string& Failure() const noexcept { return FFailure; }

 private:
  struct TWalk;

  bool Walk(std::uint32_t kind, std::uint32_t index, std::uint32_t offset, char separator,
            std::string_view rest, std::uint32_t level, TWalk& out);
  bool MemberStep(std::uint32_t structIndex, std::uint32_t offset, std::string_view rest,
                  TWalk& out);
  bool ArrayStep(std::uint32_t arrayIndex, std::uint32_t offset, std::string_view rest, TWalk& out);
  bool End(std::uint32_t kind, std::uint32_t index, std::uint32_t offset, std::uint32_t level,
           TWalk& out);

  // Member and array steps of one walk. Real paths take a handful; damaged
  // tables (a structure that holds itself) and a long path must not take the
  // walk deeper than this.
  static constexpr int kMaxSteps = 256;

  const TDebugInfoView& FView;
  int FSteps = 0;
  std::string FFailure;
  std::string FSymbol;
};

}  // namespace surpio::shared
