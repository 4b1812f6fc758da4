#pragma once
// A stand-in runtime library made from the export manifest for the binding's
// tests: every export records its call, answers true unless told otherwise,
// keeps what a Set export stores for the matching Get export (per handle and
// element index), hands out fresh handles, and serves texts by the real
// two-call protocol. The control exports below script it.

#include <cstdint>
#include <span>
#include <string_view>

#include "shared/qv_api/qv_exports.h"

namespace surpio::stub {

// One argument of an export call, by its C type.
struct TArg {
  enum class TKind : std::uint8_t {
    Handle,
    HandleOut,
    I32,
    I32Out,
    I64,
    I64Out,
    F64,
    F64Out,
    U16Out,
    Text,
    Buffer,
    Bytes,
    Callback
  };
  TKind Kind;
  void* Pointer = nullptr;  // every pointer kind
  std::int64_t Int = 0;     // I32, I64
  double Real = 0;          // F64

  TArg(void* p) : Kind(TKind::Handle), Pointer(p) {}
  TArg(void** p) : Kind(TKind::HandleOut), Pointer(p) {}
  TArg(std::int32_t v) : Kind(TKind::I32), Int(v) {}
  TArg(std::int32_t* p) : Kind(TKind::I32Out), Pointer(p) {}
  TArg(std::int64_t v) : Kind(TKind::I64), Int(v) {}
  TArg(std::int64_t* p) : Kind(TKind::I64Out), Pointer(p) {}
  TArg(double v) : Kind(TKind::F64), Real(v) {}
  TArg(double* p) : Kind(TKind::F64Out), Pointer(p) {}
  TArg(std::uint16_t* p) : Kind(TKind::U16Out), Pointer(p) {}
  TArg(const char* p) : Kind(TKind::Text), Pointer(const_cast<char*>(p)) {}
  TArg(char* p) : Kind(TKind::Buffer), Pointer(p) {}
  TArg(const std::uint8_t* p) : Kind(TKind::Bytes), Pointer(const_cast<std::uint8_t*>(p)) {}
  template <typename R, typename... P>
  TArg(R (*fn)(P...)) : Kind(TKind::Callback), Pointer(reinterpret_cast<void*>(fn)) {}
};

bool Dispatch(std::string_view name, std::span<TArg> args);

template <typename... A>
bool Call(std::string_view name, A... args) noexcept {
  try {
    TArg list[] = {TArg(args)...};
    return Dispatch(name, list);
  } catch (...) {
    return false;
  }
}

}  // namespace surpio::stub

// Control exports of the stub (not part of the runtime's interface).
extern "C" {
// Forgets the calls and the scripted answers; handles, stored values and
// callbacks stay.
SURPIO_EXPORT void StubReset(void) noexcept;
// The calls so far, one line each: Name(arg, ...). Handles show as h<n>,
// other pointers as @<address>, out pointers as &<value on entry>, buffers as
// buf or null. Valid until the next control call.
SURPIO_EXPORT const char* StubLog(void) noexcept;
// The result export name gives from now on.
SURPIO_EXPORT void StubSetResult(const char* name, bool result) noexcept;
// What export name writes: its text, its integer outs (also the number kept
// beside a text) and its double outs.
SURPIO_EXPORT void StubSetText(const char* name, const char* text) noexcept;
SURPIO_EXPORT void StubSetNumber(const char* name, int64_t value) noexcept;
SURPIO_EXPORT void StubSetReal(const char* name, double value) noexcept;
// Raises OnError through the callback registered last; false without one.
SURPIO_EXPORT bool StubRaiseError(int32_t kind, const char* text) noexcept;
}
