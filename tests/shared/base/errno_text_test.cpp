#include "shared/base/errno_text.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace surpio::shared {
namespace {

TEST(ErrnoText, NamesTheCallAndTheSystemsReason) {
  EXPECT_EQ(ErrnoText("cannot open", ENOENT), "cannot open (No such file or directory)");
  errno = EACCES;
  EXPECT_EQ(ErrnoText("cannot write"), "cannot write (Permission denied)");
  EXPECT_EQ(ErrnoText("odd", 123456).rfind("odd (", 0), 0u);  // an unknown number still has a text
}

}  // namespace
}  // namespace surpio::shared
