// Random and mutated texts through every text reader of the base routines:
// under the sanitizers none may read out of bounds, and each keeps its
// documented invariants.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "shared/base/address_value.h"
#include "shared/base/hex_text.h"
#include "shared/base/integer_text.h"
#include "shared/base/item_id.h"
#include "shared/base/memory_stream.h"
#include "shared/base/path_macros.h"
#include "shared/base/visibility.h"

namespace surpio::shared {
namespace {

// Applies one of four random edits. It may truncate to a strictly shorter length, flip one bit of
// one byte, or insert a character the readers treat specially before an existing character.
// Otherwise it replaces the whole text with up to 23 random bytes.
std::string Mutate(std::string text, std::mt19937& random) {
  static constexpr std::string_view kAlphabet = "0123456789abcdefABCDEFxX$%&.:-+ \t,\"{}_GZ";
  switch (random() % 4) {
    case 0:  // truncate
      text.resize(text.empty() ? 0 : random() % text.size());
      break;
    case 1:  // flip a bit
      if (!text.empty()) text[random() % text.size()] ^= static_cast<char>(1u << (random() % 8));
      break;
    case 2:  // insert a character that matters to the readers
      text.insert(text.begin() + static_cast<long>(text.empty() ? 0 : random() % text.size()),
                  kAlphabet[random() % kAlphabet.size()]);
      break;
    default:  // random bytes
      text.assign(random() % 24, '\0');
      for (char& c : text) c = static_cast<char>(random() & 0xFF);
  }
  return text;
}

TEST(TextParsersFuzz, RandomTextsKeepInvariants) {
  // The fixed seed replays the same 20000 texts on every run, so a failure reproduces.
  std::mt19937 random{20240229};
  const std::string seeds[] = {"0x00001234.3:4",
                               "$FFFFFFFF",
                               "-2147483648",
                               "%1011.&17:x1F",
                               "${PROJ_DIR}/a$$b${TOOLSET_DIR",
                               "Developer,\"Service\" tester",
                               "0A 1b\tFF",
                               "{0F3A9C2E-5B1D-4E7A-9C0B-1A2B3C4D5E6F}"};
  for (int round = 0; round < 20000; ++round) {
    // Each round starts from a seed text shaped for one of the readers and applies zero to three
    // edits.
    std::string text = seeds[random() % std::size(seeds)];
    for (unsigned n = random() % 4; n > 0; --n) text = Mutate(std::move(text), random);

    const TAddressValue address = TextToAddress(text);
    // The address must fit in the low 48 bits; streaming the text names the input that broke an
    // assertion.
    ASSERT_EQ(address >> 48, 0u) << text;
    // Without a dot, position and width are both zero. With a dot they must describe 1 to 64 bits
    // lying inside a 64-bit word.
    if (text.find('.') == std::string::npos) {
      ASSERT_EQ(BitPosOf(address) | BitWidthOf(address), 0) << text;
    } else {
      ASSERT_LE(BitPosOf(address), 63) << text;
      ASSERT_GE(BitWidthOf(address), 1) << text;
      ASSERT_LE(BitPosOf(address) + BitWidthOf(address), 64) << text;
    }
    // Any accepted integer must read back equal once printed in decimal.
    if (const auto value = TextToInt32(text)) {
      ASSERT_EQ(TextToInt32(std::to_string(*value)), value) << text;
    }
    TMemoryStream stream;
    // On success hex text yields at most one byte per character.
    if (HexTextToStream(stream, text)) {
      ASSERT_LE(stream.Size(), text.size()) << text;
    }
    (void)TextToVisibility(text);
    // Expansion stays within three times the input plus three bytes.
    const std::string expanded = ExpandPathMacros(text, "/g/", "/p/", "/t/");
    ASSERT_LE(expanded.size(), text.size() * 3 + 3) << text;
    // An item id is either empty or starts and ends with an underscore.
    const std::string id = ToItemId(text);
    ASSERT_TRUE(id.empty() || (id.front() == '_' && id.back() == '_')) << text;
  }
}

}  // namespace
}  // namespace surpio::shared
