/*
 * Tests the owning file-descriptor wrapper on a pipe: a move hands the descriptor over,
 * move-assignment closes what the target held, destruction closes the rest, and Release and Reset
 * pass ownership out and back.
 */
#include "shared/base/file_descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace surpio::shared {
namespace {

// A descriptor counts as open unless fcntl fails with EBADF.
bool IsOpenInProcess(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

TEST(FileDescriptor, ClosesExactlyOnceWhateverPathItTakes) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  const int readEnd = fds[0];
  const int writeEnd = fds[1];
  {
    TFileDescriptor reader(readEnd);
    TFileDescriptor moved(std::move(reader));
    EXPECT_FALSE(reader.IsOpen());  // a moved-from owner holds none
    EXPECT_EQ(moved.Get(), readEnd);
    TFileDescriptor writer(writeEnd);
    moved = std::move(writer);  // closes the read end
    EXPECT_FALSE(IsOpenInProcess(readEnd));
    EXPECT_TRUE(IsOpenInProcess(writeEnd));
  }
  // Leaving the scope closed the write end, which moved held by then.
  EXPECT_FALSE(IsOpenInProcess(writeEnd));

  TFileDescriptor none;
  EXPECT_EQ(none.Close(), 0);
  // A negative value is stored as -1, the not-open state.
  EXPECT_EQ(TFileDescriptor(-5).Get(), -1);
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  TFileDescriptor kept(fds[0]);
  const int released = kept.Release();
  EXPECT_FALSE(kept.IsOpen());
  EXPECT_TRUE(IsOpenInProcess(released));
  kept.Reset(released);
  EXPECT_EQ(kept.Close(), 0);
  EXPECT_FALSE(IsOpenInProcess(released));
  ::close(fds[1]);
}

}  // namespace
}  // namespace surpio::shared
