#pragma once
// What a simulated device's firmware does between requests: values that move
// with time and answers to what the host writes. The device calls it with its
// lock held, so a behaviour touches the memory it is handed and nothing else
// that the device guards.

#include <cstddef>
#include <cstdint>
#include <span>

namespace surpio::devsim {

class TSimMemory;

class TSimBehaviour {
 public:
  virtual ~TSimBehaviour() = default;

  // ticks more ticks of device time have passed (0 once when the behaviour is
  // attached, so it can put its start values in place).
  virtual void Advance(TSimMemory& memory, std::uint64_t ticks) = 0;
  // A data write the device takes is about to change memory: memory still
  // holds the old bytes, data the new ones from address on.
  virtual void Writing(const TSimMemory& memory, std::uint32_t address,
                       std::span<const std::uint8_t> data) {
    (void)memory;
    (void)address;
    (void)data;
  }
  // The host wrote [address, address + length) with a data write.
  virtual void Written(TSimMemory& memory, std::uint32_t address, std::size_t length) {
    (void)memory;
    (void)address;
    (void)length;
  }
  // The device answered a data read of [address, address + length).
  virtual void ReadAnswered(const TSimMemory& memory, std::uint32_t address, std::size_t length) {
    (void)memory;
    (void)address;
    (void)length;
  }
  // The reset command restarted the application.
  virtual void Restarted(TSimMemory& memory) { (void)memory; }
};

}  // namespace surpio::devsim
