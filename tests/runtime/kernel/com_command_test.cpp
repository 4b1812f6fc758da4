/*
 * Pins the numbers and 1-byte size of TComCommandCode and checks the params class tree used by
 * commands. Each params class is tested for default construction, value constructors, owned copies
 * of arrays, IsEqual over every own field, Assign copying only the fields the source's class
 * shares with the target, and Length of an address range. ParamsFitCode is then checked as a table
 * of code and params pairs, including descendants, nullptr and an unused code number.
 */
#include "runtime/kernel/com_command.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace surpio::runtime {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ComCommandCode, NumbersAreFixed) {
  struct Case {
    TComCommandCode Code;
    int Value;
  };
  const Case cases[] = {
      {TComCommandCode::ccNone, 0},
      {TComCommandCode::ccAppMode, 1},
      {TComCommandCode::ccBootMode, 2},
      {TComCommandCode::ccConnect, 3},
      {TComCommandCode::ccDownload, 4},
      {TComCommandCode::ccDisconnect, 5},
      {TComCommandCode::ccInfo, 6},
      {TComCommandCode::ccRead, 7},
      {TComCommandCode::ccReadCollection, 8},
      {TComCommandCode::ccReopen, 9},
      {TComCommandCode::ccResetToBoot, 10},
      {TComCommandCode::ccReset, 11},
      {TComCommandCode::ccWrite, 12},
      {TComCommandCode::ccWriteAndDelay, 13},
      {TComCommandCode::ccWriteWithoutReply, 14},
      {TComCommandCode::ccWriteCollection, 15},
      {TComCommandCode::ccTerminal, 17},
      {TComCommandCode::ccTerminalRawData, 18},
      {TComCommandCode::ccUpload, 19},
      {TComCommandCode::ccUploadDebugInfo, 20},
  };
  // The numbers are checked one by one; 16 has no code in this table.
  for (const Case& c : cases) EXPECT_EQ(static_cast<int>(c.Code), c.Value);
  // Checked at compile time: the enum occupies one byte.
  static_assert(sizeof(TComCommandCode) == 1);
}

// One default-constructed object of every class.
std::vector<std::function<std::unique_ptr<TComCommandParams>()>> AllClasses() {
  // Factories and not objects, so each call yields a new independent object for the twin
  // comparison.
  return {
      [] { return std::make_unique<TComCommandParams>(); },
      [] { return std::make_unique<TTextParams>(); },
      [] { return std::make_unique<TIntParams>(); },
      [] { return std::make_unique<TDataParams>(); },
      [] { return std::make_unique<TDataPathParams>(); },
      [] { return std::make_unique<TAddressParams>(); },
      [] { return std::make_unique<TAddressRangeParams>(); },
      [] { return std::make_unique<TAddressDelayParams>(); },
      [] { return std::make_unique<TAddressCountParams>(); },
  };
}

TEST(ComCommandParams, EveryClassStartsEmptyAndIsNeverEqualToNothing) {
  for (const auto& make : AllClasses()) {
    const auto params = make();
    EXPECT_EQ(params->SystemID, 0);
    // Comparing with nullptr is false for every class, even a default-constructed one.
    EXPECT_FALSE(params->IsEqual(nullptr));
    const auto twin = make();
    // Two default objects of the same class compare equal.
    EXPECT_TRUE(params->IsEqual(twin.get()));
  }
}

TEST(ComCommandParams, ValueConstructorsFillTheFieldsInOrder) {
  const Bytes data{1, 2, 3};
  const Bytes mask{0xFF, 0x0F, 0xF0};
  // Argument order is SystemID, Data, Mask, Address, Delay.
  const TAddressDelayParams write(2, data, mask, 0xFFFF0000u, 100);
  EXPECT_EQ(write.SystemID, 2);
  EXPECT_EQ(write.Data, data);
  EXPECT_EQ(write.Mask, mask);
  EXPECT_EQ(write.Address, 0xFFFF0000u);  // the full unsigned range
  EXPECT_EQ(write.Delay, 100);

  const TDataPathParams download(1, {}, "fw.kqf");
  EXPECT_TRUE(download.Data.empty());
  EXPECT_TRUE(download.Mask.empty());
  EXPECT_EQ(download.Path, "fw.kqf");

  const TAddressCountParams read(3, 0x80000000u, 16);
  EXPECT_EQ(read.Address, 0x80000000u);
  // TAddressCountParams adds no count field of its own.
  EXPECT_EQ(read.Value, 16);  // the count lives in the inherited Value
}

TEST(ComCommandParams, ArraysAreOwnCopies) {
  Bytes data{1, 2, 3};
  const TAddressParams params(0, data, {}, 0x10);
  // Changing the caller's array after construction must not reach params.Data.
  data[0] = 99;  // the caller keeps working on its array
  EXPECT_EQ(params.Data, (Bytes{1, 2, 3}));

  TDataParams source(0, Bytes{4, 5}, Bytes{6});
  TDataParams copy;
  // Assign also copies the arrays: later changes to source leave copy as it was.
  copy.Assign(source);
  source.Data[0] = 0;
  source.Mask[0] = 0;
  EXPECT_EQ(copy.Data, (Bytes{4, 5}));
  EXPECT_EQ(copy.Mask, (Bytes{6}));
}

