/*
 * Checks TItemNumber, a value held either as a 64-bit integer or as a double, with IsInt telling
 * which. The tests cover rounding to an integer (half to even, and 0 outside int64) and switching
 * kinds. Comparisons are decided by the left operand's kind, with a flag choosing signed or
 * unsigned integer order. Numbers are mapped to the raw bits of an element of a given width,
 * clamped into its range, and the tests also cover NaN handling and Clamp.
 */
#include "runtime/model/item_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace surpio::runtime {
namespace {

struct RoundCase {
  double Float;
  std::int64_t Int;
  bool Fits;
};

class ItemNumberAsInt : public ::testing::TestWithParam<RoundCase> {};

TEST_P(ItemNumberAsInt, RoundsHalfToEvenAndGivesZeroOutsideInt64) {
  const auto& c = GetParam();
  // 2.5 gives 2 and 3.5 gives 4, so ties go to the even side. 2^63 does not fit and gives 0, while
  // -2^63 is exactly int64's minimum and fits.
  const TItemNumber n = TItemNumber::OfFloat(c.Float);
  EXPECT_EQ(n.AsInt(), c.Int);
  EXPECT_EQ(n.FitsInt(), c.Fits);
}

INSTANTIATE_TEST_SUITE_P(Table, ItemNumberAsInt,
                         ::testing::Values(RoundCase{2.5, 2, true}, RoundCase{3.5, 4, true},
                                           RoundCase{-2.5, -2, true}, RoundCase{-3.5, -4, true},
                                           RoundCase{2.4999, 2, true}, RoundCase{0.5, 0, true},
                                           RoundCase{1e30, 0, false}, RoundCase{-1e30, 0, false},
                                           RoundCase{std::nan(""), 0, false},
                                           RoundCase{9223372036854775808.0, 0, false},
                                           RoundCase{-9223372036854775808.0,
                                                     std::numeric_limits<std::int64_t>::min(),
                                                     true},
                                           RoundCase{9.2e18, 9200000000000000000, true}));

TEST(ItemNumber, InitAndKindConversion) {
  EXPECT_TRUE(TItemNumber::Init(true).IsInt);
  EXPECT_FALSE(TItemNumber::Init(false).IsInt);
  EXPECT_EQ(TItemNumber::Init(false).AsFloat(), 0.0);

  TItemNumber n = TItemNumber::OfFloat(6.5);
  // Switching to integer rounds 6.5 to even, giving 6. Switching back gives 6.0, not the old 6.5.
  n.SetIsInt(true);
  EXPECT_TRUE(n.IsInt);
  EXPECT_EQ(n.Int, 6);
  n.SetIsInt(false);
  EXPECT_EQ(n.Float, 6.0);
}

TEST(ItemNumber, TheLeftKindDecidesTheComparison) {
  const TItemNumber two = TItemNumber::OfInt(2);
  const TItemNumber twoAndABit = TItemNumber::OfFloat(2.4);
  // With an integer on the left, the right float is rounded first, so 2 equals 2.4, and 2 is less
  // than 2.6 because 2.6 rounds to 3.
  EXPECT_TRUE(two.Equal(twoAndABit));   // the float is rounded
  EXPECT_FALSE(twoAndABit.Equal(two));  // compared as floats
  EXPECT_FALSE(two.Less(twoAndABit, true));
  EXPECT_TRUE(two.Less(TItemNumber::OfFloat(2.6), true));  // 2.6 rounds to 3
}

TEST(ItemNumber, UnsignedComparisonSeesAllBits) {
  const TItemNumber allBits = TItemNumber::OfInt(-1);
  const TItemNumber five = TItemNumber::OfInt(5);
  // -1 has all 64 bits set. Signed it is below 5, and unsigned it is 2^64 - 1, above 5.
  EXPECT_TRUE(allBits.Less(five, true));
  EXPECT_TRUE(allBits.Greater(five, false));
  EXPECT_TRUE(five.Less(allBits, false));
}

struct OrderCase {
  const char* Name;
  TItemNumber Left;
  TItemNumber Right;
  bool Signed;
  bool Less;
  bool Greater;
};

class ItemNumberOrder : public ::testing::TestWithParam<OrderCase> {};

// Integer and float records across the whole 64-bit range, both domains.
TEST_P(ItemNumberOrder, HoldsBeyondTheInt64Range) {
  const auto& c = GetParam();
  EXPECT_EQ(c.Left.Less(c.Right, c.Signed), c.Less);
  EXPECT_EQ(c.Left.Greater(c.Right, c.Signed), c.Greater);
}

// All 64 bits set: -1 in signed order, 2^64 - 1 in unsigned order.
const TItemNumber kAllBits = TItemNumber::OfInt(-1);

INSTANTIATE_TEST_SUITE_P(
    Table, ItemNumberOrder,
    ::testing::Values(
        // An unsigned 64-bit type's maximum is all bits; a float bound of 100
        // lies below it, not above -1.
        OrderCase{"float_below_all_bits", TItemNumber::OfFloat(100.0), kAllBits, false, true,
                  false},
        OrderCase{"float_above_all_bits_signed", TItemNumber::OfFloat(100.0), kAllBits, true, false,
                  true},
        OrderCase{"int_below_huge_float", TItemNumber::OfInt(5), TItemNumber::OfFloat(1e19), false,
                  true, false},
        OrderCase{"all_bits_above_1e19", kAllBits, TItemNumber::OfFloat(1e19), false, false, true},
        OrderCase{"all_bits_below_2e19", kAllBits, TItemNumber::OfFloat(2e19), false, true, false},
        OrderCase{"int_below_1e30_signed", TItemNumber::OfInt(5), TItemNumber::OfFloat(1e30), true,
                  true, false},
        OrderCase{"int_above_minus_1e30", TItemNumber::OfInt(-5), TItemNumber::OfFloat(-1e30), true,
                  false, true},
        OrderCase{"unsigned_above_negative_float", TItemNumber::OfInt(3),
                  TItemNumber::OfFloat(-5.0), false, false, true},
        OrderCase{"int_equal_rounded_float", TItemNumber::OfInt(2), TItemNumber::OfFloat(2.4), true,
                  false, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ItemNumber, IntegerBitsOfUnsignedElementsReachTwoToThe64) {
  EXPECT_EQ(TItemNumber::OfFloat(-2.5).IntegerBits(false), static_cast<std::uint64_t>(-2));
  EXPECT_EQ(TItemNumber::OfFloat(1e19).IntegerBits(false), 10000000000000000000u);
  EXPECT_EQ(TItemNumber::OfFloat(1e19).IntegerBits(true), std::nullopt);
  // IntegerBits rounds a float and returns the resulting bits: -2.5 gives the bits of -2. A 1e19
  // value fits only as unsigned, while 2^64 and NaN give nullopt.
  EXPECT_EQ(TItemNumber::OfFloat(18446744073709551616.0).IntegerBits(false), std::nullopt);
  EXPECT_EQ(TItemNumber::OfFloat(std::nan("")).IntegerBits(false), std::nullopt);
  EXPECT_EQ(TItemNumber::OfInt(-1).IntegerBits(true), ~std::uint64_t{0});
}

struct ElementBitsCase {
  const char* Name;
  TItemNumber Number;
  int Width;
  bool Signed;
  std::optional<std::uint64_t> Bits;
};

class ElementBits : public ::testing::TestWithParam<ElementBitsCase> {};

TEST_P(ElementBits, ClampIntoTheElementsRange) {
  const auto& c = GetParam();
  // The result is the element's value as a 64-bit pattern, sign-extended for signed widths. -31073
  // in 16 bits gives 0xFFFFFFFFFFFF869F, and 99999 clamps to 32767.
  EXPECT_EQ(c.Number.ElementBits(c.Width, c.Signed), c.Bits);
}

constexpr std::uint64_t kAll64 = ~std::uint64_t{0};
// kI64Min holds the bits of int64's minimum, and kI64Min - 1 is int64's maximum.
constexpr std::uint64_t kI64Min = std::uint64_t{1} << 63;

INSTANTIATE_TEST_SUITE_P(
    Table, ElementBits,
    ::testing::Values(
        ElementBitsCase{"i16_inside", TItemNumber::OfInt(-31073), 16, true, 0xFFFFFFFFFFFF869Full},
        ElementBitsCase{"i16_above", TItemNumber::OfInt(99999), 16, true, 32767},
        ElementBitsCase{"i16_below", TItemNumber::OfInt(-40000), 16, true, 0xFFFFFFFFFFFF8000ull},
        ElementBitsCase{"u8_above", TItemNumber::OfInt(300), 8, false, 255},
        ElementBitsCase{"u8_negative", TItemNumber::OfInt(-1), 8, false, 0},
        ElementBitsCase{"i32_above", TItemNumber::OfInt(2147483648ll), 32, true, 2147483647},
        ElementBitsCase{"i32_below", TItemNumber::OfInt(-2147483649ll), 32, true,
                        0xFFFFFFFF80000000ull},
        ElementBitsCase{"u32_top", TItemNumber::OfInt(4294967295ll), 32, false, 4294967295u},
        ElementBitsCase{"u32_above", TItemNumber::OfInt(4294967296ll), 32, false, 4294967295u},
        ElementBitsCase{"u32_negative", TItemNumber::OfInt(-2), 32, false, 0},
        ElementBitsCase{"i64_any_int", TItemNumber::OfInt(-5), 64, true, kAll64 - 4},
        // The 64 bits of an unsigned 64-bit element: -1 is its top value.
        ElementBitsCase{"u64_int_is_its_bits", TItemNumber::OfInt(-1), 64, false, kAll64},
        ElementBitsCase{"i16_float_rounds", TItemNumber::OfFloat(-2.5), 16, true, kAll64 - 1},
        // Rounding to even reaches 32768, still beyond.
        ElementBitsCase{"i16_float_half_above", TItemNumber::OfFloat(32767.5), 16, true, 32767},
        ElementBitsCase{"i16_float_half_below", TItemNumber::OfFloat(-32768.5), 16, true,
                        0xFFFFFFFFFFFF8000ull},
        ElementBitsCase{"i32_float_above", TItemNumber::OfFloat(3e9), 32, true, 2147483647},
        ElementBitsCase{"u16_float_negative", TItemNumber::OfFloat(-0.4), 16, false, 0},
        ElementBitsCase{"u16_float_negative_far", TItemNumber::OfFloat(-7.0), 16, false, 0},
        ElementBitsCase{"i64_float_above", TItemNumber::OfFloat(1e30), 64, true, kI64Min - 1},
        ElementBitsCase{"i64_float_2_63", TItemNumber::OfFloat(9223372036854775808.0), 64, true,
                        kI64Min - 1},
        ElementBitsCase{"i64_float_below", TItemNumber::OfFloat(-1e30), 64, true, kI64Min},
        ElementBitsCase{"u64_float_above_int64", TItemNumber::OfFloat(1.2e19), 64, false,
                        12000000000000000000u},
        ElementBitsCase{"u64_float_2_64", TItemNumber::OfFloat(18446744073709551616.0), 64, false,
                        kAll64},
        ElementBitsCase{"u64_float_negative", TItemNumber::OfFloat(-2.5), 64, false, 0},
        ElementBitsCase{"infinity", TItemNumber::OfFloat(HUGE_VAL), 8, true, 127},
        ElementBitsCase{"not_a_number", TItemNumber::OfFloat(std::nan("")), 32, false,
                        std::nullopt}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ItemNumber, AFloatNoInt64HoldsEqualsNoInteger) {
  EXPECT_FALSE(TItemNumber::OfInt(0).Equal(TItemNumber::OfFloat(1e30)));
  EXPECT_FALSE(TItemNumber::OfInt(0).Equal(TItemNumber::OfFloat(std::nan(""))));
  // -4.4 rounds to -4 and matches, whereas 1e30 and NaN have no int64 to round to.
  EXPECT_TRUE(TItemNumber::OfInt(-4).Equal(TItemNumber::OfFloat(-4.4)));
}

TEST(ItemNumber, NotANumberEqualsNothingAndNeverCompares) {
  const TItemNumber nan = TItemNumber::OfFloat(std::nan(""));
  // NaN equals nothing, not even itself, and never compares less or greater.
  EXPECT_FALSE(nan.Equal(nan));
  EXPECT_FALSE(nan.Less(TItemNumber::OfFloat(1.0), true));
  EXPECT_FALSE(nan.Greater(TItemNumber::OfFloat(1.0), true));
}

TEST(ItemNumber, ClampCopiesTheBoundWithItsKindAndTestsMinFirst) {
  TItemNumber n = TItemNumber::OfInt(-5);
  // Clamp returns whether the value changed and copies the bound with its kind, so the integer -5
  // becomes the float 0.5.
  EXPECT_TRUE(n.Clamp(TItemNumber::OfFloat(0.5), TItemNumber::OfInt(10), true));
  EXPECT_FALSE(n.IsInt);
  EXPECT_EQ(n.Float, 0.5);

  TItemNumber high = TItemNumber::OfInt(50);
  EXPECT_TRUE(high.Clamp(TItemNumber::OfInt(0), TItemNumber::OfInt(10), true));
  EXPECT_EQ(high.Int, 10);

  TItemNumber inside = TItemNumber::OfInt(5);
  EXPECT_FALSE(inside.Clamp(TItemNumber::OfInt(0), TItemNumber::OfInt(10), true));

  // Min above max: a value below min becomes min.
  TItemNumber low = TItemNumber::OfInt(1);
  // The lower bound is tested first, so when min is above max a value of 1 becomes 20.
  EXPECT_TRUE(low.Clamp(TItemNumber::OfInt(20), TItemNumber::OfInt(10), true));
  EXPECT_EQ(low.Int, 20);
}

}  // namespace
}  // namespace surpio::runtime
