#pragma once
// Evaluates a DWARF location expression on a small stack machine, far enough
// to tell a static address (or a member offset) from everything else.

#include <cstdint>
#include <optional>
#include <span>

namespace surpio::dbgsym {

struct TExpressionContext {
  std::uint8_t AddressSize = 4;  // 1, 2 and 4 truncate results; others keep 64 bits
  bool BigEndian = false;
};

class TLocationExpression {
 public:
  // Bounds on one evaluation; beyond them the expression counts as invalid.
  static constexpr std::size_t kMaxSteps = 4096;
  static constexpr std::size_t kMaxStack = 256;

  explicit TLocationExpression(const TExpressionContext& context) noexcept : FContext(context) {}

  // The address (or offset) the expression computes, starting from a stack
  // that holds only initial when given (a member's structure base). nullopt
  // when the value is no memory address (registers, frame offsets, pieces,
  // stack values, implicit values) or the stack ends empty. Throws
  // LoadRefusedError(msg::kInvalidStackOp) for an invalid or unsupported
  // operation, a stack underflow, an operand that runs past the expression or
  // a step or stack bound.
  [[nodiscard]] std::optional<std::uint64_t> Evaluate(std::span<const std::uint8_t> expression,
                                                      std::optional<std::uint64_t> initial) const;

 private:
  TExpressionContext FContext;
};

}  // namespace surpio::dbgsym
