#pragma once
// The project's exception hierarchy. Inside a deliverable failures are
// exceptions; they stop at the extern "C" edge.
//
// Naming rule for exception classes: each derives from Error (directly or
// through one of the kinds below), carries no "T" prefix (that marks the
// system's object classes) and is named for what failed, ending in "Error":
// DebugInfoBlobError is the FormatError of a device's debug-information blob,
// LoadRefusedError the loader's refusal of a file. InvalidArgument keeps the
// standard library's name for a refused argument.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace surpio::shared {

// Base of every error the project throws on purpose.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Malformed input (a file, a frame, a stream); Offset is where it went wrong.
class FormatError : public Error {
 public:
  FormatError(std::uint64_t offset, const std::string& what)
      : Error(what + " (at offset " + std::to_string(offset) + ")"), FOffset(offset) {}
  explicit FormatError(const std::string& what) : Error(what) {}
  [[nodiscard]] std::uint64_t Offset() const noexcept { return FOffset; }

 private:
  std::uint64_t FOffset = 0;
};

// A failing operating-system call on a file, device or library; Path names it.
class IoError : public Error {
 public:
  IoError(std::string path, const std::string& what)
      : Error(path.empty() ? what : what + ": " + path), FPath(std::move(path)) {}
  [[nodiscard]] const std::string& Path() const noexcept { return FPath; }

 private:
  std::string FPath;
};

// A peer that broke the wire protocol (bad CRC, wrong reply code, time-out).
class ProtocolError : public Error {
 public:
  using Error::Error;
};

// A caller handed a value outside what the operation accepts.
class InvalidArgument : public Error {
 public:
  using Error::Error;
};

}  // namespace surpio::shared
