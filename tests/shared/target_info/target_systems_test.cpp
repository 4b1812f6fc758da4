/*
 * Tests TTargetSystems, a list of target records looked up by system ID. Find returns an index or
 * -1 and adds a record only when asked. The per-target getters and setters return defaults and add
 * nothing when the ID has no record.
 */
#include "shared/target_info/target_systems.h"

#include <gtest/gtest.h>

namespace surpio::shared {
namespace {

TEST(TargetSystems, FindCreatesOnlyWhenAsked) {
  TTargetSystems list;
  EXPECT_EQ(list.Find(3, false), -1);
  EXPECT_EQ(list.GetTarget(3, false), nullptr);
  // New records are appended in order, so 3 takes index 0 and 7 takes index 1, and a later Find of
  // 3 returns the existing entry.
  EXPECT_EQ(list.Find(3, true), 0);
  EXPECT_EQ(list.Find(7, true), 1);
  EXPECT_EQ(list.Find(3, true), 0);
  ASSERT_NE(list.GetTarget(7, false), nullptr);
  EXPECT_EQ(list.GetTarget(7, false)->SystemID, 7);
  EXPECT_EQ(list.Count(), 2u);
}

TEST(TargetSystems, GettersWithoutRecordDoNotCreate) {
  TTargetSystems list;
  EXPECT_EQ(list.GetTargetMode(5), 1);
  EXPECT_FALSE(list.GetLastOperationOk(5));
  list.SetTargetMode(5, 2);
  // SetLastOperationOk returns the flag as it now stands: false when there is no record, and after
  // the record exists, true and then false as set.
  EXPECT_FALSE(list.SetLastOperationOk(5, true));
  EXPECT_EQ(list.Count(), 0u);

  (void)list.Find(5, true);
  list.SetTargetMode(5, 2);
  EXPECT_EQ(list.GetTargetMode(5), 2);
  EXPECT_TRUE(list.SetLastOperationOk(5, true));
  EXPECT_TRUE(list.GetLastOperationOk(5));
  EXPECT_FALSE(list.SetLastOperationOk(5, false));
  EXPECT_FALSE(list.GetLastOperationOk(5));
}

}  // namespace
}  // namespace surpio::shared
