#include "plugins/dbgsym_elf/name_pool.h"

#include <algorithm>
#include <cstring>

namespace surpio::dbgsym {

const char* TNamePool::Add(std::string_view text) {
  if (text.empty()) return nullptr;
  const std::size_t size = text.size() + 1;
  if (size > FLeft) {
    // A name longer than a block gets a block of its own.
    const std::size_t blockSize = std::max(size, kBlockSize);
    FBlocks.push_back(std::make_unique_for_overwrite<char[]>(blockSize));
    FNext = FBlocks.back().get();
    FLeft = blockSize;
  }
  char* copy = FNext;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  FNext += size;
  FLeft -= size;
  return copy;
}

}  // namespace surpio::dbgsym
