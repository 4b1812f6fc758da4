/*
 * Runs a location expression byte by byte on a TMachine stack, using the context's address size
 * and byte order, to decide whether it yields a plain static address. Constants, stack shuffles,
 * arithmetic, comparisons and branches are computed. Operations that name registers, frame
 * offsets, pieces, dereferences, calls or implicit values consume their operands and only mark the
 * result as no address. Each value is truncated to the address width when pushed, and comparisons
 * and signed division reinterpret values at that width. Any failure throws through Invalid, so an
 * expression is either evaluated to its end or refused.
 */
#include "plugins/dbgsym_elf/location_expression.h"

#include <vector>

#include "plugins/dbgsym_elf/load_log.h"
#include "shared/base/byte_cursor.h"

namespace surpio::dbgsym {

using shared::TByteCursor;

namespace {

// Operation codes.
constexpr std::uint8_t kOpAddr = 0x03;
constexpr std::uint8_t kOpDeref = 0x06;
constexpr std::uint8_t kOpConst1u = 0x08;
constexpr std::uint8_t kOpConst1s = 0x09;
constexpr std::uint8_t kOpConst2u = 0x0A;
constexpr std::uint8_t kOpConst2s = 0x0B;
constexpr std::uint8_t kOpConst4u = 0x0C;
constexpr std::uint8_t kOpConst4s = 0x0D;
constexpr std::uint8_t kOpConst8u = 0x0E;
constexpr std::uint8_t kOpConst8s = 0x0F;
constexpr std::uint8_t kOpConstu = 0x10;
constexpr std::uint8_t kOpConsts = 0x11;
constexpr std::uint8_t kOpDup = 0x12;
constexpr std::uint8_t kOpDrop = 0x13;
constexpr std::uint8_t kOpOver = 0x14;
constexpr std::uint8_t kOpPick = 0x15;
constexpr std::uint8_t kOpSwap = 0x16;
constexpr std::uint8_t kOpRot = 0x17;
constexpr std::uint8_t kOpXderef = 0x18;
constexpr std::uint8_t kOpAbs = 0x19;
constexpr std::uint8_t kOpAnd = 0x1A;
constexpr std::uint8_t kOpDiv = 0x1B;
constexpr std::uint8_t kOpMinus = 0x1C;
constexpr std::uint8_t kOpMod = 0x1D;
constexpr std::uint8_t kOpMul = 0x1E;
constexpr std::uint8_t kOpNeg = 0x1F;
constexpr std::uint8_t kOpNot = 0x20;
constexpr std::uint8_t kOpOr = 0x21;
constexpr std::uint8_t kOpPlus = 0x22;
constexpr std::uint8_t kOpPlusUconst = 0x23;
constexpr std::uint8_t kOpShl = 0x24;
constexpr std::uint8_t kOpShr = 0x25;
constexpr std::uint8_t kOpShra = 0x26;
constexpr std::uint8_t kOpXor = 0x27;
constexpr std::uint8_t kOpBra = 0x28;
constexpr std::uint8_t kOpEq = 0x29;
constexpr std::uint8_t kOpGe = 0x2A;
constexpr std::uint8_t kOpGt = 0x2B;
constexpr std::uint8_t kOpLe = 0x2C;
constexpr std::uint8_t kOpLt = 0x2D;
constexpr std::uint8_t kOpNe = 0x2E;
constexpr std::uint8_t kOpSkip = 0x2F;
constexpr std::uint8_t kOpLit0 = 0x30;
constexpr std::uint8_t kOpLit31 = 0x4F;
constexpr std::uint8_t kOpReg0 = 0x50;
constexpr std::uint8_t kOpReg31 = 0x6F;
constexpr std::uint8_t kOpBreg0 = 0x70;
constexpr std::uint8_t kOpBreg31 = 0x8F;
constexpr std::uint8_t kOpRegx = 0x90;
constexpr std::uint8_t kOpFbreg = 0x91;
constexpr std::uint8_t kOpBregx = 0x92;
constexpr std::uint8_t kOpPiece = 0x93;
constexpr std::uint8_t kOpDerefSize = 0x94;
constexpr std::uint8_t kOpXderefSize = 0x95;
constexpr std::uint8_t kOpNop = 0x96;
constexpr std::uint8_t kOpPushObjectAddress = 0x97;
constexpr std::uint8_t kOpCall2 = 0x98;
constexpr std::uint8_t kOpCall4 = 0x99;
constexpr std::uint8_t kOpCallRef = 0x9A;
constexpr std::uint8_t kOpBitPiece = 0x9D;
constexpr std::uint8_t kOpImplicitValue = 0x9E;
constexpr std::uint8_t kOpStackValue = 0x9F;

// Every refusal carries the same message, whatever the cause: bad code, stack bound, short
// operand, division by zero or step bound.
[[noreturn]] void Invalid() { throw LoadRefusedError(msg::kInvalidStackOp); }

// The evaluation stack, bounded by kMaxStack. Entries are stored already truncated, so each one
// fits the address width.
class TMachine {
 public:
  explicit TMachine(std::uint8_t addressSize) : FAddressSize(addressSize) {}

