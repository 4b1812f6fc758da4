/*
 * Tests of a communication thread, run through TThreadRig, which supplies the thread, a fake
 * protocol, scripted operations, a fake clock, a call log and an event recorder. The worker runs
 * commands from the queue and passes its events to the host as hand-overs; the test's thread is
 * the host and runs those hand-overs. The tests cover a queue overflow, the rules for Start, the
 * worker's thread attributes, the system clock's sleep under signals, and each Shutdown path. They
 * also check how a worker exception is reported, how protocol reports are turned into messages and
 * progress, and that host status calls stay correct while the worker keeps reopening.
 */
#include "runtime/kernel/com_thread.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "runtime/kernel/com_clock.h"
#include "shared/base/error.h"
#include "tests/runtime/kernel/com_thread_harness.h"

namespace surpio::runtime {
namespace {

using enum TComCommandCode;
using test::TThreadRig;
using test::TTrackedParams;


TEST(ComThread, AFullQueueReportsInTheCallersThreadBeforeQueueCommandReturns) {
  TThreadRig rig;  // not started: nothing takes commands
  // Fills the queue to exactly kCapacity. Nothing is reported yet.
  for (std::size_t i = 0; i < TComCommandQueue::kCapacity; ++i) {
    rig.Queue(ccRead, std::make_unique<TAddressCountParams>(0, 0, 1));
  }
  EXPECT_TRUE(rig.Events.Messages.empty());
  int freed = 0;
  // The command past capacity is refused. Its parameters are destroyed, so freed counts 1, and the
  // level 1 error reaches the host's handler before Queue returns.
  rig.Queue(ccRead, std::make_unique<TTrackedParams>(0, freed));
  EXPECT_EQ(freed, 1);
  ASSERT_EQ(rig.Events.Messages.size(), 1u);
  EXPECT_EQ(rig.Events.Messages[0].Level, 1);
  EXPECT_EQ(rig.Events.Messages[0].Text, "Kernel error: Command queue is full!");
  EXPECT_FALSE(rig.Events.OffHost);
}

TEST(ComThread, StartNeedsOperationsAndHappensOnce) {
  THostHandOver handOver;
  // A thread with no operations cannot start. The failed Start still leaves it Finished.
  TComThread bare("thread9", handOver);
  EXPECT_THROW(bare.Start(), shared::InvalidArgument);
  EXPECT_TRUE(bare.Finished());

  TThreadRig rig;
  rig.Thread->Start();
  // A second Start is refused, and after the start the operations cannot be set to null.
  EXPECT_THROW(rig.Thread->Start(), shared::InvalidArgument);
  EXPECT_THROW(rig.Thread->SetOperations(nullptr), shared::InvalidArgument);
}

// The timer slack too: the pauses that pace the line end close to their time.
TEST(ComThread, TheWorkerCarriesTheThreadsNameItsStackSizeAndTimerSlack) {
  std::string name;
  std::size_t stackSize = 0;
  long slack = -1;
  TThreadRig rig;
  // The probe runs on the worker during the read, so it reads the worker's own name, stack size
  // and timer slack.
  rig.Ops->InDoRead = [&] {
    slack = ::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    char buffer[32] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = buffer;
    pthread_attr_t attributes;
    // On success the attributes must be destroyed. The stack may be rounded up, which is why the
    // check below is "at least".
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      pthread_attr_getstacksize(&attributes, &stackSize);
      pthread_attr_destroy(&attributes);
    }
  };
  rig.StartConnected();
  rig.Queue(ccRead, std::make_unique<TAddressCountParams>(0, 0, 2));
  rig.WaitFor([&] { return rig.Events.LastCommand(ccRead) != nullptr; });
  EXPECT_EQ(name, "thread0");
  EXPECT_GE(stackSize, TComThread::kStackSize);
  EXPECT_EQ(slack, static_cast<long>(TComThread::kTimerSlackNs));
}

// The system clock's sleep is never shorter than asked, also when a signal
// interrupts it.
TEST(ComClock, ASleepLastsAtLeastItsTimeThroughSignals) {
  struct sigaction action {};
  struct sigaction previous {};
  // The handler does nothing. Without SA_RESTART, each signal cuts the current sleep short.
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);  // no SA_RESTART
  const pthread_t sleeper = pthread_self();
  std::atomic<bool> done{false};
  // Sends SIGUSR1 about every 2 ms, so a 30 ms sleep is interrupted around fifteen times and has
  // to resume each time.
  std::thread interrupter([&] {
    while (!done.load()) {
      pthread_kill(sleeper, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const auto start = std::chrono::steady_clock::now();
  TComClock::System().Sleep(30);
  const auto slept = std::chrono::steady_clock::now() - start;
  done.store(true);
  interrupter.join();
  ::sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_GE(slept, std::chrono::milliseconds(30));
}

TEST(ComThread, ShutdownWithoutAConnectionEndsWithoutDisconnecting) {
  TThreadRig rig;
  // The protocol is attached but never connected.
  rig.Thread->AttachProtocol(&rig.Protocol);
  rig.Thread->Start();
  rig.Thread->Shutdown();
  EXPECT_TRUE(rig.Thread->Finished());
  EXPECT_EQ(rig.Log.Count("DoDisconnect 0 queue"), 0);
  EXPECT_EQ(rig.Log.Count("Close"), 1);  // the worker closes its instance on the way out
  EXPECT_EQ(rig.Protocol.OpenCount(), 0);
  rig.Thread->Shutdown();  // a second time: nothing
}

TEST(ComThread, ShutdownDisconnectsAConnectedDeviceWithoutReportingIt) {
  TThreadRig rig;
  rig.StartConnected();
  ASSERT_TRUE(rig.Thread->IsProtocolConnected());
  // Counts taken before Shutdown, so the checks below show that no new command or message events
  // were recorded.
  const std::size_t commandsBefore = rig.Events.Commands.size();
  const std::size_t messagesBefore = rig.Events.Messages.size();
  rig.Thread->Shutdown();
  EXPECT_EQ(rig.Log.Count("DoDisconnect 0 queue"), 1);
  EXPECT_EQ(rig.Log.Count("Disconnect"), 1);
  EXPECT_FALSE(rig.Thread->IsProtocolConnected());
  // The command and message events were cleared first.
  EXPECT_EQ(rig.Events.Commands.size(), commandsBefore);
  EXPECT_EQ(rig.Events.Messages.size(), messagesBefore);
}

TEST(ComThread, ShutdownGivesUpOnADeviceThatStaysConnected) {
  TThreadRig rig;
  rig.StartConnected();
  // From here on, Disconnect reports failure.
  rig.Protocol.SetDefault("Disconnect", false);
  rig.Clock.AutoAdvanceMs.store(1000);  // ten readings of the clock pass the limit
  rig.Thread->Shutdown();
  EXPECT_TRUE(rig.Thread->Finished());
  // At least one disconnect is tried. After the limit the worker still ends and closes its
  // instance.
  EXPECT_GE(rig.Log.Count("Disconnect"), 1);
  EXPECT_EQ(rig.Protocol.OpenCount(), 0);
}

TEST(ComThread, ShutdownEndsAWorkerBlockedInAHandOver) {
  std::atomic<bool> inRead{false};
  std::atomic<bool> hostAway{false};
  TThreadRig rig;
  rig.Ops->InDoRead = [&] {
    inRead.store(true);
    while (!hostAway.load()) std::this_thread::yield();
    // OnProgress survives Shutdown: this hand-over needs the host.
    rig.Thread->FireProgress("caption", 5, 0, 1, "");
  };
  rig.StartConnected();
  rig.Queue(ccRead, std::make_unique<TAddressCountParams>(0, 0, 2));
  rig.WaitFor([&] { return inRead.load(); });
  // The running command counts as queued, with its own parameters.
  const TAddressCountParams same(0, 0, 2);
  const TAddressCountParams other(0, 4, 2);
  EXPECT_TRUE(rig.Thread->IsBusy());
  EXPECT_TRUE(rig.Thread->IsCommandQueued(ccRead, nullptr));
  EXPECT_TRUE(rig.Thread->IsCommandQueued(ccRead, &same));
  // The same command code with other parameters does not match.
  EXPECT_FALSE(rig.Thread->IsCommandQueued(ccRead, &other));
  hostAway.store(true);  // the host runs no hand-over now: the worker blocks
  rig.Thread->Shutdown();
  EXPECT_TRUE(rig.Thread->Finished());
  // The blocked progress hand-over still runs during Shutdown, so its event reaches the host.
  ASSERT_EQ(rig.Events.Progress.size(), 1u);
  EXPECT_EQ(rig.Events.Progress[0].Caption, "caption");
}

TEST(ComThread, AnEventWithoutHandlerIsNotHandedOver) {
  std::atomic<bool> inRead{false};
  std::atomic<bool> hostAway{false};
  std::atomic<bool> readDone{false};
  TThreadRig rig;
  // With no message handler, FireMessage must return without a hand-over, even though the host is
  // not running any.
  rig.Thread->SetOnMessage(nullptr);
  rig.Ops->InDoRead = [&] {
    inRead.store(true);
    while (!hostAway.load()) std::this_thread::yield();
    rig.Thread->FireMessage(1, "nobody listens");  // must not wait for the host
    readDone.store(true);
  };
  rig.StartConnected();
  rig.Queue(ccRead, std::make_unique<TAddressCountParams>(0, 0, 2));
  rig.WaitFor([&] { return inRead.load(); });
  hostAway.store(true);  // no hand-over runs from here on
  EXPECT_TRUE(test::WaitUntil([&] { return readDone.load(); }));
}

TEST(ComThread, ShutdownRefusesToRunFromItsOwnEventOrOffTheHost) {
  TThreadRig rig;
  bool refused = false;
  rig.StartConnected();
  // The handler runs on the host inside this thread's own command event, and Shutdown refuses to
  // run there.
  rig.Thread->SetOnCommand([&](TComThread& sender, std::int32_t, TComCommandCode code, bool) {
    if (code != ccRead) return;
    try {
      sender.Shutdown();
    } catch (const shared::InvalidArgument&) {
      refused = true;
    }
  });
  rig.Queue(ccRead, std::make_unique<TAddressCountParams>(0, 0, 2));
  rig.WaitFor([&] { return refused; });

  // Shutdown from a thread other than the host is refused too. Neither refusal ends the worker.
  std::thread other([&] { EXPECT_THROW(rig.Thread->Shutdown(), shared::InvalidArgument); });
  other.join();
  EXPECT_FALSE(rig.Thread->Finished());
}

TEST(ComThread, AnExceptionEndsTheWorkerAndIsReportedOnce) {
  TThreadRig rig;
  // The read throws on the worker, which ends the worker.
  rig.Ops->InDoRead = [] { throw std::runtime_error("device gone mad"); };
  rig.StartConnected();
  rig.Queue(ccRead, std::make_unique<TAddressCountParams>(0, 0, 2));
  rig.WaitFor([&] { return rig.Thread->Finished(); });
  // Runs the hand-over the dying worker left behind, so its report reaches the recorded messages.
  rig.Thread->HandOver().RunPending();
  int reports = 0;
  for (const auto& message : rig.Events.Messages) {
    if (message.Text == "Kernel error: device gone mad") {
      ++reports;
      EXPECT_EQ(message.Level, 1);
    }
  }
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(rig.Events.LastCommand(ccRead), nullptr);  // the pass never finished
  EXPECT_FALSE(rig.Thread->IsBusy());                  // its parameters went with it
  EXPECT_EQ(rig.Protocol.OpenCount(), 0);
  rig.Thread->Shutdown();
}

TEST(ComThread, ProtocolReportsBecomeMessagesAndProgress) {
  TThreadRig rig;
  // Level 9 is reported as level 1, while levels 4 and 0 are kept. Each text gets the protocol's
  // prefix.
  rig.Protocol.LogDuring("Connect", 9, u"odd level");
  rig.Protocol.LogDuring("Connect", 4, u"level four");
  rig.Protocol.LogDuring("Connect", 0, u"level zero");
  rig.Protocol.ProgressDuring("Connect", u"dialling", 1, 42);
  rig.StartConnected();
  ASSERT_GE(rig.Events.Messages.size(), 3u);
  EXPECT_EQ(rig.Events.Messages[0].Level, 1);
  EXPECT_EQ(rig.Events.Messages[0].Text, "Fake protocol says: odd level");
  EXPECT_EQ(rig.Events.Messages[1].Level, 4);
  EXPECT_EQ(rig.Events.Messages[1].Text, "Fake protocol says: level four");
  EXPECT_EQ(rig.Events.Messages[2].Level, 0);
  ASSERT_EQ(rig.Events.Progress.size(), 1u);
  EXPECT_EQ(rig.Events.Progress[0].Caption, "dialling");
  EXPECT_EQ(rig.Events.Progress[0].Kind, 1);
  EXPECT_EQ(rig.Events.Progress[0].State, 1);
  EXPECT_EQ(rig.Events.Progress[0].Value, 42);
  EXPECT_FALSE(rig.Events.OffHost);
}

// The host asks for the connection while the worker closes and opens
// instances over and over: the answers come from what the worker kept, and
// no call ever reaches a closed handle.
TEST(ComThread, HostProtocolCallsNeverMeetAClosedHandle) {
  TThreadRig rig;
  // Each reopen detaches the protocol, attaches it again, opens a new instance and marks it
  // connected.
  rig.Ops->InReopen = [&] {
    rig.Thread->AttachProtocol(nullptr);
    rig.Thread->AttachProtocol(&rig.Protocol);
    rig.Thread->OpenProtocol();
    rig.Protocol.Connected.store(true);
  };
  rig.Thread->AttachProtocol(&rig.Protocol);
  rig.Thread->Start();
  // Reset so the check below shows that no host query reached the protocol itself.
  rig.Protocol.HostStatusCalls.store(0);
  constexpr int kReopens = 200;
  int queued = 0;
  // Each poll queues the next reopen only while the thread is idle, and queries the connection
  // from the host in the meantime.
  rig.WaitFor([&] {
    if (queued < kReopens && !rig.Thread->IsBusy()) {
      rig.Queue(ccReopen, std::make_unique<TComCommandParams>(0));
      ++queued;
    }
    static_cast<void>(rig.Thread->IsProtocolConnected());
    static_cast<void>(rig.Thread->GetConnectionDescription());
    return queued == kReopens && !rig.Thread->IsBusy();
  });
  EXPECT_EQ(rig.Log.Count("Reopen 0"), kReopens);
  EXPECT_EQ(rig.Protocol.Violations(), 0);
  EXPECT_EQ(rig.Protocol.HostStatusCalls.load(), 0);
  // After 200 reopens, exactly one instance is still open.
  EXPECT_EQ(rig.Protocol.OpenCount(), 1);
  EXPECT_EQ(rig.Thread->GetConnectionDescription(), "fake line");
  rig.Protocol.Connected.store(false);
}

}  // namespace
}  // namespace surpio::runtime
