/*
 * Exercises the plug-in host wrappers against fixture libraries built beside the tests. Each kind
 * class (driver, protocol, app codec, debug-info loader) is loaded from a fixture and checked for
 * its kind, cached id, cached description and bound exports. Many tests read the fixture's
 * export-call counter through PropGet with kCallCountIndex before and after a wrapper call. This
 * proves that a wrapper with a bad handle, bad arguments or a missing export returns its default
 * without entering the library. The other tests pass arguments and results through each kind's
 * wrappers and check the fixtures' answers, the UTF-16 text conversion and the loader's raw table
 * layout.
 */
#include "shared/plugin_host/plugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "shared/plugin_host/plugin_app_codec.h"
#include "shared/plugin_host/plugin_debug_info.h"
#include "shared/plugin_host/plugin_driver.h"
#include "shared/plugin_host/plugin_protocol.h"
#include "shared/plugin/utf16.h"
#include "tests/shared/plugin_host/plugins/fixture.h"

namespace surpio::plugin_host {
namespace {

using testplugin::kCallCountIndex;

// Builds the full path to a fixture named libplugin_fixture_<name>.so inside the fixture folder of
// the build.
std::string FixturePath(std::string_view name) {
  return std::string(SURPIO_PLUGIN_FIXTURE_DIR) + "/libplugin_fixture_" + std::string(name) + ".so";
}

// Export calls the fixture library has seen so far.
std::intptr_t Calls(const TPlugin& plugin) { return plugin.PropGet(nullptr, kCallCountIndex); }

// Each fixture through each kind class: only the matching kind is Loaded,
// every library that loads has its descriptive data cached.
struct KindCase {
  std::string_view Name;
  std::string_view Fixture;
  // Factory that takes the path; each case uses CreatePlugin<T> for the class under test.
  TPluginClass Class;
  // LibraryLoaded is expected to be true in every case; only this flag varies with the match
  // between kind and class.
  bool Loaded;
  // The flags the fixture exports, unchanged by the class used to load it.
  std::uint32_t Flags;
  std::string_view Id;
  std::string_view Description;
};

class PluginKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(PluginKind, LoadsAndChecksKind) {
  const auto& c = GetParam();
  const std::unique_ptr<TPlugin> plugin = c.Class(FixturePath(c.Fixture));
  EXPECT_TRUE(plugin->LibraryLoaded());
  EXPECT_EQ(plugin->Loaded(), c.Loaded);
  EXPECT_EQ(plugin->Flags(), c.Flags);
  // Kind is the low 16 bits of the flags, so 0x10004 gives 4 and 0x50001 gives 1.
  EXPECT_EQ(plugin->Kind(), c.Flags & 0xFFFF);
  EXPECT_EQ(plugin->GetCachedId(), c.Id);
  EXPECT_EQ(plugin->GetCachedDescription(), c.Description);
  EXPECT_EQ(plugin->FileName(), FixturePath(c.Fixture));
  // A library of another kind keeps its common exports bound.
  EXPECT_NE(plugin->CommonEntries().Open, nullptr);
}

// The first four cases pair each fixture with its own class. The rest load a fixture through
// another class, through plain TPlugin, or with flags that match no kind, and they expect Loaded
// to be false while the id and description are still cached.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, PluginKind,
    ::testing::Values(KindCase{"driver", "driver", &CreatePlugin<TPluginDriver>, true, 0x50001,
                               "_0A1B2C3D_LOOP_DRIVER_", "Loopback driver"},
                      KindCase{"protocol", "protocol", &CreatePlugin<TPluginProtocol>, true,
                               0x10002, "_5E6F7A8B_TEST_PROTOCOL_", "Test protocol"},
                      KindCase{"codec", "codec", &CreatePlugin<TPluginAppCodec>, true, 0x10003,
                               "_9C0D1E2F_TEST_CODEC_", "Test codec"},
                      KindCase{"loader", "loader", &CreatePlugin<TPluginDebugInfo>, true, 0x10004,
                               "_3A4B5C6D_TEST_LOADER_", "Test loader"},
                      KindCase{"driverAsProtocol", "driver", &CreatePlugin<TPluginProtocol>, false,
                               0x50001, "_0A1B2C3D_LOOP_DRIVER_", "Loopback driver"},
                      KindCase{"codecAsLoader", "codec", &CreatePlugin<TPluginDebugInfo>, false,
                               0x10003, "_9C0D1E2F_TEST_CODEC_", "Test codec"},
                      KindCase{"oddKindAsDriver", "wrong_kind", &CreatePlugin<TPluginDriver>, false,
                               9, "_7E8F9A0B_ODD_KIND_", "Odd kind"},
                      KindCase{"plainPlugin", "driver", &CreatePlugin<TPlugin>, false, 0x50001,
                               "_0A1B2C3D_LOOP_DRIVER_", "Loopback driver"},
                      KindCase{"noFlagsAsDriver", "no_flags", &CreatePlugin<TPluginDriver>, false,
                               0, "_1C2D3E4F_NO_FLAGS_", "No flags"},
                      KindCase{"noFlagsAsCodec", "no_flags", &CreatePlugin<TPluginAppCodec>, false,
                               0, "_1C2D3E4F_NO_FLAGS_", "No flags"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Plugin, WrongKindBindsNoKindExports) {
  const TPluginProtocol asProtocol(FixturePath("driver"));
  // Loading through the wrong kind leaves the kind's entries null, so Connect gives false, while
  // Open and Close through the common exports still work.
  EXPECT_EQ(asProtocol.ProtocolEntries().Connect, nullptr);
  void* handle = nullptr;
  ASSERT_TRUE(asProtocol.Open(handle));  // common exports still work
  EXPECT_FALSE(asProtocol.Connect(handle));
  EXPECT_TRUE(asProtocol.Close(handle));
}

TEST(Plugin, MissingLibraryIsNoErrorAndEveryWrapperFails) {
  // A missing file sets LoadError instead of throwing, and every wrapper gives false, 0 or an
  // empty result, also clearing output strings such as text.
  TPluginProtocol plugin(FixturePath("does_not_exist"));
  EXPECT_FALSE(plugin.LibraryLoaded());
  EXPECT_FALSE(plugin.Loaded());
  EXPECT_FALSE(plugin.LoadError().empty());
  EXPECT_EQ(plugin.Flags(), 0u);
  EXPECT_TRUE(plugin.GetCachedId().empty());
  EXPECT_TRUE(plugin.GetCachedDescription().empty());

  void* handle = nullptr;
  std::string text = "stale";
  EXPECT_FALSE(plugin.Open(handle));
  EXPECT_EQ(handle, nullptr);
  EXPECT_FALSE(plugin.PropSave(nullptr, text));
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(plugin.PropGet(nullptr, 1), 0);
  EXPECT_FALSE(plugin.PropSet(nullptr, 1, 3));
  EXPECT_FALSE(plugin.PropLoad(nullptr, "<x/>"));
  EXPECT_FALSE(plugin.PropConfig(nullptr, 42));
  EXPECT_FALSE(plugin.LocalizationLoad("<x/>"));
  EXPECT_FALSE(plugin.LocalizationSave(text));
  // A made-up non-null handle proves the wrappers never reach a plug-in.
  int dummy = 0;
  void* fake = &dummy;
  EXPECT_FALSE(plugin.Close(fake));
  EXPECT_FALSE(plugin.Connect(fake));
  EXPECT_EQ(plugin.GetConnectionDescription(fake), "");
  EXPECT_FALSE(plugin.SetDriver(fake, "/x"));
}

TEST(Plugin, BareNameIsNotSearchedOnTheLibraryPath) {
  // "libc.so.6" exists on the library path but not in the working folder.
  const TPlugin plugin("libc.so.6");
  EXPECT_FALSE(plugin.LibraryLoaded());
}

// Wrappers whose export is missing give their default without a call.
TEST(Plugin, MissingExportsGiveDefaultsWithoutCall) {
  const TPluginAppCodec codec(FixturePath("codec"));  // no localization, callbacks or Test
  ASSERT_TRUE(codec.Loaded());
  void* handle = nullptr;
  ASSERT_TRUE(codec.Open(handle));
  // The counter before any wrapper call, so the check below shows that none of these wrappers
  // reached the library.
  const auto before = Calls(codec);

  std::string text = "stale";
  EXPECT_FALSE(codec.LocalizationLoad("<texts/>"));
  EXPECT_FALSE(codec.LocalizationSave(text));
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(codec.SetCallbackTarget(handle, &text));
  EXPECT_FALSE(codec.SetLogCallback(handle, [](void*, std::uint8_t, const char16_t*) noexcept {}));
  EXPECT_FALSE(codec.SetProgressCallback(handle, nullptr));
  EXPECT_EQ(Calls(codec), before);
  EXPECT_TRUE(codec.Close(handle));
}

// Close and the callback setters need a live instance, so a null handle is refused before any
// export runs.
TEST(Plugin, InstanceWrappersWithNullHandleDoNotCall) {
  const TPluginDriver driver(FixturePath("driver"));
  const auto before = Calls(driver);
  EXPECT_FALSE(driver.Close(nullptr));
  EXPECT_FALSE(driver.SetCallbackTarget(nullptr, nullptr));
  EXPECT_FALSE(driver.SetLogCallback(nullptr, nullptr));
  EXPECT_FALSE(driver.SetProgressCallback(nullptr, nullptr));
  EXPECT_EQ(Calls(driver), before);
}

// Property and configuration exports, by contrast, accept a null handle, which the fixture treats
// as its default object; five wrapper calls here mean exactly five export calls.
TEST(Plugin, ConfigurationCallsWithNullHandleReachDefaultObject) {
  const TPluginDriver driver(FixturePath("driver"));
  const auto before = Calls(driver);
  EXPECT_TRUE(driver.PropSet(nullptr, 1, 11));
  EXPECT_EQ(driver.PropGet(nullptr, 1), 11);
  EXPECT_TRUE(driver.PropLoad(nullptr, "<default/>"));
  std::string saved;
  EXPECT_TRUE(driver.PropSave(nullptr, saved));
  EXPECT_EQ(saved, "<default/>");
  EXPECT_TRUE(driver.PropConfig(nullptr, 42));
  EXPECT_EQ(Calls(driver), before + 5);

  // A later instance starts from the default object.
  void* handle = nullptr;
  ASSERT_TRUE(driver.Open(handle));
  // The value 11, set on the default object, is seen by a handle opened afterwards.
  EXPECT_EQ(driver.PropGet(handle, 1), 11);
  EXPECT_TRUE(driver.Close(handle));
}

// An empty string goes to the fixture as a real empty text, and saving it back gives an empty
// string rather than the stale value.
TEST(Plugin, EmptyTextGoesAsEmptyString) {
  const TPluginDriver driver(FixturePath("driver"));
  void* handle = nullptr;
  ASSERT_TRUE(driver.Open(handle));
  EXPECT_TRUE(driver.PropLoad(handle, ""));
  std::string saved = "stale";
  EXPECT_TRUE(driver.PropSave(handle, saved));
  EXPECT_EQ(saved, "");
  EXPECT_TRUE(driver.Close(handle));
}

// PropSave clears its output in both cases: a null text from the fixture gives an empty string
// with true, and a false answer gives an empty string with false.
TEST(Plugin, PropSaveCopiesOnlyOnSuccess) {
  const TPluginDriver driver(FixturePath("driver"));
  void* handle = nullptr;
  ASSERT_TRUE(driver.Open(handle));
  std::string saved = "stale";
  ASSERT_TRUE(driver.PropLoad(handle, "null"));  // the fixture hands out a null text
  EXPECT_TRUE(driver.PropSave(handle, saved));
  EXPECT_EQ(saved, "");
  saved = "stale";
  ASSERT_TRUE(driver.PropLoad(handle, "fail"));  // the fixture answers false
  EXPECT_FALSE(driver.PropSave(handle, saved));
  EXPECT_EQ(saved, "");
  EXPECT_TRUE(driver.Close(handle));
}

TEST(Plugin, OpenKeepsAnExistingHandle) {
  const TPluginDriver driver(FixturePath("driver"));
  void* handle = nullptr;
  ASSERT_TRUE(driver.Open(handle));
  void* const first = handle;
  const auto before = Calls(driver);
  // Open refuses a handle that is already non-null and leaves it as it was, without calling the
  // library, so the open instance is not lost.
  EXPECT_FALSE(driver.Open(handle));
  EXPECT_EQ(handle, first);
  EXPECT_EQ(Calls(driver), before);
  EXPECT_TRUE(driver.Close(handle));
}

// The localization exports take no handle; the protocol fixture stores the text and hands it back
// unchanged.
TEST(Plugin, LocalizationTextsRoundTrip) {
  const TPluginProtocol protocol(FixturePath("protocol"));
  EXPECT_TRUE(protocol.LocalizationLoad("<texts><a>b</a></texts>"));
  std::string text;
  EXPECT_TRUE(protocol.LocalizationSave(text));
  EXPECT_EQ(text, "<texts><a>b</a></texts>");
}

// Filled by the callbacks below; the -1 and null starting values show whether a callback ran.
struct CallbackRecord {
  void* Target = nullptr;
  int Level = -1;
  std::string Text;
  int State = -1;
  int Value = -1;
};

TEST(Plugin, CallbacksReachTheTargetWithUtf16Texts) {
  const TPluginProtocol protocol(FixturePath("protocol"));
  void* handle = nullptr;
  ASSERT_TRUE(protocol.Open(handle));
  CallbackRecord record;
  // The target is set first, so the fixture can pass it back as the first argument of each
  // callback.
  ASSERT_TRUE(protocol.SetCallbackTarget(handle, &record));
  // The fixture calls the log callback while it is being set, so the record is already filled when
  // SetLogCallback returns.
  ASSERT_TRUE(protocol.SetLogCallback(
      handle, [](void* target, std::uint8_t level, const char16_t* text) noexcept {
        auto* r = static_cast<CallbackRecord*>(target);
        r->Target = target;
        r->Level = level;
        // Texts arrive as UTF-16 and are turned back into UTF-8 here.
        r->Text = shared::Utf16ToUtf8(text);
      }));
  EXPECT_EQ(record.Target, &record);
  EXPECT_EQ(record.Level, 5);
  EXPECT_EQ(record.Text, "log \xC3\xA9");
  ASSERT_TRUE(
      protocol.SetProgressCallback(handle, [](void* target, const char16_t*, std::uint8_t state,
                                              std::int32_t value, const char16_t*) noexcept {
        auto* r = static_cast<CallbackRecord*>(target);
        r->State = state;
        r->Value = value;
      }));
  EXPECT_EQ(record.State, 1);
  EXPECT_EQ(record.Value, 3);
  EXPECT_TRUE(protocol.Close(handle));
}

TEST(Plugin, UnloadLeavesOnlyDefaults) {
  TPluginDriver driver(FixturePath("driver"));
  ASSERT_TRUE(driver.Loaded());
  // Unload drops the library and clears both the common entries and the kind's entries, so Open
  // fails as it does for a missing library.
  driver.Unload();
  EXPECT_FALSE(driver.LibraryLoaded());
  EXPECT_FALSE(driver.Loaded());
  EXPECT_EQ(driver.CommonEntries().Open, nullptr);
  EXPECT_EQ(driver.DriverEntries().Connect, nullptr);
  void* handle = nullptr;
  EXPECT_FALSE(driver.Open(handle));
  // The cached texts stay for the lists' messages.
  EXPECT_EQ(driver.GetCachedId(), "_0A1B2C3D_LOOP_DRIVER_");
}

// ---- Kind wrappers --------------------------------------------------------

class ProtocolWrappers : public ::testing::Test {
 protected:
  // Each test gets a fresh protocol instance, which TearDown closes again.
  void SetUp() override { ASSERT_TRUE(FProtocol.Open(FHandle)); }
  void TearDown() override { EXPECT_TRUE(FProtocol.Close(FHandle)); }

  TPluginProtocol FProtocol{FixturePath("protocol")};
  void* FHandle = nullptr;
};

TEST_F(ProtocolWrappers, DriverIdExportedUnderOtherNameStaysUnbound) {
  // The fixture exports the driver id under a different name, so only that entry stays null while
  // the other driver exports bind.
  EXPECT_EQ(FProtocol.ProtocolEntries().GetDriverID, nullptr);
  EXPECT_NE(FProtocol.ProtocolEntries().DriverPropSave, nullptr);
  EXPECT_NE(FProtocol.ProtocolEntries().DriverPropConfig, nullptr);
}

TEST_F(ProtocolWrappers, DriverPathTravelsAsUtf16) {
  // The path holds non-ASCII UTF-8, which must survive conversion to UTF-16 and back, as the
  // echoed connection description shows.
  const std::string path = "/opt/p\xC5\x99ístroj/libttydriver.so";
  EXPECT_TRUE(FProtocol.SetDriver(FHandle, path));
  EXPECT_EQ(FProtocol.GetConnectionDescription(FHandle), "via " + path);
  EXPECT_TRUE(FProtocol.Connect(FHandle));
  EXPECT_TRUE(FProtocol.GetConnectionStatus(FHandle));
  EXPECT_TRUE(FProtocol.Disconnect(FHandle));
  EXPECT_FALSE(FProtocol.GetConnectionStatus(FHandle));
}

// The wrapper itself refuses null buffers, an empty driver configuration and null handles; the
// counter shows that no export runs until the valid DriverPropLoad, which costs exactly one call.
TEST_F(ProtocolWrappers, ChecksBeforeCallingGiveFalseWithoutCall) {
  const auto before = Calls(FProtocol);
  std::uint8_t byte = 0;
  EXPECT_FALSE(FProtocol.DriverPropLoad(FHandle, ""));
  EXPECT_FALSE(FProtocol.DataRead(FHandle, 0, 0, nullptr, 1));
  EXPECT_FALSE(FProtocol.DataWrite(FHandle, 0, 0, nullptr, 1, false));
  EXPECT_FALSE(FProtocol.Download(FHandle, 0, 0, nullptr, 1));
  EXPECT_FALSE(FProtocol.Upload(FHandle, 0, 0, nullptr, 1));
  EXPECT_FALSE(FProtocol.DataRead(nullptr, 0, 0, &byte, 1));
  EXPECT_FALSE(FProtocol.Connect(nullptr));
  EXPECT_FALSE(FProtocol.Reset(nullptr, 0));
  EXPECT_FALSE(FProtocol.BootMode(nullptr, 0));
  EXPECT_FALSE(FProtocol.OpenDriver(nullptr, true));
  EXPECT_FALSE(FProtocol.Login(nullptr, 0, "a", "b"));
  EXPECT_EQ(FProtocol.GetConnectionDescription(nullptr), "");
  EXPECT_EQ(Calls(FProtocol), before);
  EXPECT_TRUE(FProtocol.DriverPropLoad(FHandle, "<serial_driver_configuration/>"));
  EXPECT_EQ(Calls(FProtocol), before + 1);
}

TEST_F(ProtocolWrappers, TransfersPassArgumentsAndResults) {
  std::uint8_t buffer[4] = {};
  // The fixture fills the buffer with consecutive values starting at the address, 0x10 to 0x13.
  ASSERT_TRUE(FProtocol.DataRead(FHandle, 0, 0x10, buffer, sizeof buffer));
  EXPECT_EQ(buffer[0], 0x10);
  EXPECT_EQ(buffer[3], 0x13);
  const std::uint8_t data[2] = {7, 8};
  EXPECT_TRUE(FProtocol.DataWrite(FHandle, 0, 0, data, 2, true));
  EXPECT_TRUE(FProtocol.Download(FHandle, 0, 0, data, 2));
  ASSERT_TRUE(FProtocol.Upload(FHandle, 0, 0, buffer, 2));
  EXPECT_EQ(buffer[1], 0xAB);
  EXPECT_TRUE(FProtocol.Reset(FHandle, 0));
  // The fixture accepts 0 but not 1 for Reset, and true but not false for OpenDriver, so both
  // wrappers pass the fixture's answer through.
  EXPECT_FALSE(FProtocol.Reset(FHandle, 1));
  EXPECT_TRUE(FProtocol.BootMode(FHandle, 0));
  EXPECT_TRUE(FProtocol.OpenDriver(FHandle, true));
  EXPECT_FALSE(FProtocol.OpenDriver(FHandle, false));
}

TEST_F(ProtocolWrappers, InfoAndTerminalHandOutInstanceBytes) {
  const std::uint8_t* info = nullptr;
  std::uint32_t length = 0;
  // Info hands out a pointer to bytes held by the instance, together with their length; index 0
  // has four bytes.
  ASSERT_TRUE(FProtocol.Info(FHandle, 0, info, length));
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(std::memcmp(info, "DI\x01\x00", 4), 0);
  // An unknown index fails and resets both outputs to null and zero.
  EXPECT_FALSE(FProtocol.Info(FHandle, 1, info, length));
  EXPECT_EQ(info, nullptr);
  EXPECT_EQ(length, 0u);

  const std::uint8_t query[2] = {'h', 'i'};
  const std::uint8_t* reply = nullptr;
  std::uint32_t replyLength = 0;
  // The reply is the raw flag followed by the query bytes, three bytes in all.
  ASSERT_TRUE(FProtocol.Terminal(FHandle, 0, true, query, 2, reply, replyLength));
  ASSERT_EQ(replyLength, 3u);
  EXPECT_EQ(reply[0], 1);  // the raw flag
  EXPECT_EQ(reply[2], 'i');
}

TEST_F(ProtocolWrappers, LoginPassesNullTextsAsEmpty) {
  // Null user and password reach the fixture as empty strings; it accepts two empty strings but
  // not a user without a password.
  EXPECT_TRUE(FProtocol.Login(FHandle, 0, nullptr, nullptr));
  EXPECT_FALSE(FProtocol.Login(FHandle, 0, "admin", nullptr));
}

TEST(DriverWrappers, ResetDelayAndReadableAfterReset) {
  TPluginDriver driver(FixturePath("driver"));
  // Before any Connect the delay is the default 2, even for a library that failed to load.
  EXPECT_EQ(driver.ResetDelay(), 2);
  EXPECT_TRUE(driver.ReadableAfterReset());
  const TPluginDriver plain(FixturePath("driver_same_id"));  // no bit 18
  EXPECT_FALSE(plain.ReadableAfterReset());
  const TPluginDriver missing(FixturePath("does_not_exist"));
  EXPECT_EQ(missing.ResetDelay(), 2);
  EXPECT_FALSE(missing.ReadableAfterReset());

  void* handle = nullptr;
  ASSERT_TRUE(driver.Open(handle));
  ASSERT_TRUE(driver.PropSet(handle, 1, 7));
  EXPECT_TRUE(driver.Connect(handle));
  // Connect reads the delay from property 1 of the instance, so it reads 7 after this connect.
  EXPECT_EQ(driver.ResetDelay(), 7);
  // Read again even when the connect fails (the port is open already).
  ASSERT_TRUE(driver.PropSet(handle, 1, 9));
  EXPECT_FALSE(driver.Connect(handle));
  EXPECT_EQ(driver.ResetDelay(), 9);
  // A null handle does not reach the library, so the delay keeps its last value, 9.
  EXPECT_FALSE(driver.Connect(nullptr));
  EXPECT_EQ(driver.ResetDelay(), 9);
  EXPECT_TRUE(driver.Close(handle));
}

TEST(DriverWrappers, SendAndReceiveThroughTheDriver) {
  const TPluginDriver driver(FixturePath("driver"));
  void* handle = nullptr;
  ASSERT_TRUE(driver.Open(handle));
  EXPECT_EQ(driver.GetConnectionDescription(handle), "loop (38400,8N1)");
  // Null data is refused by the wrapper.
  EXPECT_FALSE(driver.DataSend(handle, nullptr, 3));
  const std::uint8_t data[3] = {1, 2, 3};
  ASSERT_TRUE(driver.DataSend(handle, data, 3));
  const std::uint8_t* received = nullptr;
  std::int32_t length = 0;  // what is waiting
  // The loop driver hands back what was sent, so the three sent bytes are waiting.
  ASSERT_TRUE(driver.DataReceive(handle, received, length));
  ASSERT_EQ(length, 3);
  EXPECT_EQ(received[2], 3);
  length = 4;
  // A request for four bytes fails.
  EXPECT_FALSE(driver.DataReceive(handle, received, length));
  EXPECT_FALSE(driver.DataReceive(nullptr, received, length));
  // A failed receive resets the output pointer to null.
  EXPECT_EQ(received, nullptr);
  EXPECT_TRUE(driver.Close(handle));
}

TEST(CodecWrappers, DecodeAndEncode) {
  const TPluginAppCodec codec(FixturePath("codec"));
  // The count starts at 7, so the test can see the wrapper reset it to zero for a bad handle.
  shared::TAppSegments segments{7, nullptr};
  EXPECT_EQ(codec.Decode(nullptr, "a.tst", segments), shared::kCodecBadHandle);
  EXPECT_EQ(segments.Count, 0u);

  void* handle = nullptr;
  ASSERT_TRUE(codec.Open(handle));
  // firmware.bin is rejected with kCodecFileMissing, while firmware.tst decodes into two segments.
  EXPECT_EQ(codec.Decode(handle, "firmware.bin", segments), shared::kCodecFileMissing);
  ASSERT_EQ(codec.Decode(handle, "firmware.tst", segments), shared::kCodecOk);
  ASSERT_EQ(segments.Count, 2u);
  const shared::TAppSegment second = segments.Segments[1];
  EXPECT_EQ(second.Address, 0x1100u);
  EXPECT_EQ(second.Length, 2u);
  EXPECT_EQ(second.Data[1], 6);

  EXPECT_EQ(codec.Encode(handle, "out.tst", segments), shared::kCodecOk);
  // After Encode the fixture reports 21 in property 1, the sum the test expects from the decoded
  // segment bytes.
  EXPECT_EQ(codec.PropGet(handle, 1), 1 + 2 + 3 + 4 + 5 + 6);
  EXPECT_EQ(codec.Encode(nullptr, "out.tst", segments), shared::kCodecBadHandle);
  EXPECT_NE(codec.AppCodecEntries().GetDefaultExtension, nullptr);
  EXPECT_NE(codec.AppCodecEntries().GetFileFilter, nullptr);
  EXPECT_TRUE(codec.Close(handle));
}

// A live handle of a library of another kind: the common exports are bound,
// none of the kind's, so every kind wrapper gives its default without a call.
TEST(KindWrappers, MissingKindExportsGiveDefaultsWithoutCall) {
  const TPluginProtocol protocol(FixturePath("driver"));
  TPluginDriver driver(FixturePath("protocol"));  // Connect updates ResetDelay
  const TPluginDebugInfo loader(FixturePath("codec"));
  void* driverHandle = nullptr;
  void* protocolHandle = nullptr;
  void* codecHandle = nullptr;
  ASSERT_TRUE(protocol.Open(driverHandle));
  ASSERT_TRUE(driver.Open(protocolHandle));
  ASSERT_TRUE(loader.Open(codecHandle));
  // Each handle is named after the fixture it came from, not after the wrapper class.
  const auto driverCalls = Calls(protocol);
  const auto protocolCalls = Calls(driver);
  const auto codecCalls = Calls(loader);

  std::uint8_t buffer[2] = {1, 2};
  const std::uint8_t* out = buffer;
  // The outputs start at non-default values, so each refused call is seen resetting them to null
  // and zero.
  std::uint32_t length = 5;
  EXPECT_FALSE(protocol.BootMode(driverHandle, 0));
  EXPECT_FALSE(protocol.Connect(driverHandle));
  EXPECT_FALSE(protocol.Disconnect(driverHandle));
  EXPECT_FALSE(protocol.GetConnectionStatus(driverHandle));
  EXPECT_EQ(protocol.GetConnectionDescription(driverHandle), "");
  EXPECT_FALSE(protocol.DataRead(driverHandle, 0, 0, buffer, 2));
  EXPECT_FALSE(protocol.DataWrite(driverHandle, 0, 0, buffer, 2, true));
  EXPECT_FALSE(protocol.Download(driverHandle, 0, 0, buffer, 2));
  EXPECT_FALSE(protocol.Upload(driverHandle, 0, 0, buffer, 2));
  EXPECT_FALSE(protocol.DriverPropLoad(driverHandle, "<serial_driver_configuration/>"));
  EXPECT_FALSE(protocol.Info(driverHandle, 0, out, length));
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_FALSE(protocol.Login(driverHandle, 0, "user", "secret"));
  EXPECT_FALSE(protocol.OpenDriver(driverHandle, true));
  EXPECT_FALSE(protocol.Reset(driverHandle, 0));
  EXPECT_FALSE(protocol.SetDriver(driverHandle, "/x/libdriver.so"));
  out = buffer;
  length = 5;
  EXPECT_FALSE(protocol.Terminal(driverHandle, 0, false, buffer, 2, out, length));
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(Calls(protocol), driverCalls);

  std::int32_t received = 0;
  EXPECT_FALSE(driver.Connect(protocolHandle));
  // A Connect that did not reach a driver leaves the delay at its default of 2.
  EXPECT_EQ(driver.ResetDelay(), 2);
  EXPECT_FALSE(driver.Disconnect(protocolHandle));
  EXPECT_FALSE(driver.GetConnectionStatus(protocolHandle));
  EXPECT_EQ(driver.GetConnectionDescription(protocolHandle), "");
  EXPECT_FALSE(driver.DataSend(protocolHandle, buffer, 2));
  EXPECT_FALSE(driver.DataReceive(protocolHandle, out, received));
  EXPECT_EQ(Calls(driver), protocolCalls);

  // Without the loader exports the wrapper answers kDebugInfoLoadBadHandle, the same code a null
  // handle gets.
  EXPECT_EQ(loader.LoadDebugInfo(codecHandle, "fw.elf"), shared::kDebugInfoLoadBadHandle);
  EXPECT_EQ(loader.Get(codecHandle), nullptr);
  EXPECT_EQ(Calls(loader), codecCalls);

  EXPECT_TRUE(protocol.Close(driverHandle));
  EXPECT_TRUE(driver.Close(protocolHandle));
  EXPECT_TRUE(loader.Close(codecHandle));
}

TEST(CodecWrappers, MissingExportGivesBadHandleCode) {
  const TPluginAppCodec notCodec(FixturePath("driver"));
  shared::TAppSegments segments{};
  int dummy = 0;
  EXPECT_EQ(notCodec.Decode(&dummy, "a.tst", segments), shared::kCodecBadHandle);
  EXPECT_EQ(notCodec.Encode(&dummy, "a.tst", segments), shared::kCodecBadHandle);
}

TEST(LoaderWrappers, LoadAndGetTables) {
  const TPluginDebugInfo loader(FixturePath("loader"));
  EXPECT_EQ(loader.LoadDebugInfo(nullptr, "fw.elf"), shared::kDebugInfoLoadBadHandle);
  EXPECT_EQ(loader.Get(nullptr), nullptr);

  void* handle = nullptr;
  ASSERT_TRUE(loader.Open(handle));
  // notes.txt gives a format error and Get still has nothing to hand out, so tables appear only
  // after a successful load.
  EXPECT_EQ(loader.LoadDebugInfo(handle, "notes.txt"), shared::kDebugInfoLoadFormatError);
  EXPECT_EQ(loader.Get(handle), nullptr);
  ASSERT_EQ(loader.LoadDebugInfo(handle, "fw.elf"), shared::kDebugInfoLoadOk);
  shared::TDebugInfoTables* tables = loader.Get(handle);
  ASSERT_NE(tables, nullptr);

  // Read through the raw 88 bytes, as another compiler's library would lay them.
  const auto* raw = reinterpret_cast<const std::uint8_t*>(tables);
  std::uint32_t version = 0;
  std::uint32_t unitCount = 0;
  shared::TDebugInfoUnit* units = nullptr;
  // The version sits at offset 0, the unit count at 0x1C and the 8-byte unit array pointer at
  // 0x20; memcpy reads each field at its fixed offset whatever the struct declaration says.
  std::memcpy(&version, raw + 0x00, 4);
  std::memcpy(&unitCount, raw + 0x1C, 4);
  std::memcpy(&units, raw + 0x20, 8);
  EXPECT_EQ(version, 2u);
  ASSERT_EQ(unitCount, 1u);
  ASSERT_NE(units, nullptr);
  const shared::TDebugInfoUnit unit = units[0];
  EXPECT_STREQ(unit.Name, "../src/main.c");
  ASSERT_EQ(unit.SymbolCount, 1u);
  const shared::TDebugInfoSymbol symbol = unit.Symbols[0];
  EXPECT_EQ(symbol.Address, 0x20000010u);
  EXPECT_EQ(symbol.TypeKind, shared::kDebugTypeU16);
  EXPECT_STREQ(symbol.Name, "counter");
  EXPECT_TRUE(loader.Close(handle));
}

}  // namespace
}  // namespace surpio::plugin_host
