/*
 * Tests TDataField's typed views of one stored value. A boolean is the lowest byte of an integer
 * column, and 64-bit values keep every bit. Text converts between UTF-8 and UTF-16 only in
 * wide-string columns, while 8-bit columns keep their bytes as given.
 */
#include "runtime/kernel/data_field.h"

#include <gtest/gtest.h>

namespace surpio::runtime {
namespace {

TEST(DataField, BooleansAreTheLowestByteOfAnIntegerColumn) {
  TDataField field("administrator", TDataFieldKind::Integer);
  struct TCase {
    std::int32_t Stored;
    bool Read;
  };
  // 0x180 reads true because its low byte 0x80 is nonzero; -256 is 0xFFFFFF00, whose low byte is
  // zero, so it reads false; -1 has low byte 0xFF.
  for (const TCase c : {TCase{0, false}, TCase{1, true}, TCase{0x100, false}, TCase{0x180, true},
                        TCase{-256, false}, TCase{-1, true}}) {
    field.SetAsInteger(c.Stored);
    EXPECT_EQ(field.AsBoolean(), c.Read) << c.Stored;
  }
  field.SetAsBoolean(true);
  // Writing a boolean stores exactly 1 or 0 in the integer.
  EXPECT_EQ(field.AsInteger(), 1);
  field.SetAsBoolean(false);
  EXPECT_EQ(field.AsInteger(), 0);
}

TEST(DataField, LargeIntegersKeepAllBits) {
  TDataField field("user_index", TDataFieldKind::LargeInt);
  field.SetAsLargeInt(-(std::int64_t{1} << 40) - 7);
  EXPECT_EQ(field.AsLargeInt(), -(std::int64_t{1} << 40) - 7);
}

TEST(DataField, TextGoesThroughUtf16OnlyInWideColumns) {
  const std::string name =
      "Ond\xC5\x99"
      "ej \xF0\x9F\x94\x8C";  // "Ondřej" and a plug emoji
  TDataField wide("name", TDataFieldKind::WideString);
  wide.SetAsString(name);
  EXPECT_EQ(wide.AsWideString(), u"Ond\u0159ej \U0001F50C");
  // The wide column converts the text back to the same UTF-8 bytes, including the four-byte
  // character.
  EXPECT_EQ(wide.AsString(), name);

  // An 8-bit column keeps its bytes, valid UTF-8 or not.
  const std::string raw = "pwd\xFF\x01";
  TDataField narrow("pwd_hash", TDataFieldKind::String);
  narrow.SetAsString(raw);
  EXPECT_EQ(narrow.AsString(), raw);
  // A narrow column offers no UTF-16 form at all, even though its bytes are not empty.
  EXPECT_TRUE(narrow.AsWideString().empty());
}

}  // namespace
}  // namespace surpio::runtime
