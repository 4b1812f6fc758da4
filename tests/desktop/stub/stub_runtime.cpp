/*
 * Implements the stub runtime's exports on one shared process-wide state. Every call goes through
 * Dispatch, which logs it, applies any scripted failure, then sorts the export by its name into
 * create, destroy, property get or set, event setter or other method. Handles come from Create and
 * from handle outs, and every later call must pass a live one. A Set stores its value under a key
 * of handle, member and element index, and the matching Get reads it back unless a scripted answer
 * for that export name overrides it. Texts go out in two calls, measure then copy.
 */
#include "tests/desktop/stub/stub_runtime.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace surpio::stub {

namespace {

using TValue = std::variant<std::int64_t, double, std::string>;

// All stub state, reached only through Stub(). Results, Texts, Numbers and Reals are scripted per
// export name and cleared by StubReset; Store, the kept texts, Handles and the error callback
// outlive it.
struct TStub {
  std::vector<std::string> Calls;
  std::string LogText;
  std::map<std::string, bool, std::less<>> Results;
  std::map<std::string, std::string, std::less<>> Texts;
  std::map<std::string, std::int64_t, std::less<>> Numbers;
  std::map<std::string, double, std::less<>> Reals;
  // Each value keeps the alternative the Set passed, so a Get that asks for another type finds
  // nothing here.
  std::map<std::string, TValue> Store;  // handle | property | index
  // Text and number captured by the measuring call of a two-call text export, keyed by export name
  // and served by the copying call.
  std::map<std::string, std::string, std::less<>> KeptText;
  std::map<std::string, std::int64_t, std::less<>> KeptNumber;
  std::map<void*, int> Handles;  // live handle -> number
  int NextHandle = 1;
  void* ErrorUser = nullptr;
  TQVErrorCallback ErrorFn = nullptr;
};

// Function-local static, so the state is built on first use and shared by all exports and control
// calls.
TStub& Stub() {
  static TStub stub;
  return stub;
}

constexpr std::string_view kFamilies[] = {"QVProjectGroup", "QVProject",    "QVDataItemList",
                                          "QVDataItem",     "QVComProfile", "QVPluginList",
                                          "QVTargetSystem"};

enum class TShape { Create, Destroy, Get, Set, Method, EventSetter };

struct TParsed {
  TShape Shape = TShape::Method;
  std::string Member;  // property, method or event
};

TParsed Parse(std::string_view name) {
  if (name.starts_with(shared::qv::kEventSetterPrefix)) {
    return {TShape::EventSetter, std::string(name.substr(shared::qv::kEventSetterPrefix.size()))};
  }
  std::string_view family;
  for (const std::string_view f : kFamilies) {
    if (name.starts_with(f) && f.size() > family.size()) family = f;
  }
  std::string_view rest = name.substr(family.size());
  if (rest == "Create") return {TShape::Create, {}};
  if (rest == "Destroy") return {TShape::Destroy, {}};
  const std::string intf = "I" + std::string(family);
  for (const auto& [prefix, shape] :
       {std::pair{"Get", TShape::Get}, std::pair{"Set", TShape::Set}}) {
    if (rest.starts_with(prefix + intf)) {
      return {shape, std::string(rest.substr(std::strlen(prefix) + intf.size()))};
    }
  }
  return {TShape::Method, std::string(rest.substr(intf.size()))};
}

std::string PointerText(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "@%p", p);
  return text;
}

std::string ArgText(const TArg& a) {
  using K = TArg::TKind;
  // Value kinds carry no pointer, so only pointer kinds can print as null.
  if (a.Pointer == nullptr && a.Kind != K::I32 && a.Kind != K::I64 && a.Kind != K::F64) {
    return "null";
  }
  switch (a.Kind) {
    case K::Handle: {
      const auto it = Stub().Handles.find(a.Pointer);
      // Unknown or destroyed handles print as raw addresses, which makes a call on a stale handle
      // visible in the log.
      return it != Stub().Handles.end() ? "h" + std::to_string(it->second) : PointerText(a.Pointer);
    }
    case K::I32:
    case K::I64:
      return std::to_string(a.Int);
    case K::F64: {
      char text[40];
      std::snprintf(text, sizeof text, "%g", a.Real);
      return text;
    }
    case K::I32Out:
      return "&" + std::to_string(*static_cast<std::int32_t*>(a.Pointer));
    case K::Text:
      return "\"" + std::string(static_cast<const char*>(a.Pointer)) + "\"";
    case K::Buffer:
      return "buf";
    case K::Bytes:
      return "bytes";
    case K::Callback:
      return "fn";
    default:
      return "&";
  }
}

