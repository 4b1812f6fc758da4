// The project's debug information: loads from a firmware file through the
// loader plug-in and from a device's packed blob, the blob's checks, table
// ownership, bytes per address and the loader settings.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "runtime/kernel/debug_info_blob.h"
#include "runtime/model/value_alias.h"
#include "shared/base/crc16.h"
#include "shared/pack/pack.h"
#include "shared/pack/pack_limits.h"
#include "shared/plugin/utf16.h"
#include "tests/runtime/kernel/debug_info_harness.h"

namespace surpio::runtime::test {
namespace {

// Loads the fixture with the loader class directly, not through the plug-in, and writes its tables
// as an unpacked payload with the given format version and bytes-per-address field; this is the
// form LoadPacked and PackDebugInfoBlob take.
std::vector<std::uint8_t> Payload(const std::string& firmware, std::uint32_t version,
                                  std::uint32_t bytesPerAddress) {
  dbgsym::TLoader loader;
  EXPECT_EQ(loader.Load(Firmware(firmware)), shared::kDebugInfoLoadOk);
  return dbgblob::WriteDebugInfoPayload(*loader.Tables(), version, bytesPerAddress);
}

// Resolves symbol; nullopt when it does not resolve.
std::optional<TSymbolResolution> Resolved(TDebugInfoWrapper& wrapper, const std::string& symbol) {
  TSymbolResolution result;
  // The null alias list means only the resolution itself is asked for.
  if (!wrapper.ResolveSymbol(symbol, result, nullptr)) return std::nullopt;
  return result;
}

// A real blob whose LZMA header announces size bytes unpacked, with its CRC.
std::vector<std::uint8_t> BlobAnnouncing(std::uint64_t size) {
  dbgsym::TLoader loader;
  EXPECT_EQ(loader.Load(Firmware("meter_dwarf4.elf")), shared::kDebugInfoLoadOk);
  std::vector<std::uint8_t> blob =
      dbgblob::PackDebugInfoBlob(dbgblob::WriteDebugInfoPayload(*loader.Tables(), 2, 1));
  // The blob header is 8 bytes and the LZMA data begins with 5 property bytes, so the 8-byte
  // little-endian unpacked size starts at offset 13; size 0x0102 puts 0x02 at offset 13 and 0x01
  // at offset 14.
  for (std::size_t i = 0; i < 8; ++i) blob[8 + 5 + i] = static_cast<std::uint8_t>(size >> (8 * i));
  // The CRC-16 (polynomial 0x1021, start 0) covers everything after the header, so the patched
  // size needs a new CRC; otherwise the blob would fail the CRC check before reaching the size
  // cap.
  const std::uint16_t crc =
      shared::Crc16Of(std::span(blob).subspan(kDebugInfoBlobHeaderSize), 0x1021, 0);
  blob[4] = static_cast<std::uint8_t>(crc);
  blob[5] = static_cast<std::uint8_t>(crc >> 8);
  return blob;
}

class DebugInfo : public ::testing::Test {
 protected:
  // Every test in this fixture needs the loader library, so SetUp stops with the library's own
  // load error when it is missing.
  void SetUp() override { ASSERT_TRUE(H.Plugin.Loaded()) << H.Plugin.LoadError(); }
  TDebugInfoHarness H;
};

TEST_F(DebugInfo, FileLoadThroughTheLoader) {
  TDebugInfoWrapper& w = H.Wrapper;
  // Before SetLoader there is no loader, so the description says so and a file load fails.
  EXPECT_EQ(w.Description(), "no debug info loader");
  EXPECT_FALSE(w.LoadFromFile(Firmware("meter_dwarf4.elf")));  // no loader bound
  w.SetLoader(&H.Plugin);
  // Binding the loader sends exactly one change notification.
  EXPECT_EQ(H.Changes, (std::vector<std::uint8_t>{TDebugInfoWrapper::kChangeCode}));
  EXPECT_EQ(w.Description(), "ELF (DWARF 4)");
  EXPECT_EQ(w.GetLoaderId(), "_899DB029_F6F7_4D1B_8AD1_45B32BC10A92_");
  // An empty path is refused even with a loader bound.
  EXPECT_FALSE(w.LoadFromFile(""));

  ASSERT_TRUE(w.LoadFromFile(Firmware("meter_dwarf4.elf")));
  EXPECT_TRUE(w.IsLoaded());
  EXPECT_TRUE(w.IsLoadedFromFile());
  EXPECT_TRUE(w.HasTables());
  const shared::TDebugInfoTables* t = w.Tables();
  const char16_t* hostText = t->HostText;
  // The tables loaded from a file carry the firmware path as UTF-16 host text.
  EXPECT_EQ(shared::Utf16ToUtf8(hostText), Firmware("meter_dwarf4.elf"));
  EXPECT_EQ(w.BytesPerAddress(), 1);  // the loader leaves the field 0
  ASSERT_TRUE(Resolved(w, "sPhase[1].lPower"));

  // FreeTables leaves a loader's tables; Unload closes the handle.
  w.FreeTables();
  // The loader handle is still open after FreeTables, so the wrapper still counts as loaded.
  EXPECT_TRUE(w.IsLoaded());
  w.Unload();
  EXPECT_FALSE(w.IsLoaded());
  EXPECT_FALSE(Resolved(w, "sPhase[1].lPower"));
  // A successful file load posts no messages.
  EXPECT_TRUE(H.Messages.empty());
}

TEST_F(DebugInfo, LoaderMessagesAreFramedWithTheLoaderName) {
  H.Wrapper.SetLoader(&H.Plugin);
  EXPECT_FALSE(H.Wrapper.LoadFromFile(Firmware("meter_dwarf5.elf")));
  EXPECT_FALSE(H.Wrapper.IsLoaded());
  ASSERT_EQ(H.Messages.size(), 1u);
  EXPECT_EQ(H.Messages[0].first, 1);
  // The one level-1 message is the loader's own text framed by its description; rfind at position
  // 0 tests for that prefix.
  EXPECT_EQ(H.Messages[0].second.rfind("ELF (DWARF 4) debug info loader says: DWARF version 5", 0),
            0u);
}

TEST_F(DebugInfo, ALoaderResultWithoutUnitsIsHeldButRefused) {
  H.Wrapper.SetLoader(&H.Plugin);
  H.Wrapper.SetLoaderConfig(
      "<elf_dwarf_debug_info_settings><symbol_type>3</symbol_type></"
      "elf_dwarf_debug_info_settings>");
  // With this setting the loader's result has no units, so LoadFromFile fails, yet IsLoaded stays
  // true because the handle is kept, and nothing resolves.
  EXPECT_FALSE(H.Wrapper.LoadFromFile(Firmware("meter_dwarf4.elf")));
  EXPECT_TRUE(H.Wrapper.IsLoaded());
  EXPECT_FALSE(H.Wrapper.IsLoadedFromFile());
  EXPECT_FALSE(Resolved(H.Wrapper, "sPhase"));
  // The same handle loads again with other settings.
  H.Wrapper.SetLoaderConfig(
      "<elf_dwarf_debug_info_settings><symbol_type>2</symbol_type></"
      "elf_dwarf_debug_info_settings>");
  // With the setting changed, a second load through the same handle succeeds; kCurve now resolves
  // while sPhase still does not.
  EXPECT_TRUE(H.Wrapper.LoadFromFile(Firmware("meter_dwarf4.elf")));
  EXPECT_TRUE(Resolved(H.Wrapper, "kCurve[2]"));
  EXPECT_FALSE(Resolved(H.Wrapper, "sPhase"));
}

TEST_F(DebugInfo, LoaderIdAndConfigNotifyOnlyOnChange) {
  TDebugInfoWrapper& w = H.Wrapper;
  w.SetLoaderId("{899DB029-F6F7-4D1B-8AD1-45B32BC10A92}");
  // Ids are normalised: braces and hyphens become underscores and letters become lowercase, so the
  // next SetLoaderId sets an equal id and sends nothing.
  EXPECT_EQ(w.GetLoaderId(), "_899db029_f6f7_4d1b_8ad1_45b32bc10a92_");
  w.SetLoaderId("_899db029_f6f7_4d1b_8ad1_45b32bc10a92_");
  w.SetLoaderConfig("<x/>");
  w.SetLoaderConfig("<x/>");
  EXPECT_EQ(w.GetLoaderConfig(), "<x/>");
  // Two notifications in all, one for the new id and one for the first config; repeating an equal
  // value sends none.
  EXPECT_EQ(H.Changes.size(), 2u);
  w.BeginUpdate();
  w.SetLoaderConfig("<y/>");
  // Between BeginUpdate and EndUpdate the change is held back, and EndUpdate sends it.
  EXPECT_EQ(H.Changes.size(), 2u);
  w.EndUpdate();
  EXPECT_EQ(H.Changes.size(), 3u);
}

TEST_F(DebugInfo, BlobLoadReplacesFileTables) {
  TDebugInfoWrapper& w = H.Wrapper;
  w.SetLoader(&H.Plugin);
  ASSERT_TRUE(w.LoadFromFile(Firmware("meter_dwarf4.elf")));
  ASSERT_TRUE(w.LoadFromBytes(FirmwareBlob("meter_dwarf2.elf")));
  EXPECT_TRUE(w.IsLoaded());
  EXPECT_FALSE(w.IsLoadedFromFile());
  EXPECT_EQ(w.PackedDataVersion(), 2);
  const shared::TDebugInfoTables* t = w.Tables();
  // Parsed tables carry version 0 and no host text, unlike the tables the loader builds.
  EXPECT_EQ(t->Version, 0u);
  EXPECT_TRUE(t->HostText == nullptr);
  // A name qualified with a source path and '@' resolves from the parsed tables.
  EXPECT_TRUE(Resolved(w, "../src/control.c@sOutputs[3].lLimit"));
  // And back: the file load frees the parsed tables.
  ASSERT_TRUE(w.LoadFromFile(Firmware("meter_dwarf4.elf")));
  EXPECT_TRUE(w.IsLoadedFromFile());
  w.FreeTables();
  EXPECT_TRUE(w.IsLoaded());
  ASSERT_TRUE(w.LoadFromBytes(FirmwareBlob("meter_dwarf4.elf")));
  w.FreeTables();
  // After a file load FreeTables keeps the wrapper loaded through its handle, but after a blob
  // load it leaves nothing loaded.
  EXPECT_FALSE(w.IsLoaded());
}

TEST_F(DebugInfo, BlobChecksReportInOrder) {
  const std::vector<std::uint8_t> good = FirmwareBlob("meter_dwarf4.elf");
  ASSERT_FALSE(good.empty());
  struct TCase {
    std::string Name;
    std::vector<std::uint8_t> Blob;
    std::string Message;  // empty: refused silently
  };
  std::vector<TCase> cases;
  {
    auto blob = good;
    blob.push_back(0);  // one byte more than the size says; its CRC would be wrong too
    cases.push_back({"size", blob, "Debug info size error!"});
    // Five bytes cannot hold the 8-byte header, so this is a size error too.
    cases.push_back({"short", std::vector<std::uint8_t>(good.begin(), good.begin() + 5),
                     "Debug info size error!"});
  }
  {
    auto blob = good;
    // Flipping one bit after the header breaks the CRC, and that is the error reported.
    blob[20] ^= 0x40;
    blob[6] = 0x5A;  // the ignored word may hold anything
    cases.push_back({"crc", blob, "Debug info CRC error!"});
  }
  {
    std::vector<std::uint8_t> garbage(40, 0x33);
    const std::uint16_t crc = shared::Crc16Of(garbage, 0x1021, 0);
    // The size 48 is the 8-byte header plus 40 bytes, and the CRC matches them, so size and CRC
    // pass and only unpacking the garbage fails.
    std::vector<std::uint8_t> blob = {
        48, 0, 0, 0, static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8), 0, 0};
    blob.reserve(blob.size() + garbage.size());  // GCC 12 at -O3 misjudges a growing insert
    blob.insert(blob.end(), garbage.begin(), garbage.end());
    cases.push_back({"integrity", blob, "Debug info integrity error!"});
  }
  // An announced size one byte above the cap fails as integrity, not as size.
  cases.push_back({"beyond the unpacked size cap", BlobAnnouncing(shared::kMaxUnpackedSize + 1),
                   "Debug info integrity error!"});
  // An empty payload and one that does not start with the DDI tag are refused without any message.
  cases.push_back({"empty payload", dbgblob::PackDebugInfoBlob({}), ""});
  {
    const std::string text = "XYZ";
    const std::vector<std::uint8_t> payload(text.begin(), text.end() + 1);
    cases.push_back({"not DDI", dbgblob::PackDebugInfoBlob(payload), ""});
  }
  {
    auto payload = Payload("meter_dwarf4.elf", 2, 1);
    // Dropping the last ten bytes leaves a DDI payload whose tables run past its end.
    payload.resize(payload.size() - 10);
    cases.push_back(
        {"cut payload", dbgblob::PackDebugInfoBlob(payload), "Debug info integrity error!"});
  }