  [[nodiscard]] std::size_t Depth() const noexcept { return FStack.size(); }

  void Push(std::uint64_t value) {
    // The bound is checked before pushing, so the stack never holds more than kMaxStack entries; a
    // deeper expression is refused instead.
    if (FStack.size() >= TLocationExpression::kMaxStack) Invalid();
    FStack.push_back(Truncate(value));
  }
  // An empty stack pops 0.
  std::uint64_t Pop() {
    if (FStack.empty()) return 0;
    const std::uint64_t value = FStack.back();
    FStack.pop_back();
    return value;
  }
  // Entry n below the top (0 is the top); the stack must hold it.
  std::uint64_t& At(std::size_t n) {
    // Unlike Pop, a missing entry is refused: dup, over, pick, swap, rot and the in-place unary
    // operations need a real operand.
    if (n >= FStack.size()) Invalid();
    return FStack[FStack.size() - 1 - n];
  }

  // With AddressSize 2, 0x12345 becomes 0x2345. Sizes other than 1, 2 and 4, including 8, keep all
  // 64 bits.
  [[nodiscard]] std::uint64_t Truncate(std::uint64_t value) const noexcept {
    switch (FAddressSize) {
      case 1:
        return value & 0xFFu;
      case 2:
        return value & 0xFFFFu;
      case 4:
        return value & 0xFFFFFFFFu;
      default:
        return value;
    }
  }
  // Sign-extends from the address width: with AddressSize 4, 0xFFFFFFFF reads as -1, so
  // comparisons and signed division follow the target's arithmetic.
  [[nodiscard]] std::int64_t Signed(std::uint64_t value) const noexcept {
    switch (FAddressSize) {
      case 1:
        return static_cast<std::int8_t>(value);
      case 2:
        return static_cast<std::int16_t>(value);
      case 4:
        return static_cast<std::int32_t>(value);
      default:
        return static_cast<std::int64_t>(value);
    }
  }

