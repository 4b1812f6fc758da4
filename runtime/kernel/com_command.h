#pragma once
// Commands of a communication thread's queue: a one-byte code and the
// parameter object that travels with it.
//
// A parameter object owns everything it holds: byte arrays are copied in by
// the value constructors and by Assign, so nothing the caller keeps is ever
// shared with the worker thread.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace surpio::runtime {

// Codes of the worker queue. The numbers are fixed (the host sees them in the
// command event) and deliberately not contiguous: 16 is unused.
enum class TComCommandCode : std::uint8_t {
  ccNone = 0,                // no parameters: the worker's idle work
  ccAppMode = 1,             // TComCommandParams
  ccBootMode = 2,            // TComCommandParams
  ccConnect = 3,             // TComCommandParams
  ccDownload = 4,            // TDataPathParams
  ccDisconnect = 5,          // TComCommandParams
  ccInfo = 6,                // TComCommandParams
  ccRead = 7,                // TAddressCountParams
  ccReadCollection = 8,      // TTextParams: Text is the read collection's id
  ccReopen = 9,              // TComCommandParams
  ccResetToBoot = 10,        // TComCommandParams
  ccReset = 11,              // TComCommandParams
  ccWrite = 12,              // TAddressParams (TAddressDelayParams in practice)
  ccWriteAndDelay = 13,      // TAddressParams (TAddressDelayParams in practice)
  ccWriteWithoutReply = 14,  // TAddressParams
  ccWriteCollection = 15,    // TTextParams: Text is the write collection's id
  ccTerminal = 17,           // TTextParams: the query text
  ccTerminalRawData = 18,    // TIntParams: 0 raw terminal mode, 1 protocol mode
  ccUpload = 19,             // TAddressRangeParams: Text is the package file
  ccUploadDebugInfo = 20,    // TComCommandParams
};

// Root of the parameter classes: the target subsystem the command is for.
//
// Assign copies the fields that both objects have: every class first runs its
// parent's Assign and then copies its own fields only when the source is of
// its own class (or a descendant); a source of an unrelated class leaves them.
// IsEqual is false for a null other; it is meant for parameters of the same
// command code, which always carry the same class. Compared with an object of
// another class it answers false.
class TComCommandParams {
 public:
  TComCommandParams() = default;
  explicit TComCommandParams(std::int32_t systemId) : SystemID(systemId) {}
  virtual ~TComCommandParams() = default;

  TComCommandParams(const TComCommandParams&) = delete;
  TComCommandParams& operator=(const TComCommandParams&) = delete;

  virtual void Assign(const TComCommandParams& source);
  [[nodiscard]] virtual bool IsEqual(const TComCommandParams* other) const;

  std::int32_t SystemID = 0;
};

class TTextParams : public TComCommandParams {
 public:
  TTextParams() = default;
  TTextParams(std::int32_t systemId, std::string_view text)
      : TComCommandParams(systemId), Text(text) {}

  void Assign(const TComCommandParams& source) override;
  // Texts compare as exact byte strings (letter case counts).
  [[nodiscard]] bool IsEqual(const TComCommandParams* other) const override;

  std::string Text;
};

class TIntParams : public TComCommandParams {
 public:
  TIntParams() = default;
  TIntParams(std::int32_t systemId, std::int32_t value)
      : TComCommandParams(systemId), Value(value) {}

  void Assign(const TComCommandParams& source) override;
  [[nodiscard]] bool IsEqual(const TComCommandParams* other) const override;

  std::int32_t Value = 0;
};

// Bytes to write and an optional bit mask over them (empty: every bit).
// Both arrays are the object's own copies; they compare by content.
class TDataParams : public TComCommandParams {
 public:
  TDataParams() = default;
  TDataParams(std::int32_t systemId, std::span<const std::uint8_t> data,
              std::span<const std::uint8_t> mask)
      : TComCommandParams(systemId),
        Data(data.begin(), data.end()),
        Mask(mask.begin(), mask.end()) {}

  void Assign(const TComCommandParams& source) override;
  [[nodiscard]] bool IsEqual(const TComCommandParams* other) const override;

  std::vector<std::uint8_t> Data;
  std::vector<std::uint8_t> Mask;
};

// A firmware package file to download; Mask stays empty.
class TDataPathParams : public TDataParams {
 public:
  TDataPathParams() = default;
  TDataPathParams(std::int32_t systemId, std::span<const std::uint8_t> data, std::string_view path)
      : TDataParams(systemId, data, {}), Path(path) {}

  void Assign(const TComCommandParams& source) override;
  [[nodiscard]] bool IsEqual(const TComCommandParams* other) const override;

  std::string Path;
};

// Bytes (with mask) to write at a target address.
class TAddressParams : public TDataParams {
 public:
  TAddressParams() = default;
  TAddressParams(std::int32_t systemId, std::span<const std::uint8_t> data,
                 std::span<const std::uint8_t> mask, std::uint32_t address)
      : TDataParams(systemId, data, mask), Address(address) {}

  void Assign(const TComCommandParams& source) override;
  [[nodiscard]] bool IsEqual(const TComCommandParams* other) const override;

  std::uint32_t Address = 0;
};

// A write followed by a pause of Delay milliseconds.
class TAddressDelayParams : public TAddressParams {
 public:
  TAddressDelayParams() = default;
  TAddressDelayParams(std::int32_t systemId, std::span<const std::uint8_t> data,
                      std::span<const std::uint8_t> mask, std::uint32_t address, std::int32_t delay)
      : TAddressParams(systemId, data, mask, address), Delay(delay) {}

  void Assign(const TComCommandParams& source) override;
  [[nodiscard]] bool IsEqual(const TComCommandParams* other) const override;

  std::int32_t Delay = 0;
};

// An upload of target memory [StartAddress, EndAddress) into the package file
// named by Text. The range is empty when EndAddress <= StartAddress.
class TAddressRangeParams : public TTextParams {
 public:
  TAddressRangeParams() = default;
  TAddressRangeParams(std::int32_t systemId, std::string_view text) : TTextParams(systemId, text) {}

  void Assign(const TComCommandParams& source) override;
  [[nodiscard]] bool IsEqual(const TComCommandParams* other) const override;

  // Bytes in the range; 0 when it is empty.
  [[nodiscard]] std::uint32_t Length() const noexcept {
    return EndAddress > StartAddress ? EndAddress - StartAddress : 0;
  }

  std::uint32_t StartAddress = 0;
  std::uint32_t EndAddress = 0;
};

// A read of Value bytes from Address.
class TAddressCountParams : public TIntParams {
 public:
  TAddressCountParams() = default;
  TAddressCountParams(std::int32_t systemId, std::uint32_t address, std::int32_t count)
      : TIntParams(systemId, count), Address(address) {}

  void Assign(const TComCommandParams& source) override;
  [[nodiscard]] bool IsEqual(const TComCommandParams* other) const override;

  std::uint32_t Address = 0;
};

// One element of the worker queue. The queue owns Params from the hand-over
// on; the worker frees it after the command has run. Params may be null only
// for ccNone.
struct TComCommand {
  TComCommandCode Code = TComCommandCode::ccNone;
  std::unique_ptr<TComCommandParams> Params;
};

// True when params is of the class that code expects (a descendant counts):
// ccNone takes anything (its parameters are not used). The worker refuses a
// command that fails this test.
[[nodiscard]] bool ParamsFitCode(TComCommandCode code, const TComCommandParams* params) noexcept;

}  // namespace surpio::runtime
