// Resolution of a data item's symbol through its project's debug information.

#include <algorithm>

#include "runtime/model/data_item.h"

namespace surpio::runtime {

// Returns true when the symbol's existence, compile unit, address, aliases or (for an item not
// retyped) type or count differ after resolving, or when an empty symbol clears the retyped flag.
// The type, format and limits are brought back into agreement on every path.
bool TDataItem::ResolveSymbol() {
  bool changed = false;

  // A bit field keeps its bit layout, clamped so position plus width never exceeds 64: position 60
  // with width 10 becomes width 4. Every other type drops the bit fields of the address.
  if (FDataType == shared::idtBitField) {
    const int position = std::clamp<int>(shared::BitPosOf(FAddress), 0, 63);
    const int width = std::clamp<int>(shared::BitWidthOf(FAddress), 1, 64 - position);
    FAddress = shared::MakeAddress(shared::AddressOf(FAddress), static_cast<std::uint8_t>(position),
                                   static_cast<std::uint8_t>(width));
  } else {
    FAddress = shared::MakeAddress(shared::AddressOf(FAddress), 0, 0);
  }

  // With no symbol there is nothing to resolve, so only the flags are reset.
  if (FSymbol.empty()) {
    FSymbolExists = false;
    if (FRetyped) changed = true;
    FRetyped = false;
  } else if (TItemProject* project = GetProject()) {
    TSymbolResolver* debugInfo = project->GetDebugInfo();
    // Without a project or loaded debug tables, the symbol fields and the address stay as they
    // are.
    if (debugInfo != nullptr && debugInfo->HasTables()) {
      TValueAliases fresh;
      TSymbolResolution result;
      // The item's current values go in as the resolver's starting point, and the resolver's
      // answers are read back from the same fields.
      result.Address = FAddress;
      result.DataType = FSymbolDataType;
      result.StorageType = FBaseType;
      result.CompileUnit = FCompileUnit;
      result.PointerSize = FPointerSize;
      result.ElementCount = static_cast<std::uint32_t>(std::max(FSymbolArrayCount, 0));
      const bool ok = debugInfo->ResolveSymbol(GetFullSymbol(), result, &fresh);
      FSymbolDataType = shared::ClampDataType(result.DataType);
      FPointerSize = result.PointerSize;
      FSymbolArrayCount =
          static_cast<std::int32_t>(std::min<std::uint32_t>(result.ElementCount, kMaxCount));

      // A retyped item keeps its own view of the data, so its aliases are not compared and only
      // the byte part of its address counts as a move.
      const bool aliasesChanged = !FRetyped && !FAliases.IsEqual(fresh);
      const bool addressChanged =
          FRetyped ? shared::AddressOf(result.Address) != shared::AddressOf(FAddress)
                   : !shared::SameAddress(FAddress, result.Address);
      if (ok != FSymbolExists) changed = true;
      if (ok && ((!FRetyped && (FDataType != FSymbolDataType || FCount != FSymbolArrayCount)) ||
                 FCompileUnit != result.CompileUnit || addressChanged || aliasesChanged)) {
        changed = true;
      }
      FSymbolExists = ok;
      if (ok) {
        FCompileUnit = result.CompileUnit;
        if (aliasesChanged) FAliases.Assign(fresh);
        // Once the user's type, address and count match the symbol again, the retyped flag is
        // dropped, so the item follows the symbol from then on.
        if (FDataType == FSymbolDataType && shared::SameAddress(FAddress, result.Address) &&
            FSymbolArrayCount == FCount) {
          FRetyped = false;
        }
        // A retyped item takes only the symbol's byte address and keeps its own bit position,
        // width, type and count.
        if (FRetyped) {
          FAddress = shared::MakeAddress(shared::AddressOf(result.Address),
                                         shared::BitPosOf(FAddress), shared::BitWidthOf(FAddress));
        } else {
          FAddress = result.Address;
          FDataType = FSymbolDataType;
          FCount = FSymbolArrayCount;
        }
      }
    }
  }
  // The bit layout, the type, the count and the aliases may all have moved.
  FitSampleSizes();

  // A format that the new type does not offer falls back to that type's first format.
  if (FFormat < shared::FirstFormat(FDataType) || FFormat > shared::LastFormat(FDataType)) {
    FFormat = shared::FirstFormat(FDataType);
  }

  const bool isSigned = GetIsSigned();
  const TItemNumber typeMin = GetTypeMinimum();
  const TItemNumber typeMax = GetTypeMaximum();
  FMinimum.Clamp(typeMin, typeMax, isSigned);
  FMaximum.Clamp(typeMin, typeMax, isSigned);
  // After clamping both limits into the type's range, the maximum is raised to the minimum so the
  // range is never inverted.
  if (FMinimum.Greater(FMaximum, isSigned)) FMaximum = FMinimum;
  return changed;
}

}  // namespace surpio::runtime