 private:
  std::uint8_t FAddressSize;
  std::vector<std::uint64_t> FStack;
};

}  // namespace

std::optional<std::uint64_t> TLocationExpression::Evaluate(
    std::span<const std::uint8_t> expression, std::optional<std::uint64_t> initial) const {
  TMachine stack(FContext.AddressSize);
  // The initial value sits at the bottom, so a member expression such as plus_uconst adds its
  // offset to the structure base.
  if (initial) stack.Push(*initial);
  TByteCursor cur(expression, FContext.BigEndian);
  // Starts true and only ever turns false: one non-address operation anywhere makes the result
  // nullopt, even if later operations push values.
  bool isAddress = true;
  // Counts executed operations, not bytes, so a loop built from backward branches stops at
  // kMaxSteps.
  std::size_t steps = 0;

  // Arithmetic wraps in unsigned 64 bits and is then truncated by Push.
  const auto binary = [&](auto op) {
    // The top is the right operand: pushing 10 and then 3 and applying minus gives 10 - 3 = 7.
    const std::uint64_t top = stack.Pop();
    const std::uint64_t second = stack.Pop();
    stack.Push(op(second, top));
  };
  const auto compare = [&](auto op) {
    const std::int64_t top = stack.Signed(stack.Pop());
    const std::int64_t second = stack.Signed(stack.Pop());
    stack.Push(op(second, top) ? 1 : 0);
  };
  const auto branch = [&](std::int16_t offset) {
    // Offsets count from the byte after the two-byte operand, where the cursor already stands. A
    // target outside 0 to size leaves the cursor unmoved, so execution falls through. A target
    // equal to size ends the loop.
    const std::int64_t target = static_cast<std::int64_t>(cur.Position()) + offset;
    if (target >= 0 && target <= static_cast<std::int64_t>(expression.size())) {
      cur.Seek(static_cast<std::size_t>(target));
    }
  };

  while (!cur.AtEnd()) {
    if (++steps > kMaxSteps) Invalid();
    const std::uint8_t op = cur.U8();
    switch (op) {
      case kOpAddr:
        // This operand is as wide as the address size, read in the context's byte order.
        stack.Push(cur.UInt(FContext.AddressSize));
        break;
      case kOpConst1u:
        stack.Push(cur.U8());
        break;
      case kOpConst1s:
        // Signed constants are sign-extended to 64 bits and then truncated by Push: 0xFF becomes
        // -1, stored as 0xFFFFFFFF with AddressSize 4.
        stack.Push(static_cast<std::uint64_t>(static_cast<std::int8_t>(cur.U8())));
        break;
      case kOpConst2u:
        stack.Push(cur.U16());
        break;
      case kOpConst2s:
        stack.Push(static_cast<std::uint64_t>(static_cast<std::int16_t>(cur.U16())));
        break;
      case kOpConst4u:
        stack.Push(cur.U32());
        break;
      case kOpConst4s:
        stack.Push(static_cast<std::uint64_t>(static_cast<std::int32_t>(cur.U32())));
        break;
      case kOpConst8u:
      // At 64 bits the signed and unsigned forms have the same bits, so both are read with U64.
      case kOpConst8s:
        stack.Push(cur.U64());
        break;
      case kOpConstu:
        stack.Push(cur.ULeb128());
        break;
      case kOpConsts:
        stack.Push(static_cast<std::uint64_t>(cur.SLeb128()));
        break;
      case kOpDup:
        stack.Push(stack.At(0));
        break;
      case kOpDrop:
        (void)stack.Pop();
        break;
      case kOpOver:
        stack.Push(stack.At(1));
        break;
      case kOpPick: {
        const std::uint8_t n = cur.U8();
        stack.Push(stack.At(n));
        break;
      }
      case kOpSwap:
        // Both entries are looked up before swapping, so a stack of one entry is refused
        // unchanged.
        std::swap(stack.At(0), stack.At(1));
        break;
      case kOpRot: {
        // The old top moves to third place, and the second and third entries each move up one.
        const std::uint64_t top = stack.At(0);
        stack.At(0) = stack.At(1);
        stack.At(1) = stack.At(2);
        stack.At(2) = top;
        break;
      }
      case kOpAbs: {
        const std::int64_t value = stack.Signed(stack.At(0));
        // Negating in unsigned arithmetic avoids signed overflow. With AddressSize 1, 0x80 is
        // -128, and 0 - (-128) truncates back to 0x80.
        stack.At(0) = stack.Truncate(value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                               : static_cast<std::uint64_t>(value));
        break;
      }
      case kOpNeg:
        stack.At(0) = stack.Truncate(0 - stack.At(0));
        break;
      case kOpNot:
        stack.At(0) = stack.Truncate(~stack.At(0));
        break;
      case kOpAnd:
        binary([](std::uint64_t a, std::uint64_t b) { return a & b; });
        break;
      case kOpOr:
        binary([](std::uint64_t a, std::uint64_t b) { return a | b; });
        break;
      case kOpXor:
        binary([](std::uint64_t a, std::uint64_t b) { return a ^ b; });
        break;
      case kOpPlus:
        binary([](std::uint64_t a, std::uint64_t b) { return a + b; });
        break;
      case kOpMinus:
        binary([](std::uint64_t a, std::uint64_t b) { return a - b; });
        break;
      case kOpMul:
        binary([](std::uint64_t a, std::uint64_t b) { return a * b; });
        break;
      case kOpDiv:
      case kOpMod: {
        const std::int64_t top = stack.Signed(stack.Pop());
        const std::int64_t second = stack.Signed(stack.Pop());
        // Division by zero is refused rather than evaluated.
        if (top == 0) Invalid();
        // INT64_MIN / -1 overflows; its wrapped result is INT64_MIN, remainder 0.
        if (top == -1) {
          // With AddressSize 4, second 5 and top 0xFFFFFFFF (-1), this pushes 0 - 5, truncated to
          // 0xFFFFFFFB.
          stack.Push(op == kOpDiv ? 0 - static_cast<std::uint64_t>(second) : 0);
        } else {
          // C++ division truncates toward zero and the remainder takes the dividend's sign: -7 / 2
          // gives -3, and -7 % 2 gives -1.
          stack.Push(static_cast<std::uint64_t>(op == kOpDiv ? second / top : second % top));
        }
        break;
      }
      case kOpShl:
      case kOpShr:
      case kOpShra: {
        // The count is on top and the value beneath it. Shifting by 64 or more is undefined in
        // C++, so such counts give 0, or the sign fill for shra.
        const std::uint64_t count = stack.Pop();
        const std::uint64_t value = stack.Pop();
        if (op == kOpShl) {
          stack.Push(count >= 64 ? 0 : value << count);
        } else if (op == kOpShr) {
          stack.Push(count >= 64 ? 0 : value >> count);
        } else {
          // With AddressSize 1, shra of 0xF0 by 2 shifts -16 to -4, which is pushed back as 0xFC.
          const std::int64_t signedValue = stack.Signed(value);
          stack.Push(static_cast<std::uint64_t>(count >= 64 ? (signedValue < 0 ? -1 : 0)
                                                            : signedValue >> count));
        }
        break;
      }
      case kOpPlusUconst: {
        const std::uint64_t operand = cur.ULeb128();
        // Adds to the top in place, without popping, and wraps at the address width.
        stack.At(0) = stack.Truncate(stack.At(0) + operand);
        break;
      }
      case kOpEq:
        compare([](std::int64_t a, std::int64_t b) { return a == b; });
        break;
      case kOpGe:
        compare([](std::int64_t a, std::int64_t b) { return a >= b; });
        break;
      case kOpGt:
        compare([](std::int64_t a, std::int64_t b) { return a > b; });
        break;
      case kOpLe:
        compare([](std::int64_t a, std::int64_t b) { return a <= b; });
        break;
      case kOpLt:
        compare([](std::int64_t a, std::int64_t b) { return a < b; });
        break;
      case kOpNe:
        compare([](std::int64_t a, std::int64_t b) { return a != b; });
        break;
      case kOpSkip: {
        const auto offset = static_cast<std::int16_t>(cur.U16());
        // The offset is read even when the cursor has failed. Checking Ok first keeps a truncated
        // operand from moving the cursor, so the check after the switch refuses it.
        if (cur.Ok()) branch(offset);
        break;
      }
      case kOpBra: {
        const auto offset = static_cast<std::int16_t>(cur.U16());
        // The condition is popped only when the operand was read. An empty stack pops 0, so it
        // never jumps.
        if (cur.Ok() && stack.Pop() != 0) branch(offset);
        break;
      }
      case kOpNop:
        break;
      case kOpImplicitValue:
        // Steps over the value block whose length is the ULEB operand; the length is capped at
        // SIZE_MAX to fit size_t.
        cur.Skip(static_cast<std::size_t>(std::min<std::uint64_t>(cur.ULeb128(), SIZE_MAX)));
        isAddress = false;  // the object has a value but no place in memory
        break;
      // Operations whose value is no static address: consume the operands.
      case kOpRegx:
      case kOpPiece:
        (void)cur.ULeb128();
        isAddress = false;
        break;
      case kOpFbreg:
        // The frame offset is still pushed so that later operations find an operand, but the
        // result can only be nullopt.
        stack.Push(static_cast<std::uint64_t>(cur.SLeb128()));
        isAddress = false;
        break;
      case kOpBregx:
        (void)cur.ULeb128();
        stack.Push(static_cast<std::uint64_t>(cur.SLeb128()));
        isAddress = false;
        break;
      case kOpBitPiece:
        (void)cur.ULeb128();
        (void)cur.ULeb128();
        isAddress = false;
        break;
      case kOpDeref:
      case kOpXderef:
      case kOpPushObjectAddress:
      case kOpStackValue:
        isAddress = false;
        break;
      case kOpDerefSize:
      case kOpXderefSize:
        (void)cur.U8();
        isAddress = false;
        break;
      case kOpCall2:
        (void)cur.U16();
        isAddress = false;
        break;
      case kOpCall4:
      case kOpCallRef:
        (void)cur.U32();
        isAddress = false;
        break;
      default:
        // Literal codes push their distance from lit0: kOpLit0 + 5 pushes 5.
        if (op >= kOpLit0 && op <= kOpLit31) {
          stack.Push(op - kOpLit0);
        } else if (op >= kOpReg0 && op <= kOpReg31) {
          isAddress = false;
        } else if (op >= kOpBreg0 && op <= kOpBreg31) {
          // The register is part of the code; only its signed offset follows, and it is pushed as
          // the operand.
          stack.Push(static_cast<std::uint64_t>(cur.SLeb128()));
          isAddress = false;
        } else {
          Invalid();  // call_frame_cfa, form_tls_address, vendor and unknown codes
        }
    }
    if (!cur.Ok()) Invalid();  // an operand runs past the expression
  }
  // Nothing left means no location at all (an empty expression marks an
  // object that was optimised away), not address 0.
  if (!isAddress || stack.Depth() == 0) return std::nullopt;
  // The top entry is the result; entries left below it are ignored.
  return stack.Pop();
}

}  // namespace surpio::dbgsym