TEST(ComCommandParams, EqualityComparesEveryOwnField) {
  const Bytes data{1, 2};
  const Bytes mask{3};
  const TAddressDelayParams base(1, data, mask, 0x100, 5);
  // Built from separate arrays with the same bytes: the contents decide.
  EXPECT_TRUE(base.IsEqual(
      std::make_unique<TAddressDelayParams>(1, Bytes{1, 2}, Bytes{3}, 0x100, 5).get()));

  // Built in an immediately invoked lambda because unique_ptr cannot be copied out of an
  // initializer list.
  const std::vector<std::unique_ptr<TAddressDelayParams>> differing = [&] {
    std::vector<std::unique_ptr<TAddressDelayParams>> v;
    v.push_back(std::make_unique<TAddressDelayParams>(2, data, mask, 0x100, 5));
    v.push_back(std::make_unique<TAddressDelayParams>(1, Bytes{1, 3}, mask, 0x100, 5));
    v.push_back(std::make_unique<TAddressDelayParams>(1, data, Bytes{}, 0x100, 5));
    v.push_back(std::make_unique<TAddressDelayParams>(1, data, mask, 0x101, 5));
    v.push_back(std::make_unique<TAddressDelayParams>(1, data, mask, 0x100, 6));
    return v;
  }();
  // Each entry differs from base in exactly one field: SystemID, Data, Mask, Address or Delay.
  for (const auto& other : differing) EXPECT_FALSE(base.IsEqual(other.get()));

  // Texts compare byte for byte: letter case counts.
  EXPECT_FALSE(TTextParams(0, "_coll_").IsEqual(std::make_unique<TTextParams>(0, "_COLL_").get()));
  EXPECT_TRUE(TTextParams(0, "_coll_").IsEqual(std::make_unique<TTextParams>(0, "_coll_").get()));

  TAddressRangeParams range(0, "up.kqf");
  range.StartAddress = 0x1000;
  range.EndAddress = 0x2000;
  TAddressRangeParams other(0, "up.kqf");
  other.StartAddress = 0x1000;
  // Only EndAddress differs here, so it alone makes the two unequal.
  EXPECT_FALSE(range.IsEqual(&other));
  other.EndAddress = 0x2000;
  EXPECT_TRUE(range.IsEqual(&other));
}