// Handles are never reused because the number only grows; each maps to its own address, 16 apart
// from the previous one, used only as a map key and in the log.
void* NewHandle() {
  TStub& stub = Stub();
  const int number = stub.NextHandle++;
  void* handle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x5100000 + number * 16));
  stub.Handles[handle] = number;
  return handle;
}

std::string KeyPrefix(const void* handle, const std::string& member) {
  return PointerText(handle) + "|" + member + "|";
}

// Empty when nothing was stored or when the stored alternative differs, for example a double from
// a Set read by an integer out.
template <typename T>
std::optional<T> StoredAs(const std::string& key) {
  const auto it = Stub().Store.find(key);
  if (it == Stub().Store.end()) return std::nullopt;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return std::nullopt;
}

// Writes the out values of one call: handles, numbers and a two-call text.
void WriteOuts(std::string_view name, std::span<TArg> outs, const std::string& key) {
  TStub& stub = Stub();
  using K = TArg::TKind;
  // A scripted number for this export name comes first, then the value a Set stored under the same
  // key, then 0.
  const auto number = [&]() -> std::int64_t {
    if (const auto it = stub.Numbers.find(name); it != stub.Numbers.end()) return it->second;
    return StoredAs<std::int64_t>(key).value_or(0);
  };
  for (std::size_t i = 0; i < outs.size(); ++i) {
    TArg& out = outs[i];
    switch (out.Kind) {
      case K::HandleOut:
        *static_cast<void**>(out.Pointer) = NewHandle();
        break;
      case K::I32Out:
        *static_cast<std::int32_t*>(out.Pointer) = static_cast<std::int32_t>(number());
        break;
      case K::I64Out:
        *static_cast<std::int64_t*>(out.Pointer) = number();
        break;
      case K::U16Out:
        *static_cast<std::uint16_t*>(out.Pointer) = static_cast<std::uint16_t>(number());
        break;
      case K::F64Out: {
        const auto it = stub.Reals.find(name);
        *static_cast<double*>(out.Pointer) =
            it != stub.Reals.end() ? it->second : StoredAs<double>(key).value_or(0.0);
        break;
      }
      case K::Buffer: {
        // The buffer, its length and perhaps a number kept beside the text.
        auto* length = static_cast<std::int32_t*>(outs[i + 1].Pointer);
        auto* beside =
            i + 2 < outs.size() ? static_cast<std::int32_t*>(outs[i + 2].Pointer) : nullptr;
        // The first call of the protocol passes no buffer: the text is measured, its length
        // written, and text and number are kept under the export name, so the copying call serves
        // the same values even if the script changes in between.
        if (out.Pointer == nullptr) {
          const auto it = stub.Texts.find(name);
          std::string text =
              it != stub.Texts.end() ? it->second : StoredAs<std::string>(key).value_or("");
          *length = static_cast<std::int32_t>(text.size());
          stub.KeptText[std::string(name)] = std::move(text);
          stub.KeptNumber[std::string(name)] = number();
        } else {
          // Copies at most the length the caller passes and writes no terminator; a length of 0 or
          // less copies nothing.
          const std::string& kept = stub.KeptText[std::string(name)];
          const std::size_t n =
              *length > 0 ? std::min(kept.size(), static_cast<std::size_t>(*length)) : 0;
          std::memcpy(out.Pointer, kept.data(), n);
        }
        if (beside != nullptr) {
          *beside = static_cast<std::int32_t>(stub.KeptNumber[std::string(name)]);
        }
        // Outs after the text group are left untouched.
        return;
      }
      default:
        break;
    }
  }
}

