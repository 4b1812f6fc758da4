// Small packages that would cut their text into millions of tiny segments:
// the segment list stays within a multiple of the data it holds, and the text
// is never held whole. The inputs are made here from their description, not
// stored.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plugins/appcodeckq_kqf/byte_transform.h"
#include "plugins/appcodeckq_kqf/firmware_package.h"
#include "plugins/appcodeckq_kqf/intel_hex.h"
#include "shared/base/error.h"
#include "shared/plugin/plugin_interface.h"
#include "tests/plugins/appcodeckq_kqf/codec_test_support.h"

namespace surpio::codec {
namespace {

using test::Record;

// runs runs of length bytes each, every run at offset 0 of its own 64 KiB
// block when spread, else all at the same address.
std::string Runs(std::size_t runs, std::uint8_t length, bool spread) {
  std::string text;
  const std::vector<std::uint8_t> data(length, 0x5A);
  for (std::size_t r = 0; r < runs; ++r) {
    if (spread) {
      text += Record(IntelHex::kRecordExtendedLinear, 0,
                     {static_cast<std::uint8_t>(r >> 8), static_cast<std::uint8_t>(r)});
      text += "\n";
    }
    text += Record(IntelHex::kRecordData, 0, data) + "\n";
  }
  return text;
}

std::string ReadFailure(const std::string& text, std::int32_t segmentSize, TSegmentList& list) {
  try {
    EXPECT_EQ(IntelHex::ReadSegments(text, segmentSize, list), shared::kCodecOk);
  } catch (const shared::FormatError& e) {
    EXPECT_TRUE(list.Empty());
    return e.what();
  }
  return "";
}

// As large a text as a package may hold, of records of length bytes all at
// address 0: each becomes a segment of its own. The package is below 10 KB.
std::vector<std::uint8_t> SameAddressRecordsPackage(std::size_t length) {
  const std::string header = FirmwarePackage::HeaderText("KQ");
  test::TPackageParts parts{header, header, false, "", ""};
  const std::string line =
      Record(IntelHex::kRecordData, 0, std::vector<std::uint8_t>(length, 0x00)) + "\n";
  const std::size_t lines =
      (FirmwarePackage::kMaxPackageTextSize - test::PackageText(parts).size()) / line.size();
  parts.HexText.reserve(lines * line.size());
  for (std::size_t i = 0; i < lines; ++i) parts.HexText += line;
  return test::BuildPackage(parts);
}

// One-byte records: millions of runs, far beyond the run budget.
const std::vector<std::uint8_t>& OneByteRecordsPackage() {
  static const std::vector<std::uint8_t> image = SameAddressRecordsPackage(1);
  return image;
}

TEST(PackageBudget, FiveMillionOneByteRecordsAtOneAddressAreRefused) {
  const std::vector<std::uint8_t>& image = OneByteRecordsPackage();
  ASSERT_LT(image.size(), 10'000u);

  // Refused after the free runs, not after millions of segments (the first
  // pass over the text, which any package takes, is what costs time here).
  TSegmentList list;
  EXPECT_EQ(FirmwarePackage::DecodeImage(image, TSettings{}, list), shared::kCodecFormatError);
  EXPECT_TRUE(list.Empty());
}

// One "Vm...:" figure of /proc/self/status in KiB; nullopt when unreadable.
std::optional<long> StatusKiB(const char* name) {
  char text[4096];
  const int fd = ::open("/proc/self/status", O_RDONLY);
  if (fd < 0) return std::nullopt;
  const ssize_t length = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (length <= 0) return std::nullopt;
  text[length] = '\0';
  const char* at = std::strstr(text, name);
  if (at == nullptr) return std::nullopt;
  return std::strtol(at + std::strlen(name), nullptr, 10);
}

// How far the resident memory of a child process rose above where it stood
// while it ran work, in KiB, and work's result; nullopt when the system does
// not let a process reset its peak (Linux 4.0 and newer do). The child starts
// from the test's memory as it is, so nothing before work counts.
std::optional<std::pair<long, int>> PeakGrowthOf(const std::function<int()>& work) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    long figures[2] = {-1, -1};
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd >= 0 && ::write(fd, "5", 1) == 1) {  // the peak restarts from now
      ::close(fd);
      const auto before = StatusKiB("VmRSS:");
      const int result = work();
      const auto peak = StatusKiB("VmHWM:");
      if (before && peak) figures[0] = *peak - *before;
      figures[1] = result;
    }
    (void)!::write(pipeEnds[1], figures, sizeof figures);
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  long figures[2] = {-1, -1};
  const bool read = ::read(pipeEnds[0], figures, sizeof figures) == sizeof figures;
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!read || figures[0] < 0) return std::nullopt;
  return std::make_pair(figures[0], static_cast<int>(figures[1]));
}

