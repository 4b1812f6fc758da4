#pragma once
// Helpers' program texts and folders: the version and title texts, the
// program folder, the per-user configuration folder with the settings file,
// the paths of the libraries beside the program, the default tab indexes and
// the plug-ins' default configurations.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace surpio::desk::Helpers {

// "(<processor>) <major>.<minor>.<patch>.<tweak>" of the build, for example
// "(x86_64) 0.1.0.0".
[[nodiscard]] const std::string& VersionText();
// The legal notice; this build carries none, so it is empty.
[[nodiscard]] const std::string& LegalText();
// "Surpiodesk Tesk": the caption of the program's message boxes.
[[nodiscard]] const std::string& ProgramTitle();
// The program title until the main window sets its window title here.
[[nodiscard]] const std::string& FullTitle();
void SetFullTitle(std::string title);

// The folder of the running program, ending in "/".
[[nodiscard]] const std::string& ProgramDir();
// Set by StartUp: the per-user configuration folder ("/" at the end), the
// work folder (the same, made to exist) and the settings file in it.
[[nodiscard]] const std::string& ConfigDir();
[[nodiscard]] const std::string& WorkDir();
[[nodiscard]] const std::string& SettingsFileName();

// The configuration folder for an executable: xdgConfigHome (an absolute
// path, "/" added when missing) or else home + "/.config/", then the
// executable's file name without extension and "/"; empty when neither is an
// absolute path.
[[nodiscard]] std::string ConfigDirFor(std::string_view xdgConfigHome, std::string_view home,
                                       std::string_view executablePath);

// Module start-up, before any window exists: works out the folders from the
// environment and creates the work folder with its missing parents. Returns
// the message to show once when that folder cannot be made (naming it);
// later writes into it fail on their own.
[[nodiscard]] std::optional<std::string> StartUp();

// ProgramDir() + "lib" + name + ".so".
[[nodiscard]] std::string LibraryPath(std::string_view name);

// The main page to show at start: the stored index as it is.
[[nodiscard]] constexpr std::int32_t MainTabIndex(std::int32_t stored) noexcept { return stored; }
// The statistics page to show at start: below 5 as stored, else 1.
[[nodiscard]] constexpr std::int32_t StatTabIndex(std::int32_t stored) noexcept {
  return stored < 5 ? stored : 1;
}

// The configurations the main window hands the plug-ins at start.
inline constexpr std::string_view kDefaultDriverConfig =
    "<serial_driver_configuration><port></port><baud_rate>9</baud_rate><data_bits>1</data_bits>"
    "<stop_bits>0</stop_bits><parity>0</parity><read_timeout>500</read_timeout>"
    "<inter_byte_timeout>5</inter_byte_timeout></serial_driver_configuration>";
inline constexpr std::string_view kDefaultProtocolConfig =
    "<kestrova_protocol_settings><address_range>4</address_range><base_address>0</base_address>"
    "<crc_polynomial>4129</crc_polynomial><crc_start>32768</crc_start>"
    "<error_delay>1000</error_delay><max_msg_size>250</max_msg_size>"
    "<virtual_addressing>0</virtual_addressing></kestrova_protocol_settings>";
inline constexpr std::string_view kDefaultCodecConfig =
    "<kq_kqf_application_codec_settings><segment_size>256</segment_size>"
    "<expected_firmware_code>STK</expected_firmware_code></kq_kqf_application_codec_settings>";

}  // namespace surpio::desk::Helpers