// Buffer counts as an out because the stub writes into it; Text is a read-only in argument.
bool IsOut(const TArg& a) {
  using K = TArg::TKind;
  return a.Kind == K::HandleOut || a.Kind == K::I32Out || a.Kind == K::I64Out ||
         a.Kind == K::F64Out || a.Kind == K::U16Out || a.Kind == K::Buffer;
}

}  // namespace

// The call is logged before anything else, so refused calls appear in StubLog too.
bool Dispatch(std::string_view name, std::span<TArg> args) {
  TStub& stub = Stub();
  std::string line(name);
  line += '(';
  for (std::size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + ArgText(args[i]);
  line += ')';
  stub.Calls.push_back(std::move(line));

  // A scripted false refuses the call with no effect: Create makes no handle and Set stores
  // nothing.
  if (const auto it = stub.Results.find(name); it != stub.Results.end() && !it->second) {
    return false;
  }
  const TParsed parsed = Parse(name);
  if (parsed.Shape == TShape::Create) {
    *static_cast<void**>(args[0].Pointer) = NewHandle();
    return true;
  }
  void* const handle = args[0].Pointer;
  // Every shape but Create takes a live handle first; after Destroy the same handle is refused.
  if (!stub.Handles.contains(handle)) return false;
  if (parsed.Shape == TShape::Destroy) {
    stub.Handles.erase(handle);
    return true;
  }
  if (parsed.Shape == TShape::EventSetter) {
    // Only OnError's user data and callback are kept; other event setters just succeed.
    if (parsed.Member == "OnError") {
      stub.ErrorUser = args[1].Pointer;
      stub.ErrorFn = reinterpret_cast<TQVErrorCallback>(args[2].Pointer);
    }
    return true;
  }
  // The in arguments after the handle; the last one is the value of a Set,
  // the others (an element index) belong to the key.
  std::vector<TArg> ins;
  std::vector<TArg> outs;
  for (std::size_t i = 1; i < args.size(); ++i) (IsOut(args[i]) ? outs : ins).push_back(args[i]);
  std::string key = KeyPrefix(handle, parsed.Member);
  // Example: a Set with handle, index 2 and value 5.0 builds the key @addr|Value|2, and stores 5.0
  // there; the Get with handle, index 2 and a double out has ins [2] and builds the same key.
  const std::size_t keyed =
      parsed.Shape == TShape::Set && !ins.empty() ? ins.size() - 1 : ins.size();
  for (std::size_t i = 0; i < keyed; ++i) key += ArgText(ins[i]) + ",";
  if (parsed.Shape == TShape::Set) {
    const TArg& value = ins.back();
    using K = TArg::TKind;
    if (value.Kind == K::F64) {
      stub.Store[key] = value.Real;
    } else if (value.Kind == K::Text) {
      stub.Store[key] = std::string(static_cast<const char*>(value.Pointer));
    } else {
      // I32 and I64 values, and any other kind, are stored from the Int field.
      stub.Store[key] = value.Int;
    }
    return true;
  }
  WriteOuts(name, outs, key);
  return true;
}

}  // namespace surpio::stub

using surpio::stub::Stub;

void StubReset(void) noexcept {
  auto& stub = Stub();
  stub.Calls.clear();
  stub.Results.clear();
  stub.Texts.clear();
  stub.Numbers.clear();
  stub.Reals.clear();
}

const char* StubLog(void) noexcept {
  auto& stub = Stub();
  stub.LogText.clear();
  for (const std::string& call : stub.Calls) stub.LogText += call + "\n";
  return stub.LogText.c_str();
}

void StubSetResult(const char* name, bool result) noexcept { Stub().Results[name] = result; }

void StubSetText(const char* name, const char* text) noexcept { Stub().Texts[name] = text; }

void StubSetNumber(const char* name, int64_t value) noexcept { Stub().Numbers[name] = value; }

void StubSetReal(const char* name, double value) noexcept { Stub().Reals[name] = value; }

bool StubRaiseError(int32_t kind, const char* text) noexcept {
  const auto& stub = Stub();
  // Returns the callback's own answer; false when no OnError setter has run.
  return stub.ErrorFn != nullptr && stub.ErrorFn(stub.ErrorUser, kind, text);
}
