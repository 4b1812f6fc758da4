#include "runtime/model/item_number.h"

#include <cmath>

namespace surpio::runtime {

namespace {

// 2^63: the first Double above the Int64 range.
constexpr double kTwoPow63 = 9223372036854775808.0;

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

void TItemNumber::SetIsInt(bool isInt) noexcept {
  if (IsInt == isInt) return;
  if (isInt) {
    SetInt(AsInt());
  } else {
    SetFloat(AsFloat());
  }
}

bool TItemNumber::Equal(const TItemNumber& other) const noexcept {
  if (IsInt) return AsInt() == other.AsInt();
  return AsFloat() == other.AsFloat();
}

bool TItemNumber::Less(const TItemNumber& other, bool isSigned) const noexcept {
  if (IsInt) {
    if (isSigned) return AsInt() < other.AsInt();
    return static_cast<std::uint64_t>(AsInt()) < static_cast<std::uint64_t>(other.AsInt());
  }
  return AsFloat() < other.AsFloat();
}

bool TItemNumber::Greater(const TItemNumber& other, bool isSigned) const noexcept {
  if (IsInt) {
    if (isSigned) return AsInt() > other.AsInt();
    return static_cast<std::uint64_t>(AsInt()) > static_cast<std::uint64_t>(other.AsInt());
  }
  return AsFloat() > other.AsFloat();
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