// Each own field of each class on its own: a difference makes IsEqual false,
// Assign from the other object makes them equal.
TEST(ComCommandParams, EveryOwnFieldCountsInIsEqualAndAssign) {
  using TPair = std::pair<std::unique_ptr<TComCommandParams>, std::unique_ptr<TComCommandParams>>;
  // Same path for every range, so StartAddress or EndAddress is the only difference.
  const auto range = [](std::uint32_t start, std::uint32_t end) {
    auto params = std::make_unique<TAddressRangeParams>(0, "up.kqf");
    params->StartAddress = start;
    params->EndAddress = end;
    return params;
  };
  // Each case builds a fresh pair differing in one field, from the root's SystemID down to
  // TAddressCountParams' address and count.
  const std::pair<const char*, std::function<TPair()>> cases[] = {
      {"SystemID",
       [] {
         return TPair{std::make_unique<TComCommandParams>(1),
                      std::make_unique<TComCommandParams>(2)};
       }},
      {"Text",
       [] {
         return TPair{std::make_unique<TTextParams>(0, "a"), std::make_unique<TTextParams>(0, "b")};
       }},
      {"Value",
       [] {
         return TPair{std::make_unique<TIntParams>(0, 1), std::make_unique<TIntParams>(0, 2)};
       }},
      {"Data",
       [] {
         return TPair{std::make_unique<TDataParams>(0, Bytes{1}, Bytes{}),
                      std::make_unique<TDataParams>(0, Bytes{1, 0}, Bytes{})};
       }},
      {"Mask",
       [] {
         return TPair{std::make_unique<TDataParams>(0, Bytes{1}, Bytes{0xFF}),
                      std::make_unique<TDataParams>(0, Bytes{1}, Bytes{0x0F})};
       }},
      {"Path",
       [] {
         return TPair{std::make_unique<TDataPathParams>(0, Bytes{}, "a.kqf"),
                      std::make_unique<TDataPathParams>(0, Bytes{}, "b.kqf")};
       }},
      {"Address",
       [] {
         return TPair{std::make_unique<TAddressParams>(0, Bytes{1}, Bytes{}, 0x10),
                      std::make_unique<TAddressParams>(0, Bytes{1}, Bytes{}, 0xFFFFFFF0u)};
       }},
      {"Delay",
       [] {
         return TPair{std::make_unique<TAddressDelayParams>(0, Bytes{1}, Bytes{}, 0x10, 1),
                      std::make_unique<TAddressDelayParams>(0, Bytes{1}, Bytes{}, 0x10, 2)};
       }},
      {"StartAddress",
       [&] {
         return TPair{range(0x10, 0x20), range(0x11, 0x20)};
       }},
      {"EndAddress",
       [&] {
         return TPair{range(0x10, 0x20), range(0x10, 0x80000000u)};
       }},
      {"read Address",
       [] {
         return TPair{std::make_unique<TAddressCountParams>(0, 0x10, 4),
                      std::make_unique<TAddressCountParams>(0, 0x90000000u, 4)};
       }},
      {"read count",
       [] {
         return TPair{std::make_unique<TAddressCountParams>(0, 0x10, 4),
                      std::make_unique<TAddressCountParams>(0, 0x10, 8)};
       }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    const auto [mine, other] = make();
    // Both directions are checked, so a comparison that reads only one side's fields still fails.
    EXPECT_FALSE(mine->IsEqual(other.get()));
    EXPECT_FALSE(other->IsEqual(mine.get()));
    // Assign is called through the base reference to the other object's type.
    mine->Assign(*other);
    EXPECT_TRUE(mine->IsEqual(other.get()));
  }
}

TEST(ComCommandParams, AssignCopiesOnlyWhatTheSourceClassHas) {
  TAddressCountParams read(1, 0x40, 8);
  // A root-class source has only SystemID, so Address and Value stay.
  read.Assign(TComCommandParams(7));
  EXPECT_EQ(read.SystemID, 7);
  EXPECT_EQ(read.Address, 0x40u);
  EXPECT_EQ(read.Value, 8);

  TAddressDelayParams write(1, Bytes{1}, Bytes{}, 0x10, 250);
  // Data, Address and SystemID come from the source; Mask is not checked here.
  write.Assign(TAddressParams(4, Bytes{9, 9}, Bytes{0xFF}, 0x20));
  EXPECT_EQ(write.SystemID, 4);
  EXPECT_EQ(write.Data, (Bytes{9, 9}));
  EXPECT_EQ(write.Address, 0x20u);
  EXPECT_EQ(write.Delay, 250);  // TAddressParams has no delay

  // An unrelated class: only the root's SystemID travels.
  TTextParams text(1, "keep");
  // TIntParams shares only the root with TTextParams, so Text stays.
  text.Assign(TIntParams(5, 42));
  EXPECT_EQ(text.SystemID, 5);
  EXPECT_EQ(text.Text, "keep");

  TAddressRangeParams range;
  TAddressRangeParams source(3, "up.kqf");
  source.StartAddress = 0x100;
  source.EndAddress = 0x180;
  range.Assign(source);
  EXPECT_TRUE(range.IsEqual(&source));
  // 0x180 - 0x100 = 0x80.
  EXPECT_EQ(range.Length(), 0x80u);
  range.EndAddress = 0x80;
  // EndAddress 0x80 below StartAddress 0x100 gives 0, not a wrapped unsigned value.
  EXPECT_EQ(range.Length(), 0u);  // an inverted range is empty
}

TEST(ComCommand, ParamsFitTheirCode) {
  const TComCommandParams plain(0);
  const TTextParams text(0, "x");
  const TIntParams number(0, 1);
  const TDataPathParams path(0, {}, "p");
  const TAddressDelayParams write(0, Bytes{1}, {}, 0, 0);
  const TAddressParams writeOnly(0, Bytes{1}, {}, 0);
  const TAddressCountParams read(0, 0, 1);
  const TAddressRangeParams range(0, "p");

  struct Case {
    TComCommandCode Code;
    const TComCommandParams* Params;
    bool Fits;
  };
  // ccNone is the only code here that accepts nullptr; every other code wants params of at least a
  // set class, and a descendant of that class fits as well.
  const Case cases[] = {
      {TComCommandCode::ccNone, nullptr, true},
      {TComCommandCode::ccConnect, &plain, true},
      {TComCommandCode::ccConnect, nullptr, false},
      {TComCommandCode::ccReset, &text, true},  // a descendant is still a TComCommandParams
      {TComCommandCode::ccDownload, &path, true},
      {TComCommandCode::ccDownload, &writeOnly, false},
      {TComCommandCode::ccRead, &read, true},
      {TComCommandCode::ccRead, &number, false},
      {TComCommandCode::ccReadCollection, &text, true},
      {TComCommandCode::ccReadCollection, &plain, false},
      {TComCommandCode::ccWrite, &write, true},
      {TComCommandCode::ccWriteAndDelay, &write, true},
      {TComCommandCode::ccWriteWithoutReply, &writeOnly, true},
      {TComCommandCode::ccWrite, &path, false},
      {TComCommandCode::ccTerminalRawData, &number, true},
      {TComCommandCode::ccTerminalRawData, &text, false},
      {TComCommandCode::ccUpload, &range, true},
      {TComCommandCode::ccUpload, &text, false},
      {static_cast<TComCommandCode>(16), &plain, false},
  };
  for (const Case& c : cases) {
    // The code is printed as a number so a failing row can be found.
    EXPECT_EQ(ParamsFitCode(c.Code, c.Params), c.Fits) << "code " << static_cast<int>(c.Code);
  }
}

}  // namespace
}  // namespace surpio::runtime
