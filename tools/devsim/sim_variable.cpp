/*
 * Reads and changes a TSimVariable's elements through TSimMemory, with the shared byte-order
 * helpers always called with their flag false; a bit field is read and rewritten within its
 * storage unit. An index beyond Count or memory that cannot be read makes Get return 0 and Set do
 * nothing.
 */
#include "tools/devsim/sim_variable.h"

#include <optional>
#include <vector>

#include "shared/base/bit_field.h"
#include "shared/base/byte_order.h"
#include "tools/devsim/sim_memory.h"

namespace surpio::devsim {

bool TSimVariable::Overlaps(std::uint32_t address, std::uint64_t length) const noexcept {
  const std::uint64_t end = std::uint64_t{address} + length;
  // Both ends are compared in 64 bits, so a range ending at the top of the address space does not
  // wrap.
  return address < std::uint64_t{Address} + ByteSize() && Address < end;
}

std::int64_t TSimVariable::Get(const TSimMemory& memory, std::uint32_t index) const {
  if (index >= Count) return 0;
  const auto bytes = memory.Read(Address + index * ElementSize, ElementSize);
  if (!bytes) return 0;
  if (BitWidth != 0) {
    const std::int32_t raw = shared::GetBitField(*bytes, ElementSize, BitPosition, BitWidth, false);
    // Keeps only the field's BitWidth low bits, so a bit field never reads as negative; a 32-bit
    // width takes all ones because shifting by 32 is undefined.
    const auto mask = BitWidth >= 32 ? ~0u : (1u << BitWidth) - 1u;
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(raw) & mask);
  }
  const std::uint64_t raw = shared::ReadOrdinal(*bytes, ElementSize, false);
  if (!Signed || ElementSize >= 8) return static_cast<std::int64_t>(raw);
  const unsigned bits = 8 * ElementSize;
  const std::uint64_t sign = std::uint64_t{1} << (bits - 1);
  // Sign extension by flipping and subtracting the top bit: a 1-byte 0xFF gives (0x7F - 0x80) =
  // -1, and 0x7F stays 127.
  return static_cast<std::int64_t>((raw ^ sign) - sign);
}

void TSimVariable::Set(TSimMemory& memory, std::int64_t value, std::uint32_t index) const {
  if (index >= Count) return;
  const std::uint32_t at = Address + index * ElementSize;
  // Read first, so a bit field is stored into the unit's current bytes and its neighbouring fields
  // keep their bits.
  auto bytes = memory.Read(at, ElementSize);
  if (!bytes) return;
  if (BitWidth != 0) {
    shared::SetBitField(static_cast<std::int32_t>(value), ElementSize, BitPosition, BitWidth, false,
                        *bytes);
  } else {
    shared::WriteOrdinal(static_cast<std::uint64_t>(value), ElementSize, false, *bytes);
  }
  memory.Write(at, *bytes);
}

}  // namespace surpio::devsim