// 64 MiB; AddressSanitizer adds its shadow, an eighth of what is touched.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kPeakLimitKiB = 64 * 1024 * 9 / 8;
#else
constexpr long kPeakLimitKiB = 64 * 1024;
#endif

TEST(PackageBudget, RefusingASmallPackageTakesLittleMemory) {
  // The text is read as it is unpacked: it is 64 MiB here, and the decoder's
  // window, which it fills, is cut however large a window the header asks for.
  std::vector<std::uint8_t> wideWindow = OneByteRecordsPackage();
  const std::size_t windowAt = 1 + FirmwarePackage::HeaderText("KQ").size() + 1;
  for (std::size_t i = 0; i < 4; ++i) {
    wideWindow.at(windowAt + i) = TransformByte(static_cast<std::uint8_t>((64u << 20) >> (8 * i)));
  }
  // Sixteen-byte records stay within the run budget: one and a half million
  // segments, accepted, whose list must not cost an allocation each.
  const std::vector<std::uint8_t> sixteenBytes = SameAddressRecordsPackage(16);
  ASSERT_LT(sixteenBytes.size(), 10'000u);
  struct TCase {
    const char* Name;
    const std::vector<std::uint8_t>* Image;
    int Result;
  };
  const std::vector<TCase> cases = {
      {"window as packed", &OneByteRecordsPackage(), shared::kCodecFormatError},
      {"64 MiB window", &wideWindow, shared::kCodecFormatError},
      {"sixteen-byte records", &sixteenBytes, shared::kCodecOk}};
  for (const auto& [name, image, result] : cases) {
    SCOPED_TRACE(name);
    const auto growth = PeakGrowthOf([image = image] {
      TSegmentList list;
      return FirmwarePackage::DecodeImage(*image, TSettings{}, list);
    });
    if (!growth) GTEST_SKIP() << "this system does not let a process reset its peak memory";
    EXPECT_EQ(growth->second, result);
    EXPECT_LT(growth->first, kPeakLimitKiB) << "KiB at the peak";
    std::printf("%s: the peak rose by %ld KiB\n", name, growth->first);
  }
}

struct TRunCase {
  const char* Name;
  std::size_t Runs;
  std::uint8_t Length;
  bool Spread;
  bool Accepted;
};

TEST(PackageBudget, RunsBeyondTheFreeOnesNeedSixteenBytesEach) {
  const std::vector<TRunCase> cases = {
      {"free runs of one byte", IntelHex::kFreeRuns, 1, false, true},
      {"one more", IntelHex::kFreeRuns + 1, 1, false, false},
      {"spread runs of one byte", IntelHex::kFreeRuns + 1, 1, true, false},
      {"runs of sixteen bytes", 3 * IntelHex::kFreeRuns, 16, true, true},
      {"runs of fifteen bytes", 3 * IntelHex::kFreeRuns, 15, true, false},
  };
  for (const TRunCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSegmentList list;
    const std::string failure = ReadFailure(Runs(c.Runs, c.Length, c.Spread), 128, list);
    if (c.Accepted) {
      EXPECT_EQ(failure, "");
      EXPECT_EQ(list.Count(), c.Runs);
    } else {
      EXPECT_NE(failure.find("separate runs"), std::string::npos) << failure;
    }
  }
  // The refusal comes as soon as the budget is broken.
  TSegmentList list;
  EXPECT_EQ(ReadFailure(Runs(2 * IntelHex::kFreeRuns, 1, false), 128, list),
            "Intel HEX text holds 4097 separate runs for 4097 data bytes so far; at most 4096 "
            "runs, or one per 16 data bytes, are accepted");
}

}  // namespace
}  // namespace surpio::codec