  TDebugInfoWrapper& w = H.Wrapper;
  // A good blob is loaded first so each case can show that a failed load keeps the earlier tables
  // pointer.
  ASSERT_TRUE(w.LoadFromBytes(FirmwareBlob("meter_dwarf2.elf")));
  const shared::TDebugInfoTables* before = w.Tables();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Messages are cleared per case so that exactly one message, or none, belongs to that case.
    H.Messages.clear();
    EXPECT_FALSE(w.LoadFromBytes(c.Blob));
    if (c.Message.empty()) {
      EXPECT_TRUE(H.Messages.empty());
    } else {
      ASSERT_EQ(H.Messages.size(), 1u);
      EXPECT_EQ(H.Messages[0], (std::pair<int, std::string>{1, c.Message}));
    }
    EXPECT_EQ(w.Tables(), before);  // the previous tables stay
  }
}

TEST_F(DebugInfo, BytesPerAddressFromTheBlobFormat) {
  struct TCase {
    std::uint32_t Version;
    std::uint32_t Field;
    std::int32_t BytesPerAddress;
  };
  for (const TCase& c :
       {TCase{1, 2, 1}, TCase{2, 2, 2}, TCase{2, 0, 1}, TCase{2, 0xFFFFFFFF, 1}, TCase{3, 1, 1}}) {
    SCOPED_TRACE(std::to_string(c.Version) + "/" + std::to_string(c.Field));
    TDebugInfoWrapper& w = H.Wrapper;
    ASSERT_TRUE(w.LoadPacked(Payload("meter_dwarf4.elf", c.Version, c.Field)));
    EXPECT_EQ(w.PackedDataVersion(), static_cast<std::int32_t>(c.Version));
    EXPECT_EQ(w.BytesPerAddress(), c.BytesPerAddress);
    // With two bytes per address, sizes count addresses instead of bytes, so each element size is
    // halved: F32 goes from 4 to 2, and U8 stays 1.
    const bool halved = c.BytesPerAddress == 2;
    EXPECT_EQ(w.ElementSize(shared::kDebugTypeU8, 0), 1u);
    EXPECT_EQ(w.ElementSize(shared::kDebugTypeI16, 0), halved ? 1u : 2u);
    EXPECT_EQ(w.ElementSize(shared::kDebugTypeF32, 0), halved ? 2u : 4u);
    EXPECT_EQ(w.ElementSize(shared::kDebugTypeU64, 0), halved ? 4u : 8u);
    // aiMatrix[1] on int16[3][4]: a row is 4 elements further.
    const auto row = Resolved(w, "aiMatrix[1]");
    ASSERT_TRUE(row);
    // Four int16 elements are 8 bytes, or 4 addresses when halved, past the array's base
    // 0x0804c098.
    EXPECT_EQ(shared::AddressOf(row->Address), 0x0804c098u + (halved ? 4u : 8u));
    EXPECT_EQ(row->ElementCount, 4u);
  }
}

