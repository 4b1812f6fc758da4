/*
 * Exercises password hashing and checking on argon2id hash strings. A fixture lowers the cost
 * limits for each test and restores them afterwards, so hashing stays quick. The tests show that
 * each hash carries a fresh salt, that wrong, empty or foreign texts never verify, that hashes
 * whose stored costs are too high are refused, and that invalid limits are rejected.
 */
#include "runtime/model/password_hash.h"

#include <gtest/gtest.h>

#include "shared/base/error.h"

namespace surpio::runtime {
namespace {

// Cheap hashes for tests; the defaults stay libsodium's interactive limits.
class PasswordHash : public ::testing::Test {
 protected:
  void SetUp() override {
    // The limits are global, so SetUp saves them and TearDown puts them back for the tests that
    // follow.
    FSaved = PasswordHashLimits();
    SetPasswordHashLimits({1, 8192});
  }
  void TearDown() override { SetPasswordHashLimits(FSaved); }
  TPasswordHashLimits FSaved{};
};

TEST_F(PasswordHash, HashesAreSaltedAndVerify) {
  const std::string first = HashPassword("correct horse");
  const std::string second = HashPassword("correct horse");
  EXPECT_NE(first, second);  // a fresh salt each time
  // An rfind from position 0 checks only for the prefix.
  EXPECT_EQ(first.rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(first.find("correct"), std::string::npos);
  EXPECT_TRUE(VerifyPassword(first, "correct horse"));
  EXPECT_TRUE(VerifyPassword(second, "correct horse"));
  EXPECT_FALSE(VerifyPassword(first, "correct horsE"));
  EXPECT_FALSE(VerifyPassword(first, ""));
  // An empty password still hashes and verifies against its own hash.
  EXPECT_TRUE(VerifyPassword(HashPassword(""), ""));
}

TEST_F(PasswordHash, ForeignTextsNeverMatch) {
  for (const std::string& text : {std::string(), std::string("plain"), std::string(200, 'x'),
                                  std::string("$argon2id$v=19$m=8,t=1,p=1$AAAA$AAAA")}) {
    EXPECT_FALSE(VerifyPassword(text, "plain")) << text;
    EXPECT_FALSE(VerifyPassword(text, "")) << text;
  }
}

// Hash texts come from files: costs beyond libsodium's sensitive presets are
// refused before any work is done, even for a hash that is otherwise right.
TEST_F(PasswordHash, CostlyHashesFromFilesAreRefused) {
  struct Case {
    unsigned long long Ops;
    bool Verifies;
  };
  // Each hash is made with the case's ops count, then checked under the cheap limits. The result
  // depends on the cost stored in the hash: 4 verifies and 5 does not.
  for (const Case c : {Case{4, true}, Case{5, false}}) {
    SetPasswordHashLimits({c.Ops, 8192});
    const std::string hash = HashPassword("pw");
    SetPasswordHashLimits({1, 8192});
    EXPECT_EQ(VerifyPassword(hash, "pw"), c.Verifies) << hash;
  }
  // A hash text that asks for far more memory is refused, and so is the argon2i variant.
  EXPECT_FALSE(VerifyPassword("$argon2id$v=19$m=4194304,t=1,p=1$c2FsdHNhbHQ$aGFzaGhhc2g", "pw"));
  EXPECT_FALSE(VerifyPassword("$argon2i$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$aGFzaGhhc2g", "pw"));
}

TEST_F(PasswordHash, LimitsAreChecked) {
  // An ops count of 0 or a memory limit of 1024 is rejected.
  EXPECT_THROW(SetPasswordHashLimits({0, 8192}), shared::InvalidArgument);
  EXPECT_THROW(SetPasswordHashLimits({1, 1024}), shared::InvalidArgument);
  const TPasswordHashLimits defaults = DefaultPasswordHashLimits();
  EXPECT_GE(defaults.OpsLimit, 2u);
  EXPECT_GE(defaults.MemLimit, 64u * 1024 * 1024);
}

}  // namespace
}  // namespace surpio::runtime
