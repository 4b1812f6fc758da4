#pragma once
// Walks a full symbol ("unit@variable.member[2][1]:1") through debug-
// information tables to the item's address, bit field, data type, element
// count, pointer size and enumeration aliases.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/kernel/debug_info_view.h"
#include "runtime/model/item_owner.h"

namespace surpio::runtime {

class TValueAliases;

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
  // result (and, for an enumeration, replaces the aliases when given). On
  // failure leaves result as it was, except ElementCount, which becomes 1
  // once the symbol is not empty and tables are held; Failure() then tells
  // why when an array index was at fault (empty otherwise).
  bool Resolve(std::string_view fullSymbol, TSymbolResolution& result, TValueAliases* aliases);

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

}  // namespace surpio::runtime