TEST_F(DebugInfo, DestructionClosesTheHandle) {
  plugin_host::TPluginDebugInfo plugin(kLoaderLibrary);
  void* handle = nullptr;
  {
    TDebugInfoWrapper w;
    w.SetLoader(&plugin);
    ASSERT_TRUE(w.LoadFromFile(Firmware("meter_dwarf4.elf")));
    // The wrapper's handle is the only one: a second Open gives another.
    ASSERT_TRUE(plugin.Open(handle));
  }
  EXPECT_TRUE(plugin.Close(handle));
}

TEST(DebugInfoBlob, DamagedPayloadsAreRefusedWhole) {
  // Every cut of a real payload, and random bit flips, under the sanitizers.
  dbgsym::TLoader loader;
  ASSERT_EQ(loader.Load(Firmware("meter_dwarf4.elf")), shared::kDebugInfoLoadOk);
  const std::vector<std::uint8_t> payload = dbgblob::WriteDebugInfoPayload(*loader.Tables(), 2, 1);
  // Every prefix shorter than the full payload, the empty one included, must fail and leave
  // nothing loaded.
  for (std::size_t length = 0; length < payload.size(); ++length) {
    TDebugInfoWrapper w;
    EXPECT_FALSE(w.LoadPacked(std::span(payload).first(length))) << length;
    EXPECT_FALSE(w.IsLoaded());
  }
  // A fixed seed makes the same 400 sets of three bit flips on every run.
  std::mt19937 random(31337);
  for (int i = 0; i < 400; ++i) {
    std::vector<std::uint8_t> damaged = payload;
    for (int f = 0; f < 3; ++f) {
      damaged[std::uniform_int_distribution<std::size_t>(0, damaged.size() - 1)(random)] ^=
          static_cast<std::uint8_t>(1u << std::uniform_int_distribution<int>(0, 7)(random));
    }
    TDebugInfoWrapper w;
    // A refused payload needs no further check; one that still parses goes on to resolution.
    if (!w.LoadPacked(damaged)) continue;
    // Whatever loaded must resolve without reading outside its tables.
    for (const char* symbol :
         {"sPhase[1].aHarm[2].iImag", "aiMatrix[2][3]", "eMeterMode", "kCurve[7]",
          "sPhase[0].sFlags.wCode:3", "auSamples[1].abBytes[3]", "pActive"}) {
      TSymbolResolution result;
      TValueAliases aliases;
      (void)w.ResolveSymbol(symbol, result, &aliases);
    }
  }
}

