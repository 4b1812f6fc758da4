#pragma once
// Sets a flag for the length of a scope and gives it back its previous value
// when the scope ends, also when an exception leaves it; scopes may nest.

namespace surpio::runtime {

class TFlagGuard {
 public:
  explicit TFlagGuard(bool& flag) noexcept : FFlag(flag), FOld(flag) { FFlag = true; }
  ~TFlagGuard() { FFlag = FOld; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

 private:
  bool& FFlag;
  const bool FOld;
};

}  // namespace surpio::runtime
