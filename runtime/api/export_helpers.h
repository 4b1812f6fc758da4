#pragma once
// Shapes that many exports share: a getter writes one value after the
// operation has run, a setter runs one operation, a text getter serves the
// two-call protocol. obtain(handle) is the family's handle test (it fails
// for anything but a live object of the family) and returns the object.

#include <cstdint>
#include <string>

#include "runtime/api/export_guard.h"
#include "runtime/api/kept_text.h"

namespace surpio::runtime {

// *out := get(obtain(handle)).
template <class T, class Obtain, class Get>
bool ExportGet(void* handle, T* out, Obtain&& obtain, Get&& get) noexcept {
  return ExportGuard([&] {
    auto& object = obtain(handle);
    T& target = Out(out);
    const T value = static_cast<T>(get(object));
    target = value;
  });
}

// set(obtain(handle)).
template <class Obtain, class Set>
bool ExportSet(void* handle, Obtain&& obtain, Set&& set) noexcept {
  return ExportGuard([&] { set(obtain(handle)); });
}

// The two-call text get(obtain(handle)) through kept.
template <class Obtain, class Get>
bool ExportText(void* handle, TKeptText& kept, char* buffer, std::int32_t* length,
                Obtain&& obtain, Get&& get) noexcept {
  return ExportGuard([&] {
    auto& object = obtain(handle);
    kept.Serve(buffer, length, [&]() -> std::string { return get(object); });
  });
}

}  // namespace surpio::runtime
