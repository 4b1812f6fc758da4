#pragma once
// The number of a data item: an Int64 or a Double, with a flag that tells
// which. Element values and the bounds Minimum and Maximum are held in it.

#include <cstdint>
#include <optional>

namespace surpio::runtime {

struct TItemNumber {
  std::int64_t Int = 0;
  double Float = 0.0;
  bool IsInt = true;

  // Zero of the requested kind: integer 0 or 0.0.
  [[nodiscard]] static TItemNumber Init(bool isInt) noexcept;
  [[nodiscard]] static TItemNumber OfInt(std::int64_t value) noexcept;
  [[nodiscard]] static TItemNumber OfFloat(double value) noexcept;

  void SetInt(std::int64_t value) noexcept;
  void SetFloat(double value) noexcept;

  // Int converted to Double, or Float.
  [[nodiscard]] double AsFloat() const noexcept;
  // Int, or Float rounded to the nearest integer with ties to the even
  // neighbour; 0 for a Float outside the Int64 range or not a number.
  [[nodiscard]] std::int64_t AsInt() const noexcept;
  // True when the number is an integer, or a Float that AsInt can represent.
  [[nodiscard]] bool FitsInt() const noexcept;
  // The 64 bits a bit field takes its low bits from: Int, or Float rounded
  // like AsInt; an unsigned element also takes 2^63 up to 2^64 - 1. nullopt
  // for a NaN or a Float beyond that.
  [[nodiscard]] std::optional<std::uint64_t> IntegerBits(bool isSigned) const noexcept;
  // The bits an integer element of width bits (1 to 64), signed or not,
  // stores: Int, or Float rounded like AsInt, clamped into the element's
  // range, so that a number beyond it is stored as the nearest bound and
  // never as its low bits. An unsigned 64-bit element takes Int as its 64
  // bits, which is how its values from 2^63 on are held. nullopt for a NaN.
  [[nodiscard]] std::optional<std::uint64_t> ElementBits(int width, bool isSigned) const noexcept;

  // Converts to the other kind (AsInt or AsFloat); nothing when already of it.
  void SetIsInt(bool isInt) noexcept;

  // The kind of this record decides: an integer record compares with the
  // other rounded to an integer, a float record as floats; a NaN equals
  // nothing and is neither less nor greater. Less and Greater read integer
  // bits as signed or unsigned 64-bit numbers, and a float beyond the 64-bit
  // range lies beyond every integer. Equal takes a float that no Int64 holds
  // as equal to no integer record.
  [[nodiscard]] bool Equal(const TItemNumber& other) const noexcept;
  [[nodiscard]] bool Less(const TItemNumber& other, bool isSigned) const noexcept;
  [[nodiscard]] bool Greater(const TItemNumber& other, bool isSigned) const noexcept;

  // Below min: becomes a copy of min (kind included); else above max: a copy
  // of max. True when it changed. Min is tested first.
  bool Clamp(const TItemNumber& min, const TItemNumber& max, bool isSigned) noexcept;
};

}  // namespace surpio::runtime
