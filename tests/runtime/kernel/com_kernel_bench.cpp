// Benchmarks of the communication kernel over the simulated device's paced
// line, run by scripts/bench-kernel.sh (not by CTest: they take minutes).
// Each prints its figures; the expectations only catch a broken run.

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "shared/base/address_value.h"
#include "tests/runtime/kernel/com_device_rig.h"

namespace surpio::runtime {
namespace {

using Clock = std::chrono::steady_clock;
using test::TDeviceOptions;
using test::TDeviceRig;

// Base address the read areas are laid out from; each area's offset is added to it.
constexpr std::uint32_t kRam = 0x20000000;
// Wire time counts ten bit times per line byte, so at 38400 baud 3840 bytes take one second.
constexpr double kBitsPerByte = 10;

// CPU seconds the thread named name has used so far; -1 when there is none.
double ThreadCpuSeconds(const std::string& name) {
  // Each entry under /proc/self/task is one thread of this process; if several threads share the
  // name, the last one read wins.
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  double seconds = -1;
  while (const dirent* entry = ::readdir(tasks)) {
    const std::string task = std::string("/proc/self/task/") + entry->d_name;
    std::ifstream comm(task + "/comm");
    std::string taskName;
    // Entries whose comm file cannot be read, or whose name differs, are skipped, so seconds stays
    // -1 when nothing matches.
    if (!std::getline(comm, taskName) || taskName != name) continue;
    std::ifstream stat(task + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the name in parentheses: state is 3rd, utime 14th, stime 15th.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    // Counting starts at 3 because the first token after ") " is the state field; reading stops
    // once field 15 is taken.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
      if (i == 14) utime = std::stoull(field);
      if (i == 15) stime = std::stoull(field);
    }
    // Clock ticks become seconds: 250 ticks at 100 ticks per second give 2.5 s.
    seconds = static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }
  ::closedir(tasks);
  return seconds;
}

// Time and line bytes at the begin and end of one progress series.
struct TSpan {
  Clock::time_point Begin;
  Clock::time_point End;
  std::uint64_t BytesAtBegin = 0;
  std::uint64_t BytesAtEnd = 0;
  // Progress callbacks in state 1, one per step.
  int Steps = 0;
  // The value passed with the state-0 callback, which the tests compare with Steps.
  int Announced = 0;
  bool Ended = false;
};

// Replaces the thread's progress callback. Only callbacks of the given kind count: state 0 starts
// the span, state 1 adds a step, and any other state ends it. The rig and span are captured by
// reference, so both must outlive the measured command.
void Measure(TDeviceRig& rig, std::uint8_t kind, TSpan& span) {
  rig.Thread->SetOnProgress([&rig, kind, &span](const std::string&, std::uint8_t k,
                                                std::uint8_t state, std::int32_t value,
                                                const std::string&) {
    if (k != kind) return;
    // Line bytes are counted in both directions at the server side.
    const std::uint64_t bytes = rig.Server->BytesReceived() + rig.Server->BytesSent();
    if (state == 0) {
      span.Begin = Clock::now();
      span.BytesAtBegin = bytes;
      span.Announced = value;
    } else if (state == 1) {
      ++span.Steps;
    } else {
      span.End = Clock::now();
      span.BytesAtEnd = bytes;
      span.Ended = true;
    }
  });
}

TEST(KernelBench, CollectionReadOf16KiBAt38400Baud) {
  TDeviceOptions options;
  options.Device.Baud = 38400;
  options.BaudIndex = 9;
  options.MaxMessageSize = 256;
  options.ReadTimeoutMs = 1000;
  TDeviceRig rig(options);
  ASSERT_TRUE(rig.StartAndConnect());
  const int index = rig.Thread->AddReadCollection(kCollectionOnDemand, 0);
  // 4-byte items side by side, merged as a project's items are.
  for (std::uint32_t offset = 0; offset < 16384; offset += 4) {
    // The 16384 bytes are covered by 4096 four-byte areas laid end to end.
    rig.Thread->AddReadCollectionArea(index, shared::MakeAddress(kRam + offset, 0, 0), 4, 4, false);
  }
  TSpan span;
  Measure(rig, 5, span);
  // span.Ended is checked straight after, so the end progress must be reported before Command
  // returns.
  ASSERT_TRUE(
      rig.Command(TComCommandCode::ccReadCollection,
                  std::make_unique<TTextParams>(0, rig.Thread->GetReadCollectionId(index))));
  ASSERT_TRUE(span.Ended);
  const double elapsed = std::chrono::duration<double>(span.End - span.Begin).count();
  const auto bytes = static_cast<double>(span.BytesAtEnd - span.BytesAtBegin);
  // For example, 40000 line bytes give 40000 * 10 / 38400 ≈ 10.4 s of wire time; the ratio
  // compares real elapsed time with this.
  const double wire = bytes * kBitsPerByte / 38400;
  std::printf("collection read: %d areas, 16384 data bytes, %.0f line bytes both ways\n",
              span.Announced, bytes);
  std::printf("  elapsed %.3f s, wire time %.3f s, ratio %.3f (goal <= 1.15)\n", elapsed, wire,
              elapsed / wire);
  EXPECT_EQ(span.Steps, span.Announced);
}

void PeriodicRead(bool terminal) {
  TDeviceOptions options;
  options.Device.Baud = 115200;
  options.BaudIndex = 12;
  // Clears the terminal feature bit so the simulated device does not report a terminal.
  if (!terminal) options.Device.Info.Features &= ~devsim::kDevFeatTerminal;
  TDeviceRig rig(options);
  ASSERT_TRUE(rig.StartAndConnect());
  const int index = rig.Thread->AddReadCollection(kCollectionPeriodic, 0);
  // The areas are 0x1000 apart so they stay four separate reads.
  for (std::uint32_t v = 0; v < 4; ++v) {
    rig.Thread->AddReadCollectionArea(index, shared::MakeAddress(kRam + 0x1000 * v, 0, 0), 4, 4,
                                      false);
  }
  // Settle, then measure a window of the running reads.
  const auto settle = Clock::now() + std::chrono::seconds(1);
  rig.WaitFor([&] { return Clock::now() > settle; });
  // Counters are taken only after the one-second settle, so the figures cover just the five-second
  // window.
  const std::uint64_t readsBefore = rig.Device().Requests(0xF1);
  const std::uint64_t bytesBefore = rig.Server->BytesReceived() + rig.Server->BytesSent();
  // If no thread has this name, both readings are -1 and cpu comes out 0.
  const double cpuBefore = ThreadCpuSeconds("thread0");
  const auto start = Clock::now();
  const auto stop = start + std::chrono::seconds(5);
  rig.WaitFor([&] { return Clock::now() > stop; });
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = ThreadCpuSeconds("thread0") - cpuBefore;
  const auto reads = static_cast<double>(rig.Device().Requests(0xF1) - readsBefore);
  const auto bytes =
      static_cast<double>(rig.Server->BytesReceived() + rig.Server->BytesSent() - bytesBefore);
  // A read of 4 bytes: 9 request bytes, 7 reply bytes; and with the pause of
  // at least 1 ms that follows every plug-in call.
  const double readWire = kBitsPerByte * (9 + 7) / 115200;
  const double bound = 1 / readWire;
  const double boundWithPause = 1 / (readWire + 0.001);
  std::printf("periodic read, 4 scattered 4-byte variables at 115200 baud, %s terminal polls:\n",
              terminal ? "with" : "without");
  // One sample of all four variables takes four area reads, hence the division by 4.
  std::printf(
      "  %.1f area reads/s = %.1f samples of all four/s; bound %.1f reads/s; %.1f %% of it\n",
      reads / elapsed, reads / elapsed / 4, bound, 100 * reads / elapsed / bound);
  std::printf(
      "  with the 1 ms pause after each plug-in call the bound is %.1f reads/s; %.1f %% of it\n",
      boundWithPause, 100 * reads / elapsed / boundWithPause);
  std::printf("  line busy %.1f %% of the time; worker CPU %.3f s in %.1f s (%.1f %%)\n",
              100 * bytes * kBitsPerByte / 115200 / elapsed, cpu, elapsed, 100 * cpu / elapsed);
  // Only a run with no reads at all fails; the rates are just printed.
  EXPECT_GT(reads, 0);
}

TEST(KernelBench, PeriodicReadsAt115200Baud) { PeriodicRead(true); }
TEST(KernelBench, PeriodicReadsAt115200BaudWithoutTerminal) { PeriodicRead(false); }

// A 1 MiB image at 115200 baud: every segment shows as a progress step.
TEST(KernelBench, DownloadOf1MiBAt115200Baud) {
  TDeviceOptions options;
  options.Device.Baud = 115200;
  options.BaudIndex = 12;
  options.ReadTimeoutMs = 1000;
  TDeviceRig rig(options);
  // The image goes to the application start address of the simulator's default info, and the flash
  // is compared there afterwards.
  const std::uint32_t flash = devsim::TSimConfig::DefaultInfo().AppStartAddress;
  std::vector<std::uint8_t> image(std::size_t{1} << 20);
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<std::uint8_t>(i * 131 + (i >> 11));
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's path, which
  // is used for the package and its removal.
  char pattern[] = "/tmp/kernel_bench_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string package = std::string(pattern) + "/image.kqf";
  {
    // The image is encoded into a package file with the rig's codec before connecting; the
    // download command reads that file.
    const plugin_host::TPluginAppCodec& codec = rig.Codec();
    void* handle = nullptr;
    ASSERT_TRUE(codec.Open(handle));
    // A single segment covers the whole 1 MiB image at the flash address.
    shared::TAppSegment segment{flash, static_cast<std::uint32_t>(image.size()), 0, image.data()};
    const shared::TAppSegments list{1, &segment};
    ASSERT_EQ(codec.Encode(handle, package, list), shared::kCodecOk);
    codec.Close(handle);
  }
  ASSERT_TRUE(rig.StartAndConnect());
  TSpan span;
  Measure(rig, 3, span);
  // Sending 1 MiB alone takes 1048576 * 10 / 115200 ≈ 91 s of wire time, so the limit is raised to
  // ten minutes.
  const bool ok =
      rig.Command(TComCommandCode::ccDownload,
                  std::make_unique<TDataPathParams>(0, std::vector<std::uint8_t>{}, package),
                  std::chrono::minutes(10));
  // The folder is removed before any assertion can return, so a failed download leaves nothing
  // behind.
  std::filesystem::remove_all(pattern);
  ASSERT_TRUE(ok);
  ASSERT_TRUE(span.Ended);
  const bool same = rig.Device().WithMemory(
      [&](devsim::TSimMemory& m) { return *m.Read(flash, image.size()) == image; });
  const double elapsed = std::chrono::duration<double>(span.End - span.Begin).count();
  const auto bytes = static_cast<double>(span.BytesAtEnd - span.BytesAtBegin);
  const double wire = bytes * kBitsPerByte / 115200;
  std::printf(
      "download of 1 MiB at 115200 baud: %d segments announced, %d progress steps, "
      "flash %s\n",
      span.Announced, span.Steps, same ? "equal to the image" : "DIFFERS");
  std::printf("  elapsed %.1f s, wire time %.1f s (%.0f line bytes), ratio %.3f\n", elapsed, wire,
              bytes, elapsed / wire);
  EXPECT_TRUE(same);
  // Each segment announced must show up as exactly one progress step.
  EXPECT_EQ(span.Steps, span.Announced);
}

}  // namespace
}  // namespace surpio::runtime
