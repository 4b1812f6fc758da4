#pragma once
// One field of a table row as the data access layer sees it: an integer, a
// large integer, a UTF-16 text or an 8-bit (UTF-8) text column.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace surpio::runtime {

enum class TDataFieldKind : std::uint8_t { Integer, LargeInt, WideString, String };

class TDataField {
 public:
  TDataField(std::string name, TDataFieldKind kind) : FName(std::move(name)), FKind(kind) {}

  [[nodiscard]] const std::string& Name() const noexcept { return FName; }
  [[nodiscard]] TDataFieldKind Kind() const noexcept { return FKind; }

  // Booleans live in integer columns: the lowest byte decides, written as 0 or 1.
  [[nodiscard]] bool AsBoolean() const noexcept { return (FNumber & 0xFF) != 0; }
  void SetAsBoolean(bool value) noexcept { FNumber = value ? 1 : 0; }

  [[nodiscard]] std::int32_t AsInteger() const noexcept {
    return static_cast<std::int32_t>(FNumber);
  }
  void SetAsInteger(std::int32_t value) noexcept { FNumber = value; }

  [[nodiscard]] std::int64_t AsLargeInt() const noexcept { return FNumber; }
  void SetAsLargeInt(std::int64_t value) noexcept { FNumber = value; }

  // Text of a UTF-16 column converted to UTF-8, or an 8-bit column unchanged.
  [[nodiscard]] std::string AsString() const;
  // Stored as UTF-16 in a UTF-16 column, else unchanged.
  void SetAsString(std::string_view value);

  [[nodiscard]] const std::u16string& AsWideString() const noexcept { return FWideText; }

 private:
  std::string FName;
  TDataFieldKind FKind;
  std::int64_t FNumber = 0;
  std::string FText;
  std::u16string FWideText;
};

}  // namespace surpio::runtime