TEST(DebugInfoBlob, BlobBytesFromTheWriterUnpackWithItsChecks) {
  const std::vector<std::uint8_t> blob = FirmwareBlob("meter_dwarf4.elf");
  ASSERT_GT(blob.size(), 8u);
  // The first four bytes hold the blob's total size, little-endian.
  EXPECT_EQ(blob[0] | (blob[1] << 8) | (blob[2] << 16) | (blob[3] << 24),
            static_cast<int>(blob.size()));
  const std::vector<std::uint8_t> payload = UnpackDebugInfoBlob(blob);
  EXPECT_TRUE(IsDebugInfoPayload(payload));
  // Unpacking gives back exactly the payload the writer produced.
  EXPECT_EQ(payload, Payload("meter_dwarf4.elf", 2, 1));
  // A payload above the limit for debug information is refused whole.
  try {
    (void)UnpackDebugInfoBlob(blob, payload.size() - 1);
    ADD_FAILURE() << "no error";
  } catch (const DebugInfoBlobError& e) {
    EXPECT_EQ(e.Fault(), TDebugInfoBlobFault::Integrity);
  }
  // A limit exactly equal to the payload size is accepted, so the limit is inclusive.
  EXPECT_EQ(UnpackDebugInfoBlob(blob, payload.size()), payload);
  // The unpacked size is capped before anything is unpacked.
  try {
    (void)UnpackDebugInfoBlob(BlobAnnouncing(shared::kMaxUnpackedSize + 1));
    ADD_FAILURE() << "no error";
  } catch (const DebugInfoBlobError& e) {
    EXPECT_EQ(e.Fault(), TDebugInfoBlobFault::Integrity);
    // The cap check is reported from the announced size alone.
    EXPECT_NE(std::string(e.what()).find("more than the limit"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace surpio::runtime::test
