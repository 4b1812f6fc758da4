// The services a communication thread offers its projects: collections,
// targets, profiles and settings. The thread does not run here.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/kernel/com_thread.h"
#include "runtime/kernel/com_values.h"
#include "shared/base/address_value.h"
#include "tests/runtime/kernel/com_thread_harness.h"

namespace surpio::runtime {
namespace {

using enum TComCommandCode;
using test::TThreadRig;

// Turns only the ASCII letters a to z into capitals and leaves every other char as it is, so
// "ab_1" becomes "AB_1". The tests use it to build an id that differs from the real one only in
// letter case.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Each list accepts only its own kinds of collection: a wrong kind returns -1 and adds nothing.
// With both lists empty, index 0 is outside and gives "". The first write collection then gets
// index 0.
TEST(ComThreadServices, CollectionsOfTheWrongKindAreRefused) {
  TThreadRig rig;
  EXPECT_EQ(rig.Thread->AddReadCollection(kCollectionWrite, 0), -1);
  EXPECT_EQ(rig.Thread->AddWriteCollection(kCollectionPeriodic, 0), -1);
  EXPECT_EQ(rig.Thread->GetReadCollectionId(0), "");
  EXPECT_EQ(rig.Thread->GetWriteCollectionId(0), "");
  for (const std::uint8_t mode : {kCollectionPeriodic, kCollectionOnDemand, kCollectionHistory}) {
    EXPECT_GE(rig.Thread->AddReadCollection(mode, 0), 0);
  }
  EXPECT_EQ(rig.Thread->AddWriteCollection(kCollectionWrite, 0), 0);
}

TEST(ComThreadServices, ReadCollectionsAreFoundByExactIdAndIndexesOutsideAreIgnored) {
  TThreadRig rig;
  const int index = rig.Thread->AddReadCollection(kCollectionOnDemand, 2);
  const std::string id = rig.Thread->GetReadCollectionId(index);
  EXPECT_EQ(rig.Thread->IndexOfReadCollection(id), index);
  // The thread's own lookup needs the exact id, so the capitalised id is not found.
  EXPECT_EQ(rig.Thread->IndexOfReadCollection(Upper(id)), -1);
  // The collection commands compare ids without letter case.
  EXPECT_EQ(rig.Thread->WithReadCollections(
                [&](const TComCollections& list) { return list.IndexOfId(Upper(id)); }),
            index);

  // Only one collection exists, so -1 and 1 are outside the list. The getters give "" and mode 0
  // there, and the calls with index 5 below must change nothing.
  EXPECT_EQ(rig.Thread->GetReadCollectionId(-1), "");
  EXPECT_EQ(rig.Thread->GetReadCollectionId(1), "");
  EXPECT_EQ(rig.Thread->GetReadCollectionMode(1), 0);
  EXPECT_EQ(rig.Thread->GetReadCollectionMode(index), kCollectionOnDemand);
  rig.Thread->SetReadCollectionMode(index, kCollectionHistory);
  EXPECT_EQ(rig.Thread->GetReadCollectionMode(index), kCollectionHistory);
  rig.Thread->DeleteReadCollection(5);
  rig.Thread->AddReadCollectionArea(5, 0, 4, 1, false);
  rig.Thread->OptimizeReadCollection(5);
  TValues values;
  TTimeStamps stamps;
  bool changed = false;
  // A missing collection gives no values and returns false.
  EXPECT_FALSE(rig.Thread->GetReadCollectionValues(5, 0, 4, 1, false, values, stamps, changed));
  rig.Thread->DeleteReadCollection(index);
  EXPECT_EQ(rig.Thread->IndexOfReadCollection(id), -1);
}

TEST(ComThreadServices, ValuesAreTakenUnderTheHeldReadCollectionLock) {
  TThreadRig rig;
  // With a fill-in of 0 set in profile 0, optimizing does not join areas across a gap.
  rig.SetProfile(0, [](TComProfile& p) { p.SetDataFillIn(0); });
  const int index = rig.Thread->AddReadCollection(kCollectionPeriodic, 0);
  rig.Thread->AddReadCollectionArea(index, shared::MakeAddress(0x10, 0, 0), 2, 1, false);
  // The areas cover 0x10 to 0x11 and 0x13 to 0x14. This leaves 0x12 as a gap of one byte, so the
  // collection keeps two items.
  rig.Thread->AddReadCollectionArea(index, shared::MakeAddress(0x13, 0, 0), 2, 1, false);
  rig.Thread->OptimizeReadCollection(index);  // fill-in 0: a gap of one byte stays
  EXPECT_EQ(rig.Thread->WithReadCollections([](TComCollections& list) { return list.At(0)->Count(); }),
            2);
  rig.Thread->WithReadCollections([](TComCollections& list) {
    // Item 1 starts at 0x13, so 7 is stored for 0x13 and 8 for 0x14. Reading one address at 0x14
    // then gives {8}.
    return list.At(0)->Item(1).StoreBlock(std::vector<std::uint8_t>{7, 8}, true);
  });

  TValues values;
  TTimeStamps stamps;
  bool changed = false;
  {
    // Both calls below run while this scope holds the lock, and the test expects them to finish,
    // so neither may block on that lock.
    const auto lock = rig.Thread->LockReadCollections();
    EXPECT_TRUE(rig.Thread->GetReadCollectionValues(index, shared::MakeAddress(0x14, 0, 0), 1, 1,
                                                    false, values, stamps, changed));
    rig.Thread->ClearReadCollectionSamples(index);
  }
  EXPECT_TRUE(changed);
  EXPECT_EQ(values[0], (std::vector<std::uint8_t>{8}));
  // Once the samples are cleared, the same read finds nothing new and returns false.
  EXPECT_FALSE(rig.Thread->GetReadCollectionValues(index, shared::MakeAddress(0x14, 0, 0), 1, 1,
                                                   false, values, stamps, changed));
}

TEST(ComThreadServices, BytesPerAddressReachesEveryCollection) {
  TThreadRig rig;
  rig.Thread->AddReadCollection(kCollectionPeriodic, 0);
  rig.Thread->AddWriteCollection(kCollectionWrite, 0);
  // Gathers the value of every read collection first, then of every write collection.
  const auto bytesPerAddress = [&] {
    std::vector<std::int32_t> all;
    rig.Thread->WithReadCollections([&](TComCollections& list) {
      for (int i = 0; i < list.Count(); ++i) all.push_back(list.At(i)->BytesPerAddress());
    });
    rig.Thread->WithWriteCollections([&](TComCollections& list) {
      for (int i = 0; i < list.Count(); ++i) all.push_back(list.At(i)->BytesPerAddress());
    });
    return all;
  };
  rig.Thread->SetBytesPerAddress(1);
  EXPECT_EQ(bytesPerAddress(), (std::vector<std::int32_t>{1, 1}));
  rig.Thread->SetBytesPerAddress(2);
  // These are added after the value became 2. The expected {2, 2, 2, 2} shows that new collections
  // take the current value and that the two older ones were updated.
  rig.Thread->AddReadCollection(kCollectionHistory, 0);
  rig.Thread->AddWriteCollection(kCollectionWrite, 0);
  EXPECT_EQ(bytesPerAddress(), (std::vector<std::int32_t>{2, 2, 2, 2}));
  EXPECT_EQ(rig.Thread->BytesPerAddress(), 2);
}

TEST(ComThreadServices, SetTargetModeActivatesTheProfileOfThatModeAndReopens) {
  TThreadRig rig;
  TComProfiles list;
  // Profile list: an active profile left at its default target mode, and an inactive one for the
  // boot loader named "Boot".
  auto application = std::make_unique<TComProfile>();
  application->SetActive(true);
  list.Add(std::move(application));
  auto boot = std::make_unique<TComProfile>();
  boot->SetTargetMode(kTargetModeBootLoader);
  boot->SetName("Boot");
  list.Add(std::move(boot));
  rig.Thread->SetComProfiles(0, list);

  rig.Thread->SetTargetMode(0, kTargetModeApplication);  // no record: mode 1 already
  EXPECT_EQ(rig.Log.Count("Reopen 0"), 0);
  EXPECT_TRUE(rig.Events.ProfileChanges.empty());

  // This gives system 0 a target record. Without a record, SetTargetMode did nothing in the step
  // above.
  rig.Thread->WithTarget(0, [](shared::TTargetSystem&) {});
  rig.Thread->SetTargetMode(0, kTargetModeBootLoader);
  EXPECT_EQ(rig.Thread->GetTargetMode(0), kTargetModeBootLoader);
  EXPECT_EQ(rig.Thread->GetComProfile(0)->Name(), "Boot");
  EXPECT_EQ(rig.Log.Count("Reopen 0"), 1);
  ASSERT_EQ(rig.Events.ProfileChanges.size(), 1u);
  EXPECT_EQ(rig.Events.ProfileChanges[0], (std::pair<std::uint8_t, std::int32_t>{4, -1}));

  rig.Thread->SetTargetMode(0, 7);  // no profile has that mode
  // No profile has mode 7, so the mode stays at boot loader and no second reopen is queued.
  EXPECT_EQ(rig.Thread->GetTargetMode(0), kTargetModeBootLoader);
  EXPECT_EQ(rig.Log.Count("Reopen 0"), 1);
}

TEST(ComThreadServices, ProfilesAreCopiedBothWaysAndAChangeQueuesOneReopen) {
  TThreadRig rig;
  EXPECT_EQ(rig.Thread->GetComProfile(4)->ReconnectCount(), 10);  // the fallback's

  TComProfiles list;
  auto profile = std::make_unique<TComProfile>();
  profile->SetSystemId(4);
  profile->SetActive(true);
  profile->SetReconnectCount(2);
  list.Add(std::move(profile));
  // The worker is not started, so the read and any reopen stay in the queue, where IsCommandQueued
  // can see them.
  rig.Queue(ccRead, std::make_unique<TAddressCountParams>(0, 0, 1));
  rig.Thread->SetComProfiles(4, list);
  // The second call passes the same list again; per the test's name, only an actual change queues
  // a reopen.
  rig.Thread->SetComProfiles(4, list);
  EXPECT_TRUE(rig.Thread->SameComProfiles(4, list));
  EXPECT_EQ(rig.Thread->GetComProfile(4)->ReconnectCount(), 2);
  EXPECT_TRUE(rig.Thread->IsCommandQueued(ccReopen, nullptr));

  TComProfiles copy;
  // GetComProfiles fills a copy. Changing that copy leaves the thread's profiles as they were, as
  // the last check shows.
  rig.Thread->GetComProfiles(4, copy);
  EXPECT_TRUE(copy.IsEqual(&list, 4));
  EXPECT_EQ(copy.Count(), 1);
  copy[0].SetReconnectCount(3);
  EXPECT_FALSE(rig.Thread->SameComProfiles(4, copy));
}

TEST(ComThreadServices, TargetRecordsAndSettings) {
  TThreadRig rig;
  // A system with no target record reports the default features.
  EXPECT_EQ(rig.Thread->GetFeatures(1), shared::kDefaultFeatures);
  rig.Thread->WithTarget(1, [](shared::TTargetSystem& target) {
    target.Features = 0x2201;
    target.TargetValid = true;
    target.TargetLoggedOn = true;
    target.LoginUser = "user";
    target.LoginPassword = "secret";
  });
  EXPECT_EQ(rig.Thread->GetFeatures(1), 0x2201u);
  // Forgetting the login clears the user, the password and the logged-on flag, and the features
  // fall back to the default.
  rig.Thread->ForgetLogin(1);
  EXPECT_EQ(rig.Thread->GetFeatures(1), shared::kDefaultFeatures);
  rig.Thread->WithTarget(1, [](const shared::TTargetSystem& target) {
    EXPECT_TRUE(target.LoginUser.empty());
    EXPECT_TRUE(target.LoginPassword.empty());
    EXPECT_FALSE(target.TargetLoggedOn);
  });

  rig.Thread->SetTargetAppCodecId(1, "_codec_");
  rig.Thread->SetTargetAppCodecConfig(1, "<settings/>");
  EXPECT_EQ(rig.Thread->GetTargetAppCodecId(1), "_codec_");
  EXPECT_EQ(rig.Thread->GetTargetAppCodecConfig(1), "<settings/>");
  rig.Thread->SetProjectDirectory("/tmp/project/");
  EXPECT_EQ(rig.Thread->GetProjectDirectory(), "/tmp/project/");

  EXPECT_FALSE(rig.Thread->GetLastOperationOk(6));  // no record
  rig.Thread->RecordOperationResult(6, true);       // still none: nothing
  EXPECT_FALSE(rig.Thread->GetLastOperationOk(6));
  // System 1 has a record from WithTarget above, so this result is kept.
  rig.Thread->RecordOperationResult(1, true);
  EXPECT_TRUE(rig.Thread->GetLastOperationOk(1));
}

TEST(ComThreadServices, GetTargetSystemCopiesOnlyADifferentRecord) {
  TThreadRig rig;
  rig.Thread->WithTarget(0, [](shared::TTargetSystem& target) { target.Name = "Surpio Tesk"; });
  shared::TTargetSystem project;
  rig.Thread->GetTargetSystem(0, project);
  EXPECT_EQ(project.Name, "Surpio Tesk");
  project.AppCodecId = "_project_codec_";  // not part of the comparison
  // The two records now differ only in AppCodecId, so they count as the same and the project's
  // AppCodecId is not overwritten.
  rig.Thread->GetTargetSystem(0, project);
  EXPECT_EQ(project.AppCodecId, "_project_codec_");
}

TEST(ComThreadServices, LastReadBlockIsACopy) {
  TThreadRig rig;
  EXPECT_TRUE(rig.Thread->GetLastReadData().empty());
  std::vector<std::uint8_t> block{1, 2, 3};
  rig.Thread->SetLastReadBlock(block);
  // Changing the caller's vector after the set leaves the stored block at {1, 2, 3}.
  block[0] = 9;
  EXPECT_EQ(rig.Thread->GetLastReadData(), (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace surpio::runtime
