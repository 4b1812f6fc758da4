#pragma once
// Copies of names, NUL-terminated, packed into large blocks: the tables of a
// firmware image hold hundreds of thousands of short names, and a block of
// their own for each would cost an allocation and its overhead every time.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace surpio::dbgsym {

class TNamePool {
 public:
  TNamePool() = default;
  TNamePool(const TNamePool&) = delete;
  TNamePool& operator=(const TNamePool&) = delete;

  // A copy of text, valid while the pool lives; null for an empty text (the
  // tables' form of no name).
  [[nodiscard]] const char* Add(std::string_view text);

 private:
  static constexpr std::size_t kBlockSize = std::size_t{256} << 10;

  std::vector<std::unique_ptr<char[]>> FBlocks;
  char* FNext = nullptr;
  std::size_t FLeft = 0;
};

}  // namespace surpio::dbgsym
