/*
 * Loads the fixture protocol plug-in from the fixture directory and drives it through
 * TComPluginProtocol. One test takes an instance from Open through driver setup, connect, data,
 * info, terminal and property calls to Close, checking what each wrapper call returns. The other
 * passes a null instance handle and expects false, zero or an empty string back.
 */
#include "runtime/kernel/com_plugin_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/plugin_host/plugin_protocol.h"

namespace surpio::runtime {
namespace {

using Bytes = std::vector<std::uint8_t>;
using plugin_host::TPluginProtocol;

TEST(ComPluginProtocol, DrivesALoadedProtocolPlugin) {
  const TPluginProtocol plugin(std::string(SURPIO_PLUGIN_FIXTURE_DIR) +
                               "/libplugin_fixture_protocol.so");
  ASSERT_TRUE(plugin.Loaded()) << plugin.LoadError();
  TComPluginProtocol protocol(plugin);
  EXPECT_EQ(protocol.Description(), "Test protocol");

  void* handle = nullptr;
  ASSERT_TRUE(protocol.Open(handle));
  ASSERT_NE(handle, nullptr);
  // The fixture only connects after SetDriver and DriverPropLoad have been called on this handle.
  EXPECT_FALSE(protocol.Connect(handle));  // no driver yet
  EXPECT_TRUE(protocol.SetDriver(handle, "/lib/driver.so"));
  EXPECT_TRUE(protocol.DriverPropLoad(handle, "<serial_driver_configuration/>"));
  EXPECT_TRUE(protocol.Connect(handle));
  EXPECT_TRUE(protocol.GetConnectionStatus(handle));
  // The description echoes the driver path given to SetDriver above.
  EXPECT_EQ(protocol.GetConnectionDescription(handle), "via /lib/driver.so");

  Bytes buffer(3);
  EXPECT_TRUE(protocol.DataRead(handle, 0, 0x10, buffer));
  // Three bytes read at 0x10 come back as consecutive values starting at the address: 0x10, 0x11,
  // 0x12.
  EXPECT_EQ(buffer, (Bytes{0x10, 0x11, 0x12}));
  Bytes record;
  EXPECT_TRUE(protocol.Info(handle, 0, record));
  EXPECT_EQ(record, (Bytes{'D', 'I', 1, 0}));
  // Info for system 1 fails, and the record is left empty rather than keeping the bytes of the
  // system 0 record.
  EXPECT_FALSE(protocol.Info(handle, 1, record));
  EXPECT_TRUE(record.empty());
  Bytes reply;
  EXPECT_TRUE(protocol.Terminal(handle, 0, true, Bytes{'A', 'T'}, reply));
  // The reply here is a 1 for the raw flag followed by the bytes sent.
  EXPECT_EQ(reply, (Bytes{1, 'A', 'T'}));
  EXPECT_TRUE(protocol.DataWrite(handle, 0, 0x20, Bytes{5}, true));
  EXPECT_TRUE(protocol.Login(handle, 0, "", ""));
  EXPECT_TRUE(protocol.PropSet(handle, 1, 9));
  // A property set to 9 reads back as 9 on the same handle.
  EXPECT_EQ(protocol.PropGet(handle, 1), 9);

  EXPECT_TRUE(protocol.Disconnect(handle));
  EXPECT_FALSE(protocol.GetConnectionStatus(handle));
  EXPECT_TRUE(protocol.Close(handle));
}

TEST(ComPluginProtocol, InstanceCallsWithoutAnInstanceDoNothing) {
  const TPluginProtocol plugin(std::string(SURPIO_PLUGIN_FIXTURE_DIR) +
                               "/libplugin_fixture_protocol.so");
  ASSERT_TRUE(plugin.Loaded());
  TComPluginProtocol protocol(plugin);
  // A null handle would reach the plug-in's default settings: refused here.
  EXPECT_FALSE(protocol.PropSet(nullptr, 1, 9));
  // With no instance the getter answers 0.
  EXPECT_EQ(protocol.PropGet(nullptr, 1), 0);
  EXPECT_FALSE(protocol.PropLoad(nullptr, "<x/>"));
  EXPECT_FALSE(protocol.GetConnectionStatus(nullptr));
  EXPECT_EQ(protocol.GetConnectionDescription(nullptr), "");
}

}  // namespace
}  // namespace surpio::runtime
