/*
 * Makes and checks Argon2id password hash texts through libsodium. Process-wide cost limits, kept
 * in atomics, set the cost of every new hash. Before libsodium verifies a stored text,
 * VerifyPassword checks its length, its prefix and the cost fields written into it. libsodium is
 * initialised lazily on the first hash or verify.
 */
#include "runtime/model/password_hash.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <optional>
#include <string_view>

#include "shared/base/error.h"

namespace surpio::runtime {

namespace {

// Both start at libsodium's interactive presets; being atomic, each value is read whole while
// SetPasswordHashLimits runs on another thread.
std::atomic<unsigned long long> gOpsLimit{crypto_pwhash_OPSLIMIT_INTERACTIVE};
std::atomic<std::size_t> gMemLimit{crypto_pwhash_MEMLIMIT_INTERACTIVE};

bool SodiumReady() noexcept {
  // The static is initialised once, even with concurrent first calls, so a failed init stays
  // remembered and is not retried.
  static const bool ready = ::sodium_init() >= 0;  // safe to call again; 1 when done before
  return ready;
}

// Reads "<key><decimal>" at the front of text and drops it.
std::optional<unsigned long long> TakeNumber(std::string_view& text,
                                             std::string_view key) noexcept {
  // Example: text "m=65536,t=2,p=1$..." with key "m=" returns 65536 and leaves ",t=2,p=1$...". No
  // digits or an overflowing value gives nullopt.
  if (!text.starts_with(key)) return std::nullopt;
  text.remove_prefix(key.size());
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

// Hash texts come from project files: one whose cost settings exceed the
// strongest of libsodium's presets (or this process's own, when higher) is
// refused before it can tie up memory and time.
bool CostWithinReach(std::string_view hash) noexcept {
  constexpr std::string_view kPrefix = "$argon2id$";
  if (!hash.starts_with(kPrefix)) return false;
  hash.remove_prefix(kPrefix.size());
  // The version field is optional, but when present it must be a number followed by '$' before the
  // parameters.
  if (hash.starts_with("v=")) {
    if (!TakeNumber(hash, "v=") || !hash.starts_with('$')) return false;
    hash.remove_prefix(1);
  }
  // m= must come first and ,t= directly after it; any other order or a missing field refuses the
  // text.
  const std::optional<unsigned long long> memoryKiB = TakeNumber(hash, "m=");
  const std::optional<unsigned long long> passes = TakeNumber(hash, ",t=");
  if (!memoryKiB || !passes) return false;
  const unsigned long long maxOps =
      std::max<unsigned long long>(crypto_pwhash_OPSLIMIT_SENSITIVE, gOpsLimit.load());
  const unsigned long long maxMemKiB =
      std::max<std::size_t>(crypto_pwhash_MEMLIMIT_SENSITIVE, gMemLimit.load()) / 1024;
  return *memoryKiB <= maxMemKiB && *passes <= maxOps;
}

}  // namespace

TPasswordHashLimits DefaultPasswordHashLimits() noexcept {
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

void SetPasswordHashLimits(TPasswordHashLimits limits) {
  // Only values inside libsodium's own minimum and maximum are accepted; the current limits stay
  // unchanged on throw.
  if (limits.OpsLimit < crypto_pwhash_OPSLIMIT_MIN ||
      limits.OpsLimit > crypto_pwhash_OPSLIMIT_MAX ||
      limits.MemLimit < crypto_pwhash_MEMLIMIT_MIN ||
      limits.MemLimit > crypto_pwhash_MEMLIMIT_MAX) {
    throw shared::InvalidArgument("password hash limits out of range");
  }
  gOpsLimit = limits.OpsLimit;
  gMemLimit = limits.MemLimit;
}

TPasswordHashLimits PasswordHashLimits() noexcept { return {gOpsLimit.load(), gMemLimit.load()}; }

std::string HashPassword(std::string_view password) {
  if (!SodiumReady()) throw shared::Error("password hashing is not available");
  // The zero-filled buffer guarantees the terminator; libsodium writes a NUL-terminated text, and
  // the string is read up to it.
  std::array<char, crypto_pwhash_STRBYTES> out{};
  if (::crypto_pwhash_str(out.data(), password.data(), password.size(), gOpsLimit.load(),
                          gMemLimit.load()) != 0) {
    throw shared::Error("password hash could not be made");
  }
  return std::string(out.data());
}

bool VerifyPassword(std::string_view hash, std::string_view password) noexcept {
  // Texts of crypto_pwhash_STRBYTES or more are refused so that the copy plus a terminating NUL
  // fits the buffer. The cheap text checks run before libsodium is initialised.
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES || !CostWithinReach(hash) ||
      !SodiumReady()) {
    return false;
  }
  std::array<char, crypto_pwhash_STRBYTES> text{};
  // string_view is not NUL-terminated, but libsodium needs a C string, so the text is copied into
  // the zeroed buffer.
  hash.copy(text.data(), hash.size());
  return ::crypto_pwhash_str_verify(text.data(), password.data(), password.size()) == 0;
}

}  // namespace surpio::runtime
