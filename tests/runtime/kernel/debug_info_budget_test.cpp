// Small blobs that would ask for huge tables: the parser keeps what it builds
// within a multiple of the payload and refuses units without symbols. The
// inputs are made here from their description, not stored.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/kernel/debug_info_blob.h"
#include "tests/runtime/kernel/debug_info_harness.h"

namespace surpio::runtime::test {
namespace {

// A payload written field by field.
class TPayloadBuilder {
 public:
  TPayloadBuilder() { Text("DDI").U32(2); }
  TPayloadBuilder& U32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) FBytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
  }
  TPayloadBuilder& Text(std::string_view text) {
    FBytes.insert(FBytes.end(), text.begin(), text.end());
    FBytes.push_back(0);
    return *this;
  }
  // The tables after the units: arrays, bit fields, enumerations, pointers,
  // structures, all empty, and the bytes per address.
  std::vector<std::uint8_t> EmptyTail() {
    for (int table = 0; table < 5; ++table) U32(0);
    return U32(1).Take();
  }
  std::vector<std::uint8_t> Take() { return std::move(FBytes); }

 private:
  std::vector<std::uint8_t> FBytes;
};

std::string ParseFailure(const std::vector<std::uint8_t>& payload) {
  try {
    (void)ParseDebugInfoPayload(payload);
  } catch (const shared::FormatError& e) {
    return e.what();
  }
  return "";
}

TEST(DebugInfoBudget, ElevenMillionEmptyUnitsInATenKilobyteBlobAreRefused) {
  // The blob a device could upload: 11 million units without name or symbol
  // fill 55 MB of payload, which packs to about 10 KB.
  constexpr std::uint32_t kUnits = 11'000'000;
  std::vector<std::uint8_t> payload = TPayloadBuilder().U32(kUnits).Take();
  payload.insert(payload.end(), std::size_t{kUnits} * 5, 0);  // "" and no symbols, each
  const std::vector<std::uint8_t> tail = TPayloadBuilder().EmptyTail();
  payload.insert(payload.end(), tail.begin() + 8, tail.end());  // without "DDI" and version
  const std::vector<std::uint8_t> blob = dbgblob::PackDebugInfoBlob(payload);
  ASSERT_LT(blob.size(), 16u * 1024u);

  TDebugInfoHarness h;
  EXPECT_FALSE(h.Wrapper.LoadFromBytes(blob));
  EXPECT_FALSE(h.Wrapper.IsLoaded());
  ASSERT_EQ(h.Messages.size(), 1u);
  EXPECT_EQ(h.Messages[0], (std::pair<int, std::string>{1, "Debug info integrity error!"}));
  // A unit takes at least one symbol, so the count cannot fit the payload:
  // refused before any unit is made.
  EXPECT_NE(ParseFailure(payload).find("count 11000000 exceeds the payload"), std::string::npos)
      << ParseFailure(payload);
}

TEST(DebugInfoBudget, AUnitWithoutSymbolsIsRefused) {
  TPayloadBuilder builder;
  builder.U32(3);
  builder.Text("a.c").U32(1).U32(0x100).U32(0).U32(shared::kDebugTypeU8).U32(0).Text("x");
  builder.Text("b.c").U32(0);
  builder.Text("c.c").U32(1).U32(0x200).U32(0).U32(shared::kDebugTypeU8).U32(0).Text("y");
  for (int filler = 0; filler < 8; ++filler) builder.U32(0);  // room for the count check
  EXPECT_NE(ParseFailure(builder.EmptyTail()).find("unit 1 has no symbols"), std::string::npos);
}

// Payloads whose every record is as small as it can be, in the shapes that
// cost the most memory per payload byte.
struct TShapeCase {
  const char* Name;
  std::vector<std::uint8_t> Payload;
  bool WithinBudget;
};

std::vector<std::uint8_t> Units(std::uint32_t count, std::string_view name) {
  TPayloadBuilder builder;
  builder.U32(count);
  for (std::uint32_t u = 0; u < count; ++u)
    builder.Text(name).U32(1).U32(0).U32(0).U32(1).U32(0).Text(name);
  return builder.EmptyTail();
}

// count enumerations, each with one enumerator; name for both.
std::vector<std::uint8_t> Enums(std::uint32_t count, std::string_view name) {
  TPayloadBuilder builder;
  builder.U32(0).U32(0).U32(0).U32(count);
  for (std::uint32_t e = 0; e < count; ++e) builder.U32(4).Text(name).U32(1).U32(e).Text(name);
  return builder.U32(0).U32(0).U32(1).Take();
}

std::vector<std::uint8_t> Structs(std::uint32_t count, std::string_view name) {
  TPayloadBuilder builder;
  builder.U32(0).U32(0).U32(0).U32(0).U32(0).U32(count);
  for (std::uint32_t s = 0; s < count; ++s)
    builder.U32(0).U32(4).Text(name).U32(1).U32(1).U32(0).U32(0).Text(name);
  return builder.U32(1).Take();
}

TEST(DebugInfoBudget, DenseShapesStayWithinTheBudgetOrAreRefused) {
  const std::vector<TShapeCase> cases = {
      {"units of one symbol, no names", Units(20'000, ""), true},
      {"units of one symbol, one-letter names", Units(20'000, "u"), true},
      {"enumerations of one enumerator, no names", Enums(20'000, ""), true},
      {"enumerations of one enumerator, two-letter names", Enums(20'000, "ab"), true},
      {"structures of one member, one-letter names", Structs(20'000, "s"), true},
      {"enumerations of one enumerator, one-letter names", Enums(20'000, "e"), false},
  };
  for (const TShapeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string failure = ParseFailure(c.Payload);
    if (c.WithinBudget) {
      EXPECT_EQ(failure, "");
    } else {
      EXPECT_NE(failure.find("debug information tables would take more than " +
                             std::to_string(8 * c.Payload.size()) + " bytes"),
                std::string::npos)
          << failure;
    }
  }
}

}  // namespace
}  // namespace surpio::runtime::test
