// The loader reads its file through a mapping. A file shortened while it is
// mapped must not end the process with SIGBUS: the load fails with a message
// instead, and faults the loader does not own still reach their handler.

#include "plugins/dbgsym_elf/mapped_file.h"

#include <gtest/gtest.h>
#include <setjmp.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/plugins/dbgsym_elf/loader_harness.h"
#include "tests/temp_folder.h"

namespace surpio::dbgsym::test {
namespace {

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i % 251 + 1);
  return bytes;
}

const std::size_t kPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));

TEST(MappedFile, MapsTheFileAndRefusesWhatItCannotMap) {
  const surpio::test::TTempFolder folder;
  const std::vector<std::uint8_t> bytes = Pattern(3 * kPage + 5);
  WriteFile(folder.File("three.bin"), bytes);
  const TMappedFile file(folder.File("three.bin"), bytes.size());
  EXPECT_EQ(std::vector<std::uint8_t>(file.Bytes().begin(), file.Bytes().end()), bytes);
  EXPECT_EQ(file.MappedSize(), 4 * kPage);

  WriteFile(folder.File("empty.bin"), {});
  EXPECT_TRUE(TMappedFile(folder.File("empty.bin"), 16).Bytes().empty());
  EXPECT_THROW(TMappedFile(folder.File("three.bin"), bytes.size() - 1), shared::FormatError);
  EXPECT_THROW(TMappedFile(folder.File("missing.bin"), 16), shared::IoError);
  EXPECT_THROW(TMappedFile(folder.Path(), 16), shared::IoError);  // a folder
}

TEST(MappedFile, PagesCutOffWhileGuardedReadAsZeros) {
  const surpio::test::TTempFolder folder;
  const std::string path = folder.File("shrinks.bin");
  WriteFile(path, Pattern(3 * kPage));
  const TMappedFile file(path, 3 * kPage);
  const TMappingGuard guard(file);
  const volatile std::uint8_t* bytes = file.Bytes().data();
  EXPECT_EQ(bytes[2 * kPage], Pattern(3 * kPage)[2 * kPage]);
  EXPECT_FALSE(guard.Faulted());

  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kPage)), 0);
  EXPECT_EQ(bytes[kPage - 1], Pattern(kPage)[kPage - 1]);  // still backed
  EXPECT_FALSE(guard.Faulted());
  EXPECT_EQ(bytes[2 * kPage + 7], 0);  // SIGBUS without the guard
  EXPECT_TRUE(guard.Faulted());
  EXPECT_EQ(bytes[kPage + 1], 0);
}

TEST(MappedFile, ALoadOfAFileShortenedAfterMappingFailsWithAMessage) {
  const surpio::test::TTempFolder folder;
  const std::string path = folder.File("firmware.elf");
  std::filesystem::copy_file(FixturePath("meter_dwarf4.elf"), path);
  TLoaderHarness h;
  {
    const TMappedFile file(path, TLoader::kMaxFileSize);
    ASSERT_EQ(h.Loader().LoadMapped(file), shared::kDebugInfoLoadOk);
    // The section headers sit at the end of the file.
    ASSERT_EQ(truncate(path.c_str(), 4096), 0);
    EXPECT_EQ(h.Loader().LoadMapped(file), shared::kDebugInfoLoadFormatError);
  }
  EXPECT_EQ(h.Tables(), nullptr);
  ASSERT_EQ(h.Log().size(), 1u);  // nothing about the zeros read in its place
  EXPECT_EQ(h.Log()[0], (std::pair<int, std::string>{1, std::string(msg::kFileChanged)}));
  // Mapped anew, the file is what it is now: too short to be read.
  EXPECT_EQ(h.LoadFile(path), shared::kDebugInfoLoadFormatError);
}

// A SIGBUS that is no fault of a guarded mapping goes to the handler that was
// installed before, which the guard puts back when it ends.
sigjmp_buf gJump;
volatile sig_atomic_t gForeign = 0;
void OnForeign(int, siginfo_t* info, void*) {
  gForeign = info->si_code > 0 ? 2 : 1;  // 2: a memory fault
  if (info->si_code > 0) siglongjmp(gJump, 1);
}

TEST(MappedFile, OtherSigbusReachThePreviousHandler) {
  struct sigaction mine {};
  mine.sa_sigaction = &OnForeign;
  mine.sa_flags = SA_SIGINFO;
  sigemptyset(&mine.sa_mask);
  struct sigaction saved {};
  ASSERT_EQ(sigaction(SIGBUS, &mine, &saved), 0);

  const surpio::test::TTempFolder folder;
  WriteFile(folder.File("guarded.bin"), Pattern(kPage));
  WriteFile(folder.File("other.bin"), Pattern(2 * kPage));
  const TMappedFile guarded(folder.File("guarded.bin"), kPage);
  const TMappedFile other(folder.File("other.bin"), 2 * kPage);
  {
    const TMappingGuard guard(guarded);
    raise(SIGBUS);
    EXPECT_EQ(gForeign, 1);

    ASSERT_EQ(truncate(folder.File("other.bin").c_str(), 0), 0);
    gForeign = 0;
    if (sigsetjmp(gJump, 1) == 0) {
      const volatile std::uint8_t* bytes = other.Bytes().data();
      (void)bytes[kPage];
    }
    EXPECT_EQ(gForeign, 2);
    EXPECT_FALSE(guard.Faulted());
  }
  struct sigaction after {};
  ASSERT_EQ(sigaction(SIGBUS, &saved, &after), 0);
  EXPECT_TRUE((after.sa_flags & SA_SIGINFO) != 0 && after.sa_sigaction == &OnForeign);
}

}  // namespace
}  // namespace surpio::dbgsym::test
