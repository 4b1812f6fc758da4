/*
 * Tests that TDataAccess does no real data access. It never connects and finds no table. A row
 * save (locate, append, set fields, post) runs through, yet every read returns an empty string,
 * zero or false. Only the database and table names it is given are kept.
 */
#include "runtime/kernel/data_access.h"

#include <gtest/gtest.h>

namespace surpio::runtime {
namespace {

TEST(DataAccess, NeverConnectsAndKeepsTheNamesItIsGiven) {
  TDataAccess table;
  EXPECT_EQ(table.DatabaseName(), "");
  EXPECT_EQ(table.TableName(), "");
  EXPECT_EQ(table.RecordIndex(), 0);
  EXPECT_FALSE(table.Connected());
  // Connect fails and Disconnect reports success with nothing open, so a caller's teardown does
  // not fail.
  EXPECT_FALSE(table.Connect());
  EXPECT_TRUE(table.Disconnect());

  table.SetDatabaseName("users.db");
  // Setting an equal name again changes nothing and does not connect.
  table.SetDatabaseName("users.db");
  EXPECT_EQ(table.DatabaseName(), "users.db");
  table.SetDatabaseName("USERS.db");  // case counts: a new name
  EXPECT_EQ(table.DatabaseName(), "USERS.db");
  EXPECT_FALSE(table.Connected());
}

TEST(DataAccess, NoTableExists) {
  TDataAccess table;
  for (const char* name : {"", "users", "USERS"}) {
    table.SetTableName(name);
    EXPECT_FALSE(table.TableExists()) << name;
  }
}

TEST(DataAccess, SavingARowRunsThroughWithoutStoringAnything) {
  // The user administration's save: locate by id, else append, write, post.
  TDataAccess table;
  EXPECT_FALSE(table.Locate("id", "_6f1c2a3b_4d5e_6f70_8192_a3b4c5d6e7f8_"));
  EXPECT_TRUE(table.Append());
  // Append succeeds yet no field object exists, so each setter below has nowhere to store its
  // value.
  EXPECT_EQ(table.FieldByName("id"), nullptr);
  table.SetFieldAsString("name", "operator");
  table.SetFieldAsInteger("privileges", 0x1234);
  table.SetFieldAsLargeInt("user_index", std::int64_t{1} << 40);
  table.SetFieldAsBoolean("administrator", true);
  table.Post();

  EXPECT_EQ(table.GetFieldAsString("name"), "");
  EXPECT_EQ(table.GetFieldAsInteger("privileges"), 0);
  EXPECT_EQ(table.GetFieldAsLargeInt("user_index"), 0);
  EXPECT_FALSE(table.GetFieldAsBoolean("administrator"));
  EXPECT_FALSE(table.Locate("name", "operator"));
  // The record index stays at 0 through append and post.
  EXPECT_EQ(table.RecordIndex(), 0);
}

}  // namespace
}  // namespace surpio::runtime
