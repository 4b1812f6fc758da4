#include "runtime/model/password_hash.h"

#include <sodium.h>

#include <array>
#include <atomic>

#include "shared/base/error.h"

namespace surpio::runtime {

namespace {

std::atomic<unsigned long long> gOpsLimit{crypto_pwhash_OPSLIMIT_INTERACTIVE};
std::atomic<std::size_t> gMemLimit{crypto_pwhash_MEMLIMIT_INTERACTIVE};

bool SodiumReady() noexcept {
  static const bool ready = ::sodium_init() >= 0;  // safe to call again; 1 when done before
  return ready;
}

}  // namespace

TPasswordHashLimits DefaultPasswordHashLimits() noexcept {
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

void SetPasswordHashLimits(TPasswordHashLimits limits) {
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
  std::array<char, crypto_pwhash_STRBYTES> out{};
  if (::crypto_pwhash_str(out.data(), password.data(), password.size(), gOpsLimit.load(),
                          gMemLimit.load()) != 0) {
    throw shared::Error("password hash could not be made");
  }
  return std::string(out.data());
}

bool VerifyPassword(std::string_view hash, std::string_view password) noexcept {
  if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES || !SodiumReady()) return false;
  std::array<char, crypto_pwhash_STRBYTES> text{};
  hash.copy(text.data(), hash.size());
  return ::crypto_pwhash_str_verify(text.data(), password.data(), password.size()) == 0;
}

}  // namespace surpio::runtime
