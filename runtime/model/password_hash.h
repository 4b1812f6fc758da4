#pragma once
// The text form of a user's password hash: a salted, deliberately slow hash
// (Argon2id through libsodium) that carries its own salt and cost settings.

#include <cstddef>
#include <string>
#include <string_view>

namespace surpio::runtime {

// Cost of new hashes. Existing hashes keep the cost they were made with.
struct TPasswordHashLimits {
  unsigned long long OpsLimit;
  std::size_t MemLimit;  // bytes
};

// libsodium's interactive limits, in force until changed.
[[nodiscard]] TPasswordHashLimits DefaultPasswordHashLimits() noexcept;
// The limits new hashes are made with. Throws InvalidArgument for limits
// below libsodium's minimums (tests lower them to stay fast).
void SetPasswordHashLimits(TPasswordHashLimits limits);
[[nodiscard]] TPasswordHashLimits PasswordHashLimits() noexcept;

// A new hash text with a fresh random salt. Throws Error when the hash cannot
// be made (out of memory).
[[nodiscard]] std::string HashPassword(std::string_view password);
// True only when hash is a well-formed Argon2id hash text of password; an
// empty or foreign text never matches, nor one whose cost settings exceed
// libsodium's sensitive limits (and the limits in force, when higher).
[[nodiscard]] bool VerifyPassword(std::string_view hash, std::string_view password) noexcept;

}  // namespace surpio::runtime
