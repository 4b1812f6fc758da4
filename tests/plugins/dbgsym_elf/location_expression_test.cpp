// The location-expression machine: every operation group, the address-size
// truncation, and the bounds that keep a hostile expression finite.

#include "plugins/dbgsym_elf/location_expression.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "plugins/dbgsym_elf/load_log.h"

namespace surpio::dbgsym {
namespace {

// One evaluation: the bytes to run, the value expected back, an optional starting value and the
// address size that results are cut to.
struct TExpressionCase {
  std::string Name;
  std::vector<std::uint8_t> Expression;
  std::optional<std::uint64_t> Expected;  // nullopt: no address
  // Used only by the member case, which starts from 0 and yields 8.
  std::optional<std::uint64_t> Initial = std::nullopt;
  // Four bytes unless a case says otherwise, so most results wrap at 32 bits: const1s turns its
  // single 0xFF operand into 0xFFFFFFFF, and -8 / 2 gives 0xFFFFFFFC.
  std::uint8_t AddressSize = 4;
};

class Expression : public ::testing::TestWithParam<TExpressionCase> {};

TEST_P(Expression, Evaluates) {
  const TExpressionCase& c = GetParam();
  // Each case builds its own machine from the case's address size.
  const TLocationExpression machine(TExpressionContext{c.AddressSize, false});
  EXPECT_EQ(machine.Evaluate(c.Expression, c.Initial), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, Expression,
    ::testing::Values(
        TExpressionCase{"addr", {0x03, 0x78, 0x56, 0x34, 0x12}, 0x12345678},
        TExpressionCase{"addr2", {0x03, 0x34, 0x12}, 0x1234, std::nullopt, 2},
        TExpressionCase{"member", {0x23, 0x08}, 8, 0},
        TExpressionCase{"const1s", {0x09, 0xFF}, 0xFFFFFFFF},
        TExpressionCase{"const2s", {0x0B, 0xFE, 0xFF, 0x1F}, 2},  // -2, neg
        TExpressionCase{
            "const8u", {0x0E, 1, 2, 3, 4, 5, 6, 7, 8}, 0x0807060504030201, std::nullopt, 8},
        TExpressionCase{"truncated", {0x0C, 0x45, 0x23, 0x01, 0x00}, 0x2345, std::nullopt, 2},
        TExpressionCase{"consts", {0x11, 0x7F, 0x19}, 1},  // -1, abs
        TExpressionCase{"constu", {0x10, 0x80, 0x01}, 128},
        TExpressionCase{"minus", {0x35, 0x33, 0x1C}, 2},
        TExpressionCase{"mul", {0x36, 0x37, 0x1E}, 42},
        TExpressionCase{"div", {0x37, 0x32, 0x1B}, 3},
        TExpressionCase{"mod", {0x37, 0x32, 0x1D}, 1},
        TExpressionCase{"div signed", {0x09, 0xF8, 0x32, 0x1B}, 0xFFFFFFFC},  // -8 / 2
        TExpressionCase{"shl", {0x31, 0x34, 0x24}, 16},
        TExpressionCase{"shr", {0x09, 0xF0, 0x32, 0x25}, 0x3FFFFFFC},
        TExpressionCase{"shra", {0x09, 0xF0, 0x32, 0x26}, 0xFFFFFFFC},
        TExpressionCase{
            "and or xor", {0x3C, 0x3A, 0x1A, 0x35, 0x21, 0x33, 0x27}, 0x0E},  // ((12&10)|5)^3
        TExpressionCase{"not", {0x30, 0x20}, 0xFFFFFFFF},
        TExpressionCase{"compare", {0x32, 0x33, 0x2B, 0x32, 0x33, 0x2D, 0x22}, 1},  // (2>3)+(2<3)
        TExpressionCase{"eq ne ge le",
                        {0x32, 0x32, 0x29, 0x32, 0x33, 0x2E, 0x22, 0x33, 0x32, 0x2A, 0x22, 0x33,
                         0x32, 0x2C, 0x22},
                        3},
        TExpressionCase{
            "dup over", {0x35, 0x12, 0x22, 0x33, 0x14, 0x22, 0x22}, 23},  // (5+5) + (3+10)
        TExpressionCase{"pick", {0x31, 0x32, 0x33, 0x15, 0x02}, 1},
        TExpressionCase{"swap", {0x31, 0x32, 0x16, 0x1C}, 1},
        TExpressionCase{"rot", {0x31, 0x32, 0x33, 0x17}, 2},  // 1 2 3 -> 3 1 2
        TExpressionCase{"drop", {0x31, 0x32, 0x13}, 1},
        TExpressionCase{"skip", {0x31, 0x2F, 0x01, 0x00, 0x32}, 1},
        TExpressionCase{"bra taken", {0x35, 0x31, 0x28, 0x01, 0x00, 0x36}, 5},
        TExpressionCase{"bra not taken", {0x35, 0x30, 0x28, 0x01, 0x00, 0x36}, 6},
        TExpressionCase{"skip outside", {0x31, 0x2F, 0x40, 0x00, 0x32}, 2},  // not taken
        TExpressionCase{"nop", {0x96, 0x34}, 4}, TExpressionCase{"empty", {}, std::nullopt},
        TExpressionCase{"fbreg", {0x91, 0x7C}, std::nullopt},
        TExpressionCase{"breg", {0x75, 0x08}, std::nullopt},
        TExpressionCase{"bregx", {0x92, 0x03, 0x08}, std::nullopt},
        TExpressionCase{"regx", {0x90, 0x21}, std::nullopt},
        TExpressionCase{"piece", {0x50, 0x93, 0x04}, std::nullopt},
        TExpressionCase{"bit piece", {0x50, 0x9D, 0x04, 0x00}, std::nullopt},
        TExpressionCase{"deref size", {0x31, 0x94, 0x04}, std::nullopt},
        TExpressionCase{"call4", {0x99, 0, 0, 0, 0}, std::nullopt},
        TExpressionCase{"stack value", {0x31, 0x9F}, std::nullopt},
        TExpressionCase{"implicit value", {0x9E, 0x02, 0xAA, 0xBB}, std::nullopt}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so each space in a case name
      // becomes an underscore.
      std::string name = info.param.Name;
      for (char& ch : name) ch = (ch == ' ') ? '_' : ch;
      return name;
    });

// Every refused expression surfaces as the same LoadRefusedError text, whatever the cause: an
// unsupported operation, a stack too shallow, a division by zero, a cut operand, an endless loop
// or too deep a stack.
TEST(ExpressionFaults, InvalidOperationsAndBoundsThrow) {
  std::vector<std::uint8_t> loop = {0x2F, 0xFD, 0xFF};  // skip -3: back to itself
  // One push more than kMaxStack allows, so the depth bound is what throws.
  std::vector<std::uint8_t> deep(TLocationExpression::kMaxStack + 1, 0x30);
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases = {
      {"call_frame_cfa", {0x9C}},
      {"form_tls_address", {0x30, 0x9B}},
      {"vendor code", {0xE0}},
      {"divide by zero", {0x31, 0x30, 0x1B}},
      {"dup of nothing", {0x12}},
      {"over with one entry", {0x31, 0x14}},
      {"pick too deep", {0x31, 0x15, 0x01}},
      {"rot with two", {0x31, 0x32, 0x17}},
      {"operand cut", {0x0C, 0x01, 0x02}},
      {"endless loop", loop},
      {"stack overflow", deep},
  };
  // A default context, so these cases depend on no particular address size.
  const TLocationExpression machine(TExpressionContext{});
  for (const auto& [name, expression] : cases) {
    // Each case is run in turn. A case that returns is reported and the loop goes on. Any other
    // exception type escapes and fails the whole test.
    try {
      (void)machine.Evaluate(expression, std::nullopt);
      ADD_FAILURE() << name << " did not throw";
    } catch (const LoadRefusedError& e) {
      EXPECT_STREQ(e.what(), "Invalid DWARF stack operation") << name;
    }
  }
}

}  // namespace
}  // namespace surpio::dbgsym
