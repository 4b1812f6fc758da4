/*
 * Copies and compares the command parameter classes, and checks that a command's parameters are of
 * the class its code expects. Each Assign and IsEqual first runs its parent's version and then
 * handles its own fields. A dynamic_cast decides whether the other object has those fields.
 */
#include "runtime/kernel/com_command.h"

namespace surpio::runtime {

namespace {

// The other object as T, or null when it is absent or of another class.
template <class T>
const T* As(const TComCommandParams* other) noexcept {
  // dynamic_cast of a null pointer yields null, so callers can pass an absent object.
  return dynamic_cast<const T*>(other);
}

}  // namespace

void TComCommandParams::Assign(const TComCommandParams& source) { SystemID = source.SystemID; }

bool TComCommandParams::IsEqual(const TComCommandParams* other) const {
  return other != nullptr && other->SystemID == SystemID;
}

void TTextParams::Assign(const TComCommandParams& source) {
  TComCommandParams::Assign(source);
  // A source of another class leaves Text as it was; only the parent's SystemID is copied.
  if (const auto* s = As<TTextParams>(&source)) Text = s->Text;
}

bool TTextParams::IsEqual(const TComCommandParams* other) const {
  const auto* o = As<TTextParams>(other);
  // The class check comes first, so an object that is not a TTextParams answers false before any
  // field is compared.
  return o != nullptr && TComCommandParams::IsEqual(other) && o->Text == Text;
}

void TIntParams::Assign(const TComCommandParams& source) {
  TComCommandParams::Assign(source);
  if (const auto* s = As<TIntParams>(&source)) Value = s->Value;
}

bool TIntParams::IsEqual(const TComCommandParams* other) const {
  const auto* o = As<TIntParams>(other);
  return o != nullptr && TComCommandParams::IsEqual(other) && o->Value == Value;
}

void TDataParams::Assign(const TComCommandParams& source) {
  TComCommandParams::Assign(source);
  if (const auto* s = As<TDataParams>(&source)) {
    Data = s->Data;  // copies: the source keeps its own arrays
    Mask = s->Mask;
  }
}

bool TDataParams::IsEqual(const TComCommandParams* other) const {
  const auto* o = As<TDataParams>(other);
  // Vectors compare element by element, so two empty masks are equal.
  return o != nullptr && TComCommandParams::IsEqual(other) && o->Data == Data && o->Mask == Mask;
}

void TDataPathParams::Assign(const TComCommandParams& source) {
  // Data and Mask come through TDataParams::Assign; Path is copied only from a TDataPathParams
  // source.
  TDataParams::Assign(source);
  if (const auto* s = As<TDataPathParams>(&source)) Path = s->Path;
}

bool TDataPathParams::IsEqual(const TComCommandParams* other) const {
  const auto* o = As<TDataPathParams>(other);
  return o != nullptr && TDataParams::IsEqual(other) && o->Path == Path;
}

void TAddressParams::Assign(const TComCommandParams& source) {
  TDataParams::Assign(source);
  if (const auto* s = As<TAddressParams>(&source)) Address = s->Address;
}

bool TAddressParams::IsEqual(const TComCommandParams* other) const {
  const auto* o = As<TAddressParams>(other);
  return o != nullptr && TDataParams::IsEqual(other) && o->Address == Address;
}

void TAddressDelayParams::Assign(const TComCommandParams& source) {
  TAddressParams::Assign(source);
  if (const auto* s = As<TAddressDelayParams>(&source)) Delay = s->Delay;
}

bool TAddressDelayParams::IsEqual(const TComCommandParams* other) const {
  const auto* o = As<TAddressDelayParams>(other);
  return o != nullptr && TAddressParams::IsEqual(other) && o->Delay == Delay;
}

void TAddressRangeParams::Assign(const TComCommandParams& source) {
  // The class derives from TTextParams, so the package file name in Text is copied by the parent's
  // Assign.
  TTextParams::Assign(source);
  if (const auto* s = As<TAddressRangeParams>(&source)) {
    StartAddress = s->StartAddress;
    EndAddress = s->EndAddress;
  }
}

bool TAddressRangeParams::IsEqual(const TComCommandParams* other) const {
  const auto* o = As<TAddressRangeParams>(other);
  return o != nullptr && TTextParams::IsEqual(other) && o->StartAddress == StartAddress &&
         o->EndAddress == EndAddress;
}

void TAddressCountParams::Assign(const TComCommandParams& source) {
  TIntParams::Assign(source);
  // Value, the byte count of the read, is copied by TIntParams::Assign.
  if (const auto* s = As<TAddressCountParams>(&source)) Address = s->Address;
}

bool TAddressCountParams::IsEqual(const TComCommandParams* other) const {
  const auto* o = As<TAddressCountParams>(other);
  return o != nullptr && TIntParams::IsEqual(other) && o->Address == Address;
}

bool ParamsFitCode(TComCommandCode code, const TComCommandParams* params) noexcept {
  switch (code) {
    case TComCommandCode::ccNone:
      return true;
    case TComCommandCode::ccAppMode:
    case TComCommandCode::ccBootMode:
    case TComCommandCode::ccConnect:
    case TComCommandCode::ccDisconnect:
    case TComCommandCode::ccInfo:
    case TComCommandCode::ccReopen:
    case TComCommandCode::ccResetToBoot:
    case TComCommandCode::ccReset:
    case TComCommandCode::ccUploadDebugInfo:
      // Codes that carry only a target subsystem accept any non-null parameter object.
      return params != nullptr;
    case TComCommandCode::ccDownload:
      return As<TDataPathParams>(params) != nullptr;
    case TComCommandCode::ccRead:
      return As<TAddressCountParams>(params) != nullptr;
    case TComCommandCode::ccReadCollection:
    case TComCommandCode::ccWriteCollection:
    case TComCommandCode::ccTerminal:
      return As<TTextParams>(params) != nullptr;
    case TComCommandCode::ccWrite:
    case TComCommandCode::ccWriteAndDelay:
    case TComCommandCode::ccWriteWithoutReply:
      // A descendant passes too, so a ccWrite carrying TAddressDelayParams fits.
      return As<TAddressParams>(params) != nullptr;
    case TComCommandCode::ccTerminalRawData:
      return As<TIntParams>(params) != nullptr;
    case TComCommandCode::ccUpload:
      return As<TAddressRangeParams>(params) != nullptr;
  }
  // Reached only for a number that names no code, such as 16 cast to the enum.
  return false;  // a code outside the table
}

}  // namespace surpio::runtime
