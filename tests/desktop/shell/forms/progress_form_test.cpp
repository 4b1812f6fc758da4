// The progress window: gauges per operation kind, stacked and removed.
#include "desktop/shell/forms/progress_form.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "desktop/shell/controls/s_gauge.h"
#include "desktop/shell/controls/s_panel.h"
#include "desktop/shell/forms/progress_frame.h"

namespace surpio::desk {
namespace {

// Returns the height of the container panel inside the frame of that kind. The form's height is
// checked against sums of these. It dereferences Frame(kind) without a check, so that kind must
// have a live frame.
int ContainerHeight(TProgressForm& form, const std::string& kind) {
  return form.Frame(kind)->PNContainer()->height();
}

TEST(ProgressForm, FramesStackAndTheWindowShrinksWhenOneFinishes) {
  TProgressForm form(nullptr);
  // Start alone leaves the window hidden. Only ShowKind with true makes it visible.
  form.Start("read", 10, "Reading configuration...", false);
  EXPECT_FALSE(form.isVisible());
  form.ShowKind("read", true);
  ASSERT_TRUE(form.isVisible());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Processing"));

  // A second kind adds a second frame below the first. Its top equals the first frame's height,
  // and the window grows to the sum of both containers while keeping the container width.
  form.Start("event", 4, "Uploading debug information", true);
  ASSERT_EQ(form.Frames().size(), 2u);
  TProgressFrame* read = form.Frame("read");
  TProgressFrame* event = form.Frame("event");
  EXPECT_EQ(read->y(), 0);
  EXPECT_EQ(event->y(), read->height());
  EXPECT_EQ(form.height(), ContainerHeight(form, "read") + ContainerHeight(form, "event"));
  EXPECT_EQ(form.width(), read->PNContainer()->width());
  EXPECT_EQ(event->LBCaption()->text(), QStringLiteral("Uploading debug information"));

  // Finish fills the gauge to its maximum (4 here) and removes the frame only later. The test
  // therefore polls for up to 2000 ms until Frame("event") returns null, and the window then keeps
  // only the read frame's height.
  form.Finish("event");
  EXPECT_EQ(event->PBBar()->Progress(), 4);  // full while it pauses
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Frame("event") == nullptr; }, 2000));
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.height(), ContainerHeight(form, "read"));

  // Finishing the last frame hides the whole window and leaves Frames empty.
  form.Finish("read");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 2000));
  EXPECT_TRUE(form.Frames().empty());
}

TEST(ProgressForm, StepsSetOrAdvanceTheGauge) {
  TProgressForm form(nullptr);
  // Finish and SetProgress on a kind that was never started do nothing and create no frame.
  form.Finish("never");  // nothing happens
  form.SetProgress("never", 3);
  EXPECT_TRUE(form.Frames().empty());
  form.Start("write", 20, "Writing configuration...", false);
  form.SetProgress("write", 5);
  // A step of 0 advances the gauge by one, so 5 followed by 0 gives 6. A nonzero step sets the
  // position directly, so 9 gives 9.
  form.SetProgress("write", 0);
  EXPECT_EQ(form.Frame("write")->PBBar()->Progress(), 6);
  form.SetProgress("write", 9);
  EXPECT_EQ(form.Frame("write")->PBBar()->Progress(), 9);
  form.SetMax("write", 40);
  EXPECT_EQ(form.Frame("write")->PBBar()->MaxValue(), 40);
  // A second start of a running kind restarts the same frame.
  form.Start("write", 7, "again", false);
  // No second frame appears. The existing one is reset to 0 and its StartCount goes from 1 to 2.
  EXPECT_EQ(form.Frames().size(), 1u);
  EXPECT_EQ(form.Frame("write")->PBBar()->Progress(), 0);
  EXPECT_EQ(form.Frame("write")->StartCount(), 2);
}

TEST(ProgressForm, HidingTheOnlyFrameHidesTheWindow) {
  TProgressForm form(nullptr);
  form.Start("a-b", 1, "x", true);
  // The frame's object name is the kind with the hyphen replaced by an underscore, so "a-b"
  // becomes "a_b".
  EXPECT_EQ(form.Frame("a-b")->objectName(), QStringLiteral("a_b"));
  // With only one frame, hiding its kind hides the window. Showing it again shows both the window
  // and the frame.
  form.ShowKind("a-b", false);
  EXPECT_FALSE(form.isVisible());
  form.ShowKind("a-b", true);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.Frame("a-b")->isVisible());
}

}  // namespace
}  // namespace surpio::desk
