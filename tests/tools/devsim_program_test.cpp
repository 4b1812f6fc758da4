// The simulated device as a separate program, the way later end-to-end tests
// run it: start, read the terminal path, talk, stop with SIGTERM.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/devsim_harness.h"
#include "tests/tools/devsim_process.h"
#include "tools/devsim/sim_firmware.h"

namespace surpio::devsim {
namespace {

using Bytes = std::vector<std::uint8_t>;

using test::TDevsimProcess;

// Runs the surpio_devsim program through TDevsimProcess, reads the pseudo-terminal path it prints
// as its first line, and talks to it over that terminal in raw mode. Exchange sends one request
// frame and gathers the reply bytes; OpenLine turns the printed path into a raw descriptor. Tests
// against the firmware model send the F3 log-in frame before reading or writing. Each test ends by
// stopping the program with a signal and checking its exit status, and some then check the files
// it wrote into a fresh folder under /tmp.
Bytes Exchange(int fd, const Bytes& request, int timeoutMs) {
  // Unread input is discarded first, so a late reply to an earlier request is not taken as the
  // reply to this one.
  tcflush(fd, TCIFLUSH);
  EXPECT_EQ(::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  Bytes reply;
  pollfd pfd{fd, POLLIN, 0};
  // The first wait uses the full timeout. Once bytes have arrived, a 30 ms quiet gap ends the
  // reply, so a reply split over several reads is joined. An empty result means nothing came
  // within timeoutMs.
  while (::poll(&pfd, 1, reply.empty() ? timeoutMs : 30) > 0) {
    std::uint8_t buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    reply.insert(reply.end(), buffer, buffer + n);
  }
  return reply;
}

// The terminal the program printed, opened raw; -1 on failure.
int OpenLine(TDevsimProcess& process) {
  const std::string path = process.ReadLine(5000);
  // rfind at position 0 is a prefix test: the first line must be a /dev/pts path.
  EXPECT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
  termios tio{};
  // Open or tcgetattr failing gives -1. Raw mode lets binary frames pass without echo or byte
  // translation.
  if (fd < 0 || ::tcgetattr(fd, &tio) != 0) return -1;
  ::cfmakeraw(&tio);
  ::tcsetattr(fd, TCSANOW, &tio);
  return fd;
}

TEST(DevsimProgram, ServesThePseudoTerminalAndStopsOnSigterm) {
  // The fault option makes the second request go unanswered.
  TDevsimProcess process({"--fault", "drop@2", "--name", "Bench unit"});
  const int fd = OpenLine(process);
  ASSERT_GE(fd, 0);

  const Bytes first = Exchange(fd, {0xF0}, 2000);
  ASSERT_GT(first.size(), 5u);
  EXPECT_EQ(first[0], 0xB0);
  EXPECT_NE(std::string(first.begin(), first.end()).find("Bench unit"), std::string::npos);
  EXPECT_TRUE(Exchange(fd, {0xF0}, 300).empty());  // request 2 is dropped
  // The third request is answered again, byte for byte as the first.
  EXPECT_EQ(Exchange(fd, {0xF0}, 2000), first);
  ::close(fd);
  EXPECT_EQ(process.Stop(SIGTERM), 0);
}

TEST(DevsimProgram, ServesTheFirmwareModelWithItsBehaviour) {
  // The model the program finds beside itself.
  const TSimFirmware firmware(std::string(SURPIO_BIN_DIR) + "/tesk_model.elf");
  // The address comes from the model file; with 20 ms ticks the value there changes while the
  // program runs.
  const std::uint32_t frc = firmware.Variable("../src/system.c@lFRC").Address;
  TDevsimProcess process({"--tesk", "--tick-ms", "20"});
  const int fd = OpenLine(process);
  ASSERT_GE(fd, 0);
  const Bytes info = Exchange(fd, {0xF0}, 2000);
  EXPECT_NE(std::string(info.begin(), info.end()).find("Surpio Tesk"), std::string::npos);
  // Before log-in, a read is refused with the single byte 0x15.
  EXPECT_EQ(Exchange(fd, test::ReadRequest(frc, 4), 2000), Bytes{0x15});  // log-in first
  // Log-in frame: F3, payload length 12 low byte first, then two zero-ended strings of six bytes
  // each. B3 accepts it.
  EXPECT_EQ(
      Exchange(fd,
               test::WithCrc({0xF3, 12, 0, 'k', 'q', 's', '0', '1', 0, 't', 'q', 'm', '4', '7', 0}),
               2000),
      Bytes{0xB3});
  const Bytes first = Exchange(fd, test::ReadRequest(frc, 4), 2000);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const Bytes second = Exchange(fd, test::ReadRequest(frc, 4), 2000);
  // Seven bytes: one reply byte, four data bytes, two CRC bytes.
  ASSERT_EQ(first.size(), 7u);
  ASSERT_EQ(second.size(), 7u);
  // 100 ms spans about five 20 ms ticks, so the two values must differ.
  EXPECT_NE(first, second);
  ::close(fd);
  EXPECT_EQ(process.Stop(SIGTERM), 0);
}

// A link names the terminal of the run that made it; a killed run leaves its
// link behind, and the next run with the same link takes it over.
TEST(DevsimProgram, LinksItsTerminalUnderAStablePath) {
  // mkdtemp rewrites the XXXXXX in place, so folder then holds the real name.
  char folder[] = "/tmp/devsim_link_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string link = std::string(folder) + "/port";
  char target[4096];
  const auto linked = [&]() -> std::string {
    // readlink does not add a terminator, so the length n bounds the string. A missing link gives
    // an empty string.
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
  };
  std::string first;
  {
    TDevsimProcess killed({"--link", link});
    first = killed.ReadLine(5000);
    EXPECT_EQ(linked(), first);
    // SIGKILL gives the program no chance to clean up, so its link stays.
    killed.Stop(SIGKILL);
  }
  EXPECT_EQ(linked(), first);  // left behind
  TDevsimProcess process({"--link", link, "--name", "Linked unit"});
  const std::string second = process.ReadLine(5000);
  // The new run has replaced the stale link with one to its own terminal.
  ASSERT_EQ(linked(), second);
  const int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios tio{};
  ASSERT_EQ(::tcgetattr(fd, &tio), 0);
  ::cfmakeraw(&tio);
  ::tcsetattr(fd, TCSANOW, &tio);
  const Bytes info = Exchange(fd, {0xF0}, 2000);
  EXPECT_NE(std::string(info.begin(), info.end()).find("Linked unit"), std::string::npos);
  ::close(fd);
  EXPECT_EQ(process.Stop(SIGTERM), 0);
  struct stat st {};
  // lstat does not follow links; failing here shows the link itself was removed.
  EXPECT_NE(::lstat(link.c_str(), &st), 0);  // removed at exit

  // Anything but a link is left alone, and the program refuses to start.
  { std::ofstream(link) << "not a terminal"; }
  TDevsimProcess refused({"--link", link});
  EXPECT_EQ(refused.ReadLine(5000), "");
  // Stop(0) sends no signal and only waits; start-up refusals exit with 1.
  EXPECT_EQ(refused.Stop(0), 1);
  EXPECT_EQ(::lstat(link.c_str(), &st), 0);
  // The regular file was neither replaced nor removed.
  EXPECT_TRUE(S_ISREG(st.st_mode));
  std::filesystem::remove_all(folder);
}

TEST(DevsimProgram, RecordsTheDataWritesInItsWriteLog) {
  const TSimFirmware firmware(std::string(SURPIO_BIN_DIR) + "/tesk_model.elf");
  const std::uint32_t offset = firmware.Variable("../src/config.c@sCtrl.lPowerOffset").Address;
  const std::uint32_t store = firmware.Variable("../src/system.c@sEEPROM.bWriteConfig:1").Address;
  char folder[] = "/tmp/devsim_log_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string log = std::string(folder) + "/writes.log";
  { std::ofstream(log) << "an older run\n"; }
  TDevsimProcess process({"--tesk", "--write-log", log});
  const int fd = OpenLine(process);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(
      Exchange(fd,
               test::WithCrc({0xF3, 12, 0, 'k', 'q', 's', '0', '1', 0, 't', 'q', 'm', '4', '7', 0}),
               2000),
      Bytes{0xB3});
  // 0x2C, 0x01, 0, 0 read low byte first is 300, the value the log must show; B2 acknowledges the
  // write.
  EXPECT_EQ(Exchange(fd, test::WriteRequest(offset, {0x2C, 0x01, 0, 0}), 2000), Bytes{0xB2});
  // The byte 0x02 written at the one-bit field's address must be logged as the field value 1.
  EXPECT_EQ(Exchange(fd, test::WriteRequest(store, {0x02}), 2000), Bytes{0xB2});
  ::close(fd);
  EXPECT_EQ(process.Stop(SIGTERM), 0);
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // One line per write, and the older run's line is gone.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(" ../src/config.c@sCtrl.lPowerOffset=300"), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find(" ../src/system.c@sEEPROM.bWriteConfig:1=1"), std::string::npos)
      << lines[1];

  // A log that cannot be written stops the program before it serves.
  TDevsimProcess refused({"--tesk", "--write-log", std::string(folder) + "/no/such/folder"});
  EXPECT_EQ(refused.ReadLine(5000), "");
  EXPECT_EQ(refused.Stop(0), 1);
  std::filesystem::remove_all(folder);
}

TEST(DevsimProgram, WritesItsReadCountsWhenItStops) {
  const TSimFirmware firmware(std::string(SURPIO_BIN_DIR) + "/tesk_model.elf");
  const std::uint32_t offset = firmware.Variable("../src/config.c@sCtrl.lPowerOffset").Address;
  char folder[] = "/tmp/devsim_reads_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string counts = std::string(folder) + "/reads.txt";
  TDevsimProcess process({"--tesk", "--read-counts", counts});
  const int fd = OpenLine(process);
  ASSERT_GE(fd, 0);
  const auto login =
      test::WithCrc({0xF3, 12, 0, 'k', 'q', 's', '0', '1', 0, 't', 'q', 'm', '4', '7', 0});
  ASSERT_EQ(Exchange(fd, login, 2000), Bytes{0xB3});
  // More than four bytes means a data reply rather than a one-byte refusal.
  const auto read = [&] { return Exchange(fd, test::ReadRequest(offset, 4), 2000).size(); };
  ASSERT_GT(read(), 4u);
  ASSERT_GT(read(), 4u);
  ::close(fd);
  EXPECT_EQ(process.Stop(SIGTERM), 0);
  std::ifstream in(counts);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Two reads of four bytes each: count 2, 8 bytes in all.
  EXPECT_EQ(text, "../src/config.c@sCtrl.lPowerOffset 2 8\n");
  std::filesystem::remove_all(folder);
}

TEST(DevsimProgram, WritesItsFlashImageWhenItStops) {
  char folder[] = "/tmp/devsim_flash_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string flash = std::string(folder) + "/flash.bin";
  TDevsimProcess process({"--flash-out", flash});
  // A printed line shows the program got as far as serving before it is stopped.
  ASSERT_NE(process.ReadLine(5000), "");
  EXPECT_EQ(process.Stop(SIGTERM), 0);
  std::ifstream in(flash, std::ios::binary);
  const Bytes image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const shared::TTargetSystem info = TSimConfig::DefaultInfo();
  // The end address is inclusive, hence the +1; every byte is 0xFF because nothing was written.
  EXPECT_EQ(image, Bytes(info.AppEndAddress - info.AppStartAddress + 1, 0xFF));  // erased
  std::filesystem::remove_all(folder);
}

TEST(DevsimProgram, RejectsBadOptions) {
  TDevsimProcess process({"--fault", "explode@1"});
  EXPECT_EQ(process.ReadLine(5000), "");
  // A malformed option value exits with 2, apart from the 1 used for start-up failures.
  EXPECT_EQ(process.Stop(0), 2);
  // A firmware file that is missing stops the program before it serves.
  TDevsimProcess missing({"--firmware", "/nonexistent/firmware.elf"});
  EXPECT_EQ(missing.ReadLine(5000), "");
  EXPECT_EQ(missing.Stop(0), 1);
}

}  // namespace
}  // namespace surpio::devsim
