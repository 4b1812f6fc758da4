#pragma once
// The common body of the exports: everything runs under one guard that
// turns any failure into a false result, and the helpers below fail (throw)
// for the handle test and for arguments the interface cannot use. Nothing
// is reported from this path; the host sees only the false result.

#include <cstdint>
#include <span>
#include <string>

#include "shared/base/error.h"
#include "shared/plugin/guarded.h"

namespace surpio::runtime {

// A handle failed its test or an argument is unusable.
class TExportFailure : public shared::Error {
 public:
  using Error::Error;
};

// Runs fn (void() or bool()); true when it returned (and returned true),
// false when anything threw.
template <class Fn>
bool ExportGuard(Fn&& fn) noexcept {
  return shared::Guarded(false, [&]() -> bool {
    if constexpr (std::is_void_v<decltype(fn())>) {
      fn();
      return true;
    } else {
      return fn();
    }
  });
}

// Fails unless condition holds.
inline void Require(bool condition, const char* what) {
  if (!condition) throw TExportFailure(what);
}

// The variable an out pointer names; fails for null.
template <class T>
[[nodiscard]] T& Out(T* pointer) {
  Require(pointer != nullptr, "out pointer is null");
  return *pointer;
}

// A text argument: NUL-terminated UTF-8, null an empty text; copied.
[[nodiscard]] inline std::string TextIn(const char* text) {
  return text != nullptr ? std::string(text) : std::string();
}

// A byte block argument (copied by the caller before the call returns):
// count bytes from data; a negative count, or null data with bytes, fail.
[[nodiscard]] inline std::span<const std::uint8_t> BytesIn(const std::uint8_t* data,
                                                           std::int32_t count) {
  Require(count >= 0, "negative byte count");
  Require(data != nullptr || count == 0, "null byte block");
  return {data, static_cast<std::size_t>(count)};
}

}  // namespace surpio::runtime
