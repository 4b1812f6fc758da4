#pragma once
// The surroundings of a project in tests: a pool that hands out the test's
// communication thread, a group that records what reaches it, and a rig that
// puts a project on a thread that does not run (its queue and collections
// still work), or on a running one with the scripted operations.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "runtime/kernel/com_collection.h"
#include "runtime/kernel/com_thread.h"
#include "runtime/kernel/host_hand_over.h"
#include "runtime/model/project.h"
#include "tests/runtime/kernel/com_thread_harness.h"
#include "tests/runtime/kernel/debug_info_harness.h"

namespace surpio::runtime::test {

class TFakeEnvironment : public TProjectEnvironment {
 public:
  TComThread* Thread = nullptr;  // what GetThread answers
  int Gets = 0;
  std::vector<std::string> Released;  // ids of the projects that left their thread
  const TPluginList* Codecs = nullptr;
  const TPluginList* Loaders = nullptr;

  TComThread* GetThread(TProject&) override {
    ++Gets;
    return Thread;
  }
  void ReleaseThread(TProject& project) override { Released.push_back(project.Id()); }
  [[nodiscard]] const TPluginList* ApplicationCodecs() const override { return Codecs; }
  [[nodiscard]] const TPluginList* DebugInfoLoaders() const override { return Loaders; }
};

class TFakeGroup : public TProjectGroupLink {
 public:
  struct TCommand {
    std::int32_t SystemId;
    TComCommandCode Code;
    bool Success;
  };

  std::vector<std::uint8_t> Changes;
  int GroupChanges = 0;
  std::vector<std::tuple<TProject*, TDataItemList*, TDataItem*>> ItemUpdates;
  std::vector<std::pair<std::uint8_t, std::string>> Messages;
  std::vector<std::string> Progress;
  std::vector<TCommand> Commands;
  // Runs inside each item update, after it is recorded.
  std::function<void(TDataItem&)> OnItemUpdate;
  std::string LoginUser;  // answers of the log-in request
  std::string LoginPassword;
  int LoginRequests = 0;

  [[nodiscard]] int CountChanges(std::uint8_t code) const {
    int n = 0;
    for (const std::uint8_t c : Changes) n += c == code ? 1 : 0;
    return n;
  }

  void HandleChange(std::uint8_t code, const void*) override { Changes.push_back(code); }
  void GroupChanged() override { ++GroupChanges; }
  void RaiseItemUpdate(TProject& project, TDataItemList& list, TDataItem& item) override {
    ItemUpdates.emplace_back(&project, &list, &item);
    if (OnItemUpdate) OnItemUpdate(item);
  }
  void RaiseMessage(std::uint8_t level, const std::string& text) override {
    Messages.emplace_back(level, text);
  }
  void RaiseProgress(const std::string& caption, std::uint8_t, std::uint8_t, std::int32_t,
                     const std::string&) override {
    Progress.push_back(caption);
  }
  void DispatchCommand(TComThread&, std::int32_t systemId, TComCommandCode code,
                       bool success) override {
    Commands.push_back({systemId, code, success});
  }
  void HandleLoginRequest(TComThread&, std::int32_t, const std::string&, std::string& userName,
                          std::string& password, bool&) override {
    ++LoginRequests;
    userName = LoginUser;
    password = LoginPassword;
  }
  void ExtractProject(TProject& project) override { project.SetGroup(nullptr); }
};

// A project of system id 0 on a communication thread of its own, in a
// recording group. The thread runs only after Start().
struct TProjectRig {
  TProjectRig() {
    auto ops = std::make_unique<TScriptedOperations>(*Thread, Log);
    Ops = ops.get();
    Thread->SetOperations(std::move(ops));
    Environment.Thread = Thread.get();
    Project = std::make_unique<TProject>(&Environment);
    Project->AddProfile();
    Project->ComProfiles()[0].SetActive(true);
    Project->SetGroup(&Group);
    Project->UpdateComThread(true);
  }
  ~TProjectRig() {
    Project.reset();
    Thread->Shutdown();
  }

  // A periodic list bound to the project.
  TDataItemList& AddList() { return Project->AddDataItems(std::make_unique<TDataItemList>()); }

  // Starts the worker with the fake protocol attached and connects system 0.
  void StartConnected() {
    Thread->AttachProtocol(&Protocol);
    Thread->ClearQueue();
    Thread->Start();
    Queue(TComCommandCode::ccConnect);
    WaitFor([&] { return Thread->IsSystemConnected(0) && !Thread->IsBusy(); });
  }
  void Queue(TComCommandCode code) {
    Thread->QueueCommand(code, std::make_unique<TComCommandParams>(0), false);
  }
  template <class Done>
  void WaitFor(Done&& done) {
    ASSERT_TRUE(PumpUntil(HandOver, std::forward<Done>(done))) << "timed out";
  }

  TCallLog Log;
  THostHandOver HandOver;
  TFakeClock Clock{Log};
  TFakeProtocol Protocol{Log};
  std::unique_ptr<TComThread> Thread = std::make_unique<TComThread>("thread0", HandOver, Clock);
  TScriptedOperations* Ops = nullptr;
  TFakeEnvironment Environment;
  TFakeGroup Group;
  std::unique_ptr<TProject> Project;
};

// The packed debug information of the meter fixture, made once.
inline const std::vector<std::uint8_t>& MeterBlob() {
  static const std::vector<std::uint8_t> blob = FirmwareBlob("meter_dwarf4.elf");
  return blob;
}

// Every area of the read collection id gets one sample, each byte fill.
inline void Feed(TComThread& thread, const std::string& id, std::uint8_t fill) {
  const int index = thread.IndexOfReadCollection(id);
  thread.WithReadCollections([&](TComCollections& collections) {
    TComCollection* collection = collections.At(index);
    ASSERT_NE(collection, nullptr) << id;
    for (int k = 0; k < collection->Count(); ++k) {
      TComCollectionItem& area = collection->Item(k);
      area.StoreBlock(std::vector<std::uint8_t>(static_cast<std::size_t>(area.Size()), fill), false);
    }
  });
}

// Read and write collections on the thread.
inline std::pair<int, int> CollectionCounts(TComThread& thread) {
  return {thread.WithReadCollections([](TComCollections& c) { return c.Count(); }),
          thread.WithWriteCollections([](TComCollections& c) { return c.Count(); })};
}

// Commands waiting on a thread that does not run, found by filling the queue
// up to its limit (the queue is full afterwards; the queue-full message
// reaches group).
inline int QueueLength(TComThread& thread, TFakeGroup& group) {
  const std::size_t messages = group.Messages.size();
  int added = 0;
  while (group.Messages.size() == messages && added <= 60) {
    thread.QueueCommand(TComCommandCode::ccInfo, std::make_unique<TComCommandParams>(99), false);
    ++added;
  }
  return static_cast<int>(TComCommandQueue::kCapacity) - (added - 1);
}

// A user who logs in with exactly the given privileges; a log-in becomes required.
inline TUser& LogIn(TProject& project, TUserPrivileges privileges) {
  TUserAdministration& users = project.Users();
  auto user = std::make_unique<TUser>();
  TUser& added = *user;
  users.UserList().Add(std::move(user));
  added.SetPrivileges(privileges);
  users.SetLoginRequired(true);
  users.SetLoggedInUser(&added);
  return added;
}

}  // namespace surpio::runtime::test
