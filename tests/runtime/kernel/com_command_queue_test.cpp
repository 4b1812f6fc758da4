/*
 * Tests TComCommandQueue through Add, Dequeue, FinishCurrent and Clear. Add takes a code, owned
 * params and a unique flag and returns Appended, Full or Dropped; params it refuses are destroyed
 * at once, which TTrackedParams makes visible through its freed counter. Dequeue hands out the
 * running command, which keeps its params and stays visible to IsCommandQueued, but not to
 * IsCommandWaiting, until FinishCurrent. Only waiting commands count toward kCapacity and the
 * unique rule.
 */
#include "runtime/kernel/com_command_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/runtime/kernel/com_thread_harness.h"

namespace surpio::runtime {
namespace {

using enum TComCommandCode;
using TAddResult = TComCommandQueue::TAddResult;
using test::TTrackedParams;


// Plain params, enough for tests that only care about the code.
std::unique_ptr<TComCommandParams> Params(std::int32_t systemId = 0) {
  return std::make_unique<TComCommandParams>(systemId);
}

TEST(ComCommandQueue, TheFiftyFirstCommandIsRefusedAndFreed) {
  TComCommandQueue queue;
  for (std::size_t i = 0; i < TComCommandQueue::kCapacity; ++i) {
    ASSERT_EQ(queue.Add(ccRead, Params(), false), TAddResult::Appended);
  }
  int freed = 0;
  // kCapacity is 50: the next Add returns Full, and freed must be 1 right away, so a refused
  // command is destroyed inside Add.
  EXPECT_EQ(queue.Add(ccRead, std::make_unique<TTrackedParams>(0, freed), false), TAddResult::Full);
  EXPECT_EQ(freed, 1);
  EXPECT_EQ(queue.Count(), 50u);
  // A running command does not count: one more fits once one is taken.
  queue.Dequeue();
  EXPECT_EQ(queue.Add(ccRead, Params(), false), TAddResult::Appended);
}

struct UniqueCase {
  const char* Name;
  std::vector<TComCommandCode> Waiting;  // queued (not unique) before
  // Set when the worker took everything, leaving no waiting command for the unique rule to look
  // at.
  bool TakeAll;                          // the worker took everything first
  TComCommandCode Code;
  TAddResult Expected;
};

class ComCommandQueueUnique : public ::testing::TestWithParam<UniqueCase> {};

TEST_P(ComCommandQueueUnique, DropsOnlyARepeatOfTheLastQueuedCodeWhileCommandsWait) {
  const UniqueCase& c = GetParam();
  TComCommandQueue queue;
  // These adds pass false for unique, so none of them is dropped.
  for (const TComCommandCode code : c.Waiting) queue.Add(code, Params(), false);
  if (c.TakeAll) {
    while (queue.Count() != 0) queue.Dequeue();
  }
  int freed = 0;
  // Dropped params must be destroyed at once; appended ones stay in the queue, so freed stays 0.
  EXPECT_EQ(queue.Add(c.Code, std::make_unique<TTrackedParams>(0, freed), true), c.Expected);
  EXPECT_EQ(freed, c.Expected == TAddResult::Dropped ? 1 : 0);
}

// The repeat counts only against the last waiting code: ccReopen behind ccRead is dropped, while
// ccReopen ahead of ccRead does not stop another ccReopen. With nothing waiting the repeat is
// appended.
INSTANTIATE_TEST_SUITE_P(
    Rule, ComCommandQueueUnique,
    ::testing::Values(
        UniqueCase{"RepeatWhileOneWaits", {ccRead, ccReopen}, false, ccReopen, TAddResult::Dropped},
        UniqueCase{"RepeatIntoAnEmptyQueue", {ccReopen}, true, ccReopen, TAddResult::Appended},
        UniqueCase{"FirstIntoAnEmptyQueue", {}, false, ccReopen, TAddResult::Appended},
        UniqueCase{"EqualCommandFurtherAhead", {ccReopen, ccRead}, false, ccReopen,
                   TAddResult::Appended}),
    [](const auto& info) { return info.param.Name; });

TEST(ComCommandQueue, IsCommandQueuedSeesTheRunningCommandUntilItFinishes) {
  TComCommandQueue queue;
  queue.Add(ccRead, std::make_unique<TAddressCountParams>(0, 0x100, 4), false);
  queue.Add(ccWrite, Params(), false);

  const TComCommandQueue::TRunning running = queue.Dequeue();
  ASSERT_EQ(running.Code, ccRead);
  ASSERT_NE(running.Params, nullptr);
  EXPECT_TRUE(queue.IsBusy());
  // nullptr params match any params of that code.
  EXPECT_TRUE(queue.IsCommandQueued(ccRead, nullptr));
  const TAddressCountParams same(0, 0x100, 4);
  const TAddressCountParams other(0, 0x104, 4);
  EXPECT_TRUE(queue.IsCommandQueued(ccRead, &same));
  // Same code, but address 0x104 against 0x100, so the params differ.
  EXPECT_FALSE(queue.IsCommandQueued(ccRead, &other));
  EXPECT_TRUE(queue.IsCommandQueued(ccWrite, nullptr));  // waiting
  EXPECT_FALSE(queue.IsCommandQueued(ccReset, nullptr));
  // Waiting commands only: the running one does not count.
  EXPECT_FALSE(queue.IsCommandWaiting(ccRead, &same));
  EXPECT_TRUE(queue.IsCommandWaiting(ccWrite, nullptr));

  // After FinishCurrent the ccRead is gone, yet ccWrite still waits, so the queue is busy.
  queue.FinishCurrent();
  EXPECT_FALSE(queue.IsCommandQueued(ccRead, nullptr));
  EXPECT_TRUE(queue.IsBusy());  // ccWrite waits
  queue.Clear();
  EXPECT_FALSE(queue.IsBusy());
  // On an empty queue Dequeue returns code ccNone.
  EXPECT_EQ(queue.Dequeue().Code, ccNone);
}

TEST(ComCommandQueue, ClearFreesWaitingCommandsButNotTheRunningOne) {
  TComCommandQueue queue;
  int freed = 0;
  queue.Add(ccRead, std::make_unique<TTrackedParams>(0, freed), false);
  queue.Add(ccRead, std::make_unique<TTrackedParams>(0, freed), false);
  queue.Add(ccRead, std::make_unique<TTrackedParams>(0, freed), false);
  // The first command is running; the other two wait.
  const TComCommandQueue::TRunning running = queue.Dequeue();
  queue.Clear();
  // Clear destroys only the two waiting params.
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(running.Params->SystemID, 0);  // still alive
  queue.FinishCurrent();
  // FinishCurrent destroys the running params.
  EXPECT_EQ(freed, 3);
}

}  // namespace
}  // namespace surpio::runtime
