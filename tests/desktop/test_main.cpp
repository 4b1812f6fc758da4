// The desktop tests run inside a QApplication (offscreen platform, or the X
// server of the end-to-end run), with the program's pictures and message
// table as the program has them.
#include <gtest/gtest.h>

#include <QApplication>

#include "desktop/shell/images/data_module_images.h"
#include "desktop/shell/language/message_table.h"

namespace {

// A test that sets a text lookup of its own may leave it behind: every test
// starts with the program's table.
class TMessageTableBack : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { surpio::desk::InstallMessageTable(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  surpio::desk::InstallMessageTable();
  ::testing::UnitTest::GetInstance()->listeners().Append(new TMessageTableBack);
  const surpio::desk::TDataModuleImages images;
  return RUN_ALL_TESTS();
}
