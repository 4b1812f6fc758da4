#pragma once
// Pascal-style text formatting with typed arguments.
//
// Message texts come from language files and localization XML, so a format
// text is never trusted: it is interpreted here, never handed to printf.
// Placeholders: "%" [index ":"] ["-"] [width] ["." precision] type, where
// index, width and precision may be "*" (taken from the next argument) and
// type is one of d u x s f e g n (either letter case); "%%" is a percent sign.
//
//   d  integer in decimal; precision = minimum digits, zero-padded after a sign
//   u  integer as unsigned decimal (a negative 32-bit value wraps to 32 bits)
//   x  integer in upper-case hexadecimal; precision = minimum digits
//   s  text; precision = maximum characters
//   f  float, fixed point; precision = decimals (default 2)
//   n  like f, with "," between thousands
//   e  float, scientific "d.ddE+ddd"; precision = significant digits (default 15)
//   g  float, shortest of fixed and scientific; precision = significant digits (default 15)
//
// Width right-aligns the field with leading blanks ("-" left-aligns it with
// trailing ones); widths and precisions of texts count UTF-8 code points. Floats round halves away from zero and
// use "." as the decimal point.
//
// Formatting never fails and never reads past its arguments; a fault shows in
// the result instead:
//   missing argument       "%!d(missing)"
//   argument of wrong type "%!d(text=abc)"
//   malformed placeholder  "%!<placeholder>(bad format)" (also for widths or
//                          precisions above kMaxFormatWidth)
// Arguments left over are ignored.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace surpio::shared {

// Largest width or precision a placeholder may ask for.
inline constexpr int kMaxFormatWidth = 1024;

namespace detail {
template <typename T>
concept FormatInteger =
    std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
    !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> &&
    !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;
}  // namespace detail

// One argument of PascalFormat. A text argument views the caller's string, so
// build arguments inside the call expression (PascalFormat does) and do not
// keep them beyond it.
class TFormatArg {
 public:
  enum class TKind : std::uint8_t { Signed32, Signed64, Unsigned, Float, Text };

  template <detail::FormatInteger T>
  TFormatArg(T value) noexcept {  // NOLINT: implicit on purpose
    if constexpr (std::signed_integral<T>) {
      FKind = sizeof(T) <= 4 ? TKind::Signed32 : TKind::Signed64;
      FSigned = static_cast<std::int64_t>(value);
    } else {
      FKind = TKind::Unsigned;
      FUnsigned = static_cast<std::uint64_t>(value);
    }
  }
  template <std::floating_point T>
  TFormatArg(T value) noexcept  // NOLINT
      : FKind(TKind::Float), FFloat(static_cast<double>(value)) {}
  TFormatArg(char value) noexcept : FKind(TKind::Text), FChar(value), FIsChar(true) {}  // NOLINT
  TFormatArg(std::string_view value) noexcept : FKind(TKind::Text), FText(value) {}  // NOLINT
  TFormatArg(const std::string& value) noexcept : FKind(TKind::Text), FText(value) {}  // NOLINT
  // A null pointer reads as the empty text.
  TFormatArg(const char* value) noexcept  // NOLINT
      : FKind(TKind::Text), FText(value != nullptr ? std::string_view(value) : std::string_view()) {}
  // Booleans have no placeholder; say "0"/"1" or a word explicitly.
  TFormatArg(bool) = delete;

  [[nodiscard]] TKind Kind() const noexcept { return FKind; }
  [[nodiscard]] bool IsInteger() const noexcept {
    return FKind == TKind::Signed32 || FKind == TKind::Signed64 || FKind == TKind::Unsigned;
  }
  // Valid for Signed32 and Signed64.
  [[nodiscard]] std::int64_t AsSigned() const noexcept { return FSigned; }
  // Valid for Unsigned.
  [[nodiscard]] std::uint64_t AsUnsigned() const noexcept { return FUnsigned; }
  // Valid for Float.
  [[nodiscard]] double AsFloat() const noexcept { return FFloat; }
  // Valid for Text; views this argument or the caller's string.
  [[nodiscard]] std::string_view AsText() const noexcept {
    return FIsChar ? std::string_view(&FChar, 1) : FText;
  }

 private:
  TKind FKind = TKind::Signed32;
  std::int64_t FSigned = 0;
  std::uint64_t FUnsigned = 0;
  double FFloat = 0.0;
  std::string_view FText;
  char FChar = '\0';
  bool FIsChar = false;
};

// Formats `format` with `args` (see the top of this file). Never throws
// except std::bad_alloc.
[[nodiscard]] std::string PascalFormatArgs(std::string_view format, std::span<const TFormatArg> args);

// PascalFormat("Target %s at %.8x", name, address)
template <typename... TArgs>
[[nodiscard]] std::string PascalFormat(std::string_view format, const TArgs&... args) {
  const std::array<TFormatArg, sizeof...(TArgs)> list{TFormatArg(args)...};
  return PascalFormatArgs(format, std::span<const TFormatArg>(list.data(), list.size()));
}

}  // namespace surpio::shared
