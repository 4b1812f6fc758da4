/*
 * Converts text between UTF-8 callers and the field's stored text: a WideString field keeps
 * UTF-16, and every other kind keeps 8-bit text unchanged.
 */
#include "runtime/kernel/data_field.h"

#include "shared/plugin/utf16.h"

namespace surpio::runtime {

std::string TDataField::AsString() const {
  return FKind == TDataFieldKind::WideString ? shared::Utf16ToUtf8(FWideText) : FText;
}

void TDataField::SetAsString(std::string_view value) {
  if (FKind == TDataFieldKind::WideString) {
    FWideText = shared::Utf8ToUtf16(value);
  } else {
    FText.assign(value);
  }
}

}  // namespace surpio::runtime
