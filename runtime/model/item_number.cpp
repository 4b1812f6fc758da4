#include "runtime/model/item_number.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace surpio::runtime {

namespace {

// 2^63: the first Double above the Int64 range.
constexpr double kTwoPow63 = 9223372036854775808.0;
// 2^64: the first Double above the UInt64 range.
constexpr double kTwoPow64 = 18446744073709551616.0;

// Rounds to the nearest integer, ties to even, without the floating-point
// environment's rounding mode.
double RoundHalfEven(double x) noexcept {
  const double r = std::round(x);  // ties away from zero
  if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
  return r;
}

}  // namespace

TItemNumber TItemNumber::Init(bool isInt) noexcept {
  TItemNumber n;
  n.IsInt = isInt;
  return n;
}

TItemNumber TItemNumber::OfInt(std::int64_t value) noexcept {
  TItemNumber n;
  n.SetInt(value);
  return n;
}

TItemNumber TItemNumber::OfFloat(double value) noexcept {
  TItemNumber n;
  n.SetFloat(value);
  return n;
}

void TItemNumber::SetInt(std::int64_t value) noexcept {
  Int = value;
  IsInt = true;
}

void TItemNumber::SetFloat(double value) noexcept {
  Float = value;
  IsInt = false;
}

double TItemNumber::AsFloat() const noexcept { return IsInt ? static_cast<double>(Int) : Float; }

bool TItemNumber::FitsInt() const noexcept {
  if (IsInt) return true;
  if (std::isnan(Float)) return false;
  const double r = RoundHalfEven(Float);
  return r >= -kTwoPow63 && r < kTwoPow63;
}

std::int64_t TItemNumber::AsInt() const noexcept {
  if (IsInt) return Int;
  if (!FitsInt()) return 0;
  return static_cast<std::int64_t>(RoundHalfEven(Float));
}

std::optional<std::uint64_t> TItemNumber::IntegerBits(bool isSigned) const noexcept {
  if (FitsInt()) return static_cast<std::uint64_t>(AsInt());
  if (isSigned || std::isnan(Float)) return std::nullopt;
  const double r = RoundHalfEven(Float);
  if (r < kTwoPow63 || r >= kTwoPow64) return std::nullopt;
  return static_cast<std::uint64_t>(r);
}

std::optional<std::uint64_t> TItemNumber::ElementBits(int width, bool isSigned) const noexcept {
  width = std::clamp(width, 1, 64);
  if (isSigned) {
    const std::int64_t max = width == 64 ? std::numeric_limits<std::int64_t>::max()
                                         : (std::int64_t{1} << (width - 1)) - 1;
    const std::int64_t min = -max - 1;
    if (IsInt) return static_cast<std::uint64_t>(std::clamp(Int, min, max));
    if (std::isnan(Float)) return std::nullopt;
    const double r = RoundHalfEven(Float);
    const double limit = std::ldexp(1.0, width - 1);  // max + 1, exact
    if (r < -limit) return static_cast<std::uint64_t>(min);
    if (r >= limit) return static_cast<std::uint64_t>(max);
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(r));
  }
  const std::uint64_t max =
      width == 64 ? std::numeric_limits<std::uint64_t>::max() : (std::uint64_t{1} << width) - 1;
  if (IsInt) {
    if (width == 64) return static_cast<std::uint64_t>(Int);
    return Int < 0 ? 0 : std::min(static_cast<std::uint64_t>(Int), max);
  }
  if (std::isnan(Float)) return std::nullopt;
  const double r = RoundHalfEven(Float);
  if (r < 0.0) return 0;
  if (r >= std::ldexp(1.0, width)) return max;  // max + 1, exact
  return static_cast<std::uint64_t>(r);
}

void TItemNumber::SetIsInt(bool isInt) noexcept {
  if (IsInt == isInt) return;
  if (isInt) {
    SetInt(AsInt());
  } else {
    SetFloat(AsFloat());
  }
}

namespace {

// -1, 0 or 1 for a below, equal to or above b; nullopt when either is NaN.
template <class T>
std::optional<int> Order(T a, T b) noexcept {
  if (a < b) return -1;
  if (b < a) return 1;
  if (a == b) return 0;
  return std::nullopt;
}

// How `self` stands to `other`. The kind of self decides: an integer record
// compares with the other rounded to an integer, a float record as floats.
// Both take the integer records' bits as signed or unsigned 64-bit numbers.
// A float beyond the 64-bit range orders beyond every integer rather than
// as 0, so an unsigned 64-bit bound keeps its meaning.
std::optional<int> Compare(const TItemNumber& self, const TItemNumber& other,
                           bool isSigned) noexcept {
  if (!self.IsInt) {
    const double b = !other.IsInt ? other.Float
                     : isSigned   ? static_cast<double>(other.Int)
                                  : static_cast<double>(static_cast<std::uint64_t>(other.Int));
    return Order(self.Float, b);
  }
  if (other.IsInt) {
    if (isSigned) return Order(self.Int, other.Int);
    return Order(static_cast<std::uint64_t>(self.Int), static_cast<std::uint64_t>(other.Int));
  }
  if (std::isnan(other.Float)) return std::nullopt;
  const double b = RoundHalfEven(other.Float);
  if (isSigned) {
    if (b < -kTwoPow63) return 1;
    if (b >= kTwoPow63) return -1;
    return Order(self.Int, static_cast<std::int64_t>(b));
  }
  if (b < 0.0) return 1;
  if (b >= kTwoPow64) return -1;
  return Order(static_cast<std::uint64_t>(self.Int), static_cast<std::uint64_t>(b));
}

}  // namespace

bool TItemNumber::Equal(const TItemNumber& other) const noexcept {
  if (IsInt) return other.FitsInt() && Int == other.AsInt();
  return AsFloat() == other.AsFloat();
}

bool TItemNumber::Less(const TItemNumber& other, bool isSigned) const noexcept {
  return Compare(*this, other, isSigned) == -1;
}

bool TItemNumber::Greater(const TItemNumber& other, bool isSigned) const noexcept {
  return Compare(*this, other, isSigned) == 1;
}

bool TItemNumber::Clamp(const TItemNumber& min, const TItemNumber& max, bool isSigned) noexcept {
  if (Less(min, isSigned)) {
    *this = min;
    return true;
  }
  if (Greater(max, isSigned)) {
    *this = max;
    return true;
  }
  return false;
}

}  // namespace surpio::runtime
