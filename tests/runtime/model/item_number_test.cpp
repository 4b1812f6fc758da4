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
  n.SetIsInt(true);
  EXPECT_TRUE(n.IsInt);
  EXPECT_EQ(n.Int, 6);
  n.SetIsInt(false);
  EXPECT_EQ(n.Float, 6.0);
}

TEST(ItemNumber, TheLeftKindDecidesTheComparison) {
  const TItemNumber two = TItemNumber::OfInt(2);
  const TItemNumber twoAndABit = TItemNumber::OfFloat(2.4);
  EXPECT_TRUE(two.Equal(twoAndABit));   // the float is rounded
  EXPECT_FALSE(twoAndABit.Equal(two));  // compared as floats
  EXPECT_FALSE(two.Less(twoAndABit, true));
  EXPECT_TRUE(two.Less(TItemNumber::OfFloat(2.6), true));  // 2.6 rounds to 3
}

TEST(ItemNumber, UnsignedComparisonSeesAllBits) {
  const TItemNumber allBits = TItemNumber::OfInt(-1);
  const TItemNumber five = TItemNumber::OfInt(5);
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
  EXPECT_EQ(TItemNumber::OfFloat(18446744073709551616.0).IntegerBits(false), std::nullopt);
  EXPECT_EQ(TItemNumber::OfFloat(std::nan("")).IntegerBits(false), std::nullopt);
  EXPECT_EQ(TItemNumber::OfInt(-1).IntegerBits(true), ~std::uint64_t{0});
}

TEST(ItemNumber, AFloatNoInt64HoldsEqualsNoInteger) {
  EXPECT_FALSE(TItemNumber::OfInt(0).Equal(TItemNumber::OfFloat(1e30)));
  EXPECT_FALSE(TItemNumber::OfInt(0).Equal(TItemNumber::OfFloat(std::nan(""))));
  EXPECT_TRUE(TItemNumber::OfInt(-4).Equal(TItemNumber::OfFloat(-4.4)));
}

TEST(ItemNumber, NotANumberEqualsNothingAndNeverCompares) {
  const TItemNumber nan = TItemNumber::OfFloat(std::nan(""));
  EXPECT_FALSE(nan.Equal(nan));
  EXPECT_FALSE(nan.Less(TItemNumber::OfFloat(1.0), true));
  EXPECT_FALSE(nan.Greater(TItemNumber::OfFloat(1.0), true));
}

TEST(ItemNumber, ClampCopiesTheBoundWithItsKindAndTestsMinFirst) {
  TItemNumber n = TItemNumber::OfInt(-5);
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
  EXPECT_TRUE(low.Clamp(TItemNumber::OfInt(20), TItemNumber::OfInt(10), true));
  EXPECT_EQ(low.Int, 20);
}

}  // namespace
}  // namespace surpio::runtime
