#pragma once
// Shared state of the test plug-ins that the host's tests load. Each test
// plug-in compiles fixture.cpp itself, so every library has its own copy.
//
// Configured by compile definitions (texts as bare words):
//   SURPIO_FIXTURE_KIND         the kind GetFlags reports
//   SURPIO_FIXTURE_FLAGS        extra flag bits
//   SURPIO_FIXTURE_ID           identifier (without it: no GetID export)
//   SURPIO_FIXTURE_DESCRIPTION  description
//   SURPIO_FIXTURE_NO_FLAGS     no GetFlags export
//   SURPIO_FIXTURE_NO_EXTRAS    no localization, callback or Test exports

#include <cstdint>
#include <string>
#include <vector>

#include "shared/plugin/plugin_interface.h"

#ifndef SURPIO_FIXTURE_FLAGS
#define SURPIO_FIXTURE_FLAGS 0
#endif

#define SURPIO_FIXTURE_STR2(x) #x
#define SURPIO_FIXTURE_STR(x) SURPIO_FIXTURE_STR2(x)

namespace surpio::testplugin {

// PropGet(any handle, kCallCountIndex) answers how many export calls the
// library has seen, without counting itself: the tests' way to see whether a
// host wrapper called through.
inline constexpr std::uint32_t kCallCountIndex = 99;

struct TInstance {
  std::intptr_t Property1 = 5;  // PropGet/PropSet index 1
  std::string Config;           // PropLoad text
  std::string SavedConfig;      // handed out by PropSave
  void* Target = nullptr;
  shared::TPluginLogCallback Log = nullptr;
  shared::TPluginProgressCallback Progress = nullptr;
  bool Connected = false;
  std::vector<std::uint8_t> Buffer;  // sent bytes, read back by receives
  std::u16string Text;               // UTF-16 text handed out
  std::u16string DriverPath;
  std::string DriverConfig;
  std::vector<shared::TAppSegment> Segments;
  std::vector<std::vector<std::uint8_t>> SegmentData;
  shared::TDebugInfoTables Tables{};
  bool TablesValid = false;
};

void CountCall() noexcept;
// The live instance behind handle, null for null or a foreign value.
TInstance* Live(void* handle) noexcept;
// Live(handle), or the default object for a null handle.
TInstance* LiveOrDefault(void* handle) noexcept;

}  // namespace surpio::testplugin
