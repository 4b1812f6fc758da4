#pragma once
// Shapes that many exports share: a getter writes one value after the
// operation has run, a setter runs one operation, a text getter serves the
// two-call protocol. obtain(handle) is the family's handle test (it fails
// for anything but a live object of the family) and returns the object.

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/api/export_guard.h"
#include "runtime/api/handle_registry.h"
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
bool ExportText(void* handle, TKeptText& kept, char* buffer, std::int32_t* length, Obtain&& obtain,
                Get&& get) noexcept {
  return ExportGuard([&] {
    auto& object = obtain(handle);
    kept.Serve(buffer, length, [&]() -> std::string { return get(object); });
  });
}

// A Create export: the wrapper make() returns goes to the caller through
// out (written only when it was made).
template <class Make>
bool ExportCreate(void** out, Make&& make) noexcept {
  return ExportGuard([&] {
    void*& target = Out(out);
    auto wrapper = make();
    target = wrapper.release()->Handle();
  });
}

// A new wrapper made by make(obtain(handle)) goes to the caller through out
// (written only when it was made): views and parts a live object hands out.
template <class Obtain, class Make>
bool ExportNew(void* handle, void** out, Obtain&& obtain, Make&& make) noexcept {
  return ExportGuard([&] {
    auto& object = obtain(handle);
    void*& target = Out(out);
    auto wrapper = make(object);
    target = wrapper.release()->Handle();
  });
}

// A Destroy export: frees the live wrapper of class T behind handle.
template <class T>
bool ExportDestroy(void* handle) noexcept {
  return ExportGuard([&] {
    T* wrapper = FindHandle<T>(handle);
    Require(wrapper != nullptr, "not a handle of this family");
    std::unique_ptr<T> owned(wrapper);
  });
}

}  // namespace surpio::runtime
