// How a data item's values travel: received bytes come from its list's read
// collection in the project's periodic step; values to write go into a
// parameter's own bytes or out as a write command through the project.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/api/message_table.h"
#include "runtime/model/data_item.h"

namespace surpio::runtime {

namespace {

// Rights the project tests (bits of the user privileges).
constexpr std::uint32_t kReadRight = 0x8000;    // upCommReadDataItems
constexpr std::uint32_t kWriteRight = 0x10000;  // upCommWriteDataItems

}  // namespace

// ---- Reading --------------------------------------------------------------------

void TDataItem::TriggerRead(bool flag) {
  FReadRequested = FReadRequested || !flag || FUsage == shared::iuParam;
}

void TDataItem::AddToReadCollection() {
  if (!NotUpdating() || FOwningList == nullptr || !GetCanRead()) return;
  TItemReadCollections* collections = GetProject()->GetReadCollections();
  if (collections == nullptr) return;
  const int index = collections->IndexOfReadCollection(FOwningList->GetReadCollectionId());
  if (index < 0) return;
  // Whole elements: a bit field's position and width do not narrow the area.
  collections->AddReadCollectionArea(
      index, shared::MakeAddress(GetAddressValue() + static_cast<std::uint32_t>(FAddressOffset), 0, 0),
      GetTotalSize(), GetElementSize(), GetBigEndian());
}

void TDataItem::UpdateFromCollection(int index) {
  if (!NotUpdating() || !GetCanRead()) return;
  TItemProject* project = GetProject();
  TItemReadCollections* collections = project->GetReadCollections();
  if (collections == nullptr || !project->HasRight(kReadRight)) return;
  const shared::TAddressValue address =
      shared::MakeAddress(GetAddressValue() + static_cast<std::uint32_t>(FAddressOffset), 0, 0);

  if (FUsage == shared::iuValue || FReadRequested) {
    if (!collections->GetReadCollectionValues(index, address, GetTotalSize(), GetElementSize(),
                                              GetBigEndian(), FSamples, FSampleTimes,
                                              FValueModified)) {
      return;
    }
    FDataReceived = true;
    FSampleCount = static_cast<std::int32_t>(FSamples.size());
    if (FValueModified) {
      const bool minMaxChanged = FUsage == shared::iuValue && WidenMinMax();
      DoValueChange(true, minMaxChanged);
    } else if (FReadRequested) {
      DoValueChange(true, false);
    }
    FReadRequested = false;
    return;
  }
  // A parameter nobody asked to read keeps the values the user may have
  // edited; the device's bytes only show that they arrived.
  if (collections->GetReadCollectionValues(index, address, GetTotalSize(), GetElementSize(),
                                           GetBigEndian(), FSpareSamples, FSpareSampleTimes,
                                           FValueModified)) {
    FDataReceived = true;
  }
}

void TDataItem::ForceUpdate() { DoValueChange(true, false); }

// ---- Writing --------------------------------------------------------------------

void TDataItem::ReportError(const std::string& text) const {
  if (FOwningList != nullptr) FOwningList->ReportItemMessage(1, text);
}

void TDataItem::WriteElement(int i, const TItemNumber& number) {
  if (FSamples.empty() || i < 0 || i >= FCount) return;
  if (!GetCanWrite()) {
    ReportError(res::Format(res::serrdataitemwriteunknown, GetFullSymbol(), FTitle));
    return;
  }
  const TItemNumber old = GetNumber(i);
  if (FUsage == shared::iuParam) {
    // Parameters reach the device with the list's parameter write.
    if (SetRawNumber(FSamples[0], i, number)) {
      CheckMinMax(FSamples[0], i);
      DoValueChange(!old.Equal(GetNumber(i)), false);
    }
    return;
  }
  TItemProject* project = GetProject();
  if (!GetConnected() || !project->HasRight(kWriteRight)) {
    ReportError(res::Format(res::serrdataitemwrite, GetFullSymbol(), FTitle));
    return;
  }
  // The write takes whole address units: the units that hold the element,
  // with the mask only on the element's own bits.
  const auto unit = static_cast<std::size_t>(std::max(GetBytesPerAddress(), 1));
  const auto elementSize = static_cast<std::size_t>(GetElementSize());
  const std::size_t first = static_cast<std::size_t>(i) * elementSize;
  const std::size_t firstUnit = first / unit;
  const std::size_t lastUnit = (first + elementSize - 1) / unit;
  const std::size_t offset = first - firstUnit * unit;
  std::vector<std::uint8_t> data((lastUnit - firstUnit + 1) * unit, 0);
  std::vector<std::uint8_t> mask(data.size(), 0);
  const std::vector<std::uint8_t>& sample = FSamples[0];
  for (std::size_t k = 0; k < data.size(); ++k) {
    const std::size_t at = firstUnit * unit + k;
    if (at < sample.size()) data[k] = sample[at];
  }
  std::vector<std::uint8_t> element(sample.begin() + static_cast<std::ptrdiff_t>(first),
                                    sample.begin() + static_cast<std::ptrdiff_t>(first + elementSize));
  std::vector<std::uint8_t> elementMask(elementSize, 0);
  if (!SetRawNumber(element, 0, number) || !SetRawMask(elementMask, 0)) return;
  std::copy(element.begin(), element.end(), data.begin() + static_cast<std::ptrdiff_t>(offset));
  std::copy(elementMask.begin(), elementMask.end(), mask.begin() + static_cast<std::ptrdiff_t>(offset));
  // The item's own bytes stay: it holds the new value after its next read.
  project->CmdWrite(GetAddressValue() + static_cast<std::uint32_t>(FAddressOffset) +
                        static_cast<std::uint32_t>(firstUnit),
                    data, mask, FWriteDelayMS);
}

void TDataItem::SetValuesToWriteAsText(int i, std::string_view text) {
  if (i < 0 || i >= FCount) return;  // no element: its text is not even read
  WriteElement(i, TextToRaw(text));
}

void TDataItem::WriteValue(std::string_view text) {
  if (FSamples.empty() || FFormat != shared::ifAscii ||
      (FDataType != shared::idtI8 && FDataType != shared::idtU8)) {
    return;
  }
  if (!GetCanWrite()) {
    ReportError(res::Format(res::serrdataitemwriteunknown, GetFullSymbol(), FTitle));
    return;
  }
  const bool parameter = FUsage == shared::iuParam;
  std::vector<std::uint8_t> data = FSamples[0];
  bool changed = false;
  for (int i = 0; i < FCount; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const char c = at < text.size() ? text[at] : '\0';
    const TItemNumber n = TextToRaw(std::string_view(&c, 1));
    const std::int64_t old = GetValuesAsInt(i);
    if (n.AsInt() == old) continue;
    if (parameter) {
      SetRawNumber(FSamples[0], i, n);
      CheckMinMax(FSamples[0], i);
      changed = changed || GetValuesAsInt(i) != old;
    } else {
      SetRawNumber(data, i, n);
      changed = true;
    }
  }
  if (!changed) return;
  if (parameter) {
    DoValueChange(true, false);
    return;
  }
  TItemProject* project = GetProject();
  if (!GetConnected() || !project->HasRight(kWriteRight)) {
    ReportError(res::Format(res::serrdataitemwrite, GetFullSymbol(), FTitle));
    return;
  }
  project->CmdWrite(GetAddressValue() + static_cast<std::uint32_t>(FAddressOffset), data, {}, 0);
}

}  // namespace surpio::runtime
