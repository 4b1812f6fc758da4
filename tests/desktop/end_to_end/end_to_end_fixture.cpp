#include "tests/desktop/end_to_end/end_to_end_fixture.h"

#include <dlfcn.h>

#include <QAction>
#include <QTest>
#include <algorithm>
#include <fstream>

#include "desktop/shell/main_actions.h"
#include "desktop/shell/main_form.h"
#include "desktop/shell/message_table.h"
#include "desktop/shell/progress_form.h"
#include "tests/desktop/shell/shell_fixture.h"
#include "tests/desktop/wait_idle.h"

namespace surpio::desk {

using test::WaitIdle;

std::string DriverId(const std::string& library) {
  void* driver = ::dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (driver == nullptr) return {};
  std::string id;
  if (auto* getId = reinterpret_cast<const char16_t* (*)()>(::dlsym(driver, "GetID"))) {
    for (const char16_t* c = getId(); c != nullptr && *c != 0; ++c) id += static_cast<char>(*c);
  }
  ::dlclose(driver);
  return id;
}

std::string StartSimulatedDevice(QProcess& device, const QStringList& options,
                                 const std::string& bin) {
  device.start(QString::fromStdString(bin + "surpio_devsim"),
               QStringList{QStringLiteral("--tesk"), QStringLiteral("--stop-on-stdin-eof")} + options);
  if (!device.waitForStarted(5000)) return {};
  if (!QTest::qWaitFor([&] { return device.canReadLine(); }, 5000)) return {};
  return device.readLine().trimmed().toStdString();
}

void EndToEnd::WriteSettings(const test::TConfigFolder& config, const std::string& port,
                             const std::string& extra) const {
  std::ofstream settings(config.SettingsFile());
  settings << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<surpio_tesk_settings>"
           << "<device_drivers><device_driver><id>" << DriverId(Bin + "libttydriver.so")
           << "</id><content><serial_driver_configuration><port>" << port
           << "</port><baud_rate>9</baud_rate><data_bits>1</data_bits><stop_bits>0</stop_bits>"
              "<parity>0</parity><read_timeout>500</read_timeout>"
              "<inter_byte_timeout>5</inter_byte_timeout></serial_driver_configuration>"
              "</content></device_driver></device_drivers>"
           << extra << "</surpio_tesk_settings>\n";
}
::testing::AssertionResult ConnectAndRead(TMainForm& form, bool* progressShown) {
  if (!WaitIdle([&] { return form.Actions().ACConnect->isEnabled(); }, 5000))
    return ::testing::AssertionFailure() << "Connect never enabled";
  form.Actions().ACConnect->trigger();
  bool shown = false;
  const bool read = WaitIdle(
      [&] {
        const TProgressFrame* frame = form.Progress().Frame("read");
        shown = shown || (frame != nullptr && form.Progress().isVisible());
        return form.Actions().ACWrite->isEnabled() && !form.Reading();
      },
      15000);
  if (progressShown != nullptr) *progressShown = shown;
  if (!read) return ::testing::AssertionFailure() << "the configuration read never ended";
  return ::testing::AssertionSuccess();
}

int Count(const std::vector<TMessageBoxCall>& calls, const std::string& text) {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                         [&](const TMessageBoxCall& c) { return c.Text == text; }));
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

::testing::AssertionResult WriteAndReadBack(TMainForm& form, test::TMessageBoxes& boxes) {
  const std::string written = Message(TMsg::InfConfigWritten);
  const int before = Count(boxes.Calls, written);
  if (!WaitIdle([&] { return form.Actions().ACWrite->isEnabled(); }, 5000))
    return ::testing::AssertionFailure() << "Write never enabled";
  form.Actions().ACWrite->trigger();
  const std::string failed = Message(TMsg::ErrConfigWrite);
  const int failedBefore = Count(boxes.Calls, failed);
  // The notice comes at an idle step after the write has ended.
  if (!WaitIdle(
          [&] {
            return Count(boxes.Calls, written) > before || Count(boxes.Calls, failed) > failedBefore;
          },
          15000) ||
      Count(boxes.Calls, written) != before + 1) {
    return ::testing::AssertionFailure()
           << "no single written notice; last box: "
           << (boxes.Calls.empty() ? std::string() : boxes.Calls.back().Text);
  }
  if (!WaitIdle([&] { return form.Actions().ACWrite->isEnabled() && !form.Reading(); }, 15000))
    return ::testing::AssertionFailure() << "the read-back never ended";
  if (Count(boxes.Calls, written) != before + 1 || Count(boxes.Calls, failed) != failedBefore)
    return ::testing::AssertionFailure() << "a second notice or an error after the notice";
  return ::testing::AssertionSuccess();
}

}  // namespace surpio::desk
