#pragma once
// A firmware file mapped read-only, so that a load reads it in place rather
// than copying it, and the guard that keeps a file shortened during the load
// from ending the process.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace surpio::dbgsym {

class TMappedFile {
 public:
  // Maps the file at path read-only and private. Throws shared::IoError when
  // it cannot be opened, examined or mapped, shared::FormatError when it is
  // larger than maxSize. An empty file maps to no bytes.
  TMappedFile(const std::filesystem::path& path, std::uintmax_t maxSize);
  ~TMappedFile();
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;

  // The file's bytes as they were when it was mapped, as far as the file
  // still holds them: read them only while a TMappingGuard of this file lives.
  [[nodiscard]] std::span<const std::uint8_t> Bytes() const noexcept {
    return {static_cast<const std::uint8_t*>(FAddress), FSize};
  }
  // The mapped pages: the bytes rounded up to whole pages.
  [[nodiscard]] std::size_t MappedSize() const noexcept { return FMappedSize; }

 private:
  void* FAddress = nullptr;
  std::size_t FSize = 0;
  std::size_t FMappedSize = 0;
};

// A page of a mapping that the file no longer backs (it was shortened after
// mapping, or its storage failed) raises SIGBUS when read. While a guard
// lives, such a read of its file's pages reads zeros instead, and Faulted()
// tells afterwards; every other SIGBUS goes on to the handler that was there
// before. The handler is installed while at least one guard lives, on any
// thread: the guards of all threads share one table of mappings, changed
// under one lock and read by the handler without it.
class TMappingGuard {
 public:
  // Throws shared::Error when too many guards live at once.
  explicit TMappingGuard(const TMappedFile& file);
  ~TMappingGuard();
  TMappingGuard(const TMappingGuard&) = delete;
  TMappingGuard& operator=(const TMappingGuard&) = delete;

  // True once a read met a page that the file no longer backs: what was read
  // from there on is zeros, not the file.
  [[nodiscard]] bool Faulted() const noexcept;

 private:
  std::size_t FSlot;
};

}  // namespace surpio::dbgsym
