#pragma once
// What the statistics page needs of the window beyond TPageHost: its own
// item list for the real-time chart's ring (read only when asked), and the
// window state that decides whether that ring may be read or the reset and
// import buttons may be used. TMainForm is the real host; the page tests
// use a fake. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>

namespace surpio::desk {

class TDataItemList;
class TPageItem;

// The page's own item list (read mode 1: its own collections, read on
// request).
class TStatOwnList {
 public:
  virtual ~TStatOwnList() = default;
  // Creates an item in the list (which owns it); null when refused.
  virtual TPageItem* AddItem(const std::string& title, const std::string& symbol,
                             std::int32_t usage, std::int32_t digits, std::int32_t format,
                             double multiplier, std::int32_t count, std::int32_t dataType) = 0;
  [[nodiscard]] virtual bool DataReceived() = 0;
  virtual void ResetDataReceived() = 0;
  // Queues a read of the list.
  virtual void TriggerRead() = 0;
  // Its pending parameter values into the project's write collection.
  virtual void TriggerWrite() = 0;
  // Every item reports its value again.
  virtual void ForceUpdate() = 0;
  // The runtime list behind it (saved with the configuration); null in tests.
  [[nodiscard]] virtual TDataItemList* Items() = 0;
};

class TStatHost {
 public:
  // A new own list over the window's project; null without a project.
  virtual std::unique_ptr<TStatOwnList> NewOwnList() = 0;
  // The window has its main item list.
  [[nodiscard]] virtual bool HasMainList() const = 0;
  // Connection status 1.
  [[nodiscard]] virtual bool Connected() const = 0;
  [[nodiscard]] virtual bool DownloadRunning() const = 0;
  // The main list reports all data received.
  [[nodiscard]] virtual bool MainDataReceived() const = 0;
  [[nodiscard]] virtual bool ReadAllowed() const = 0;
  [[nodiscard]] virtual bool WriteAllowed() const = 0;
  // The window shows its statistics tab.
  [[nodiscard]] virtual bool StatTabShown() const = 0;
  // The first idle run has finished.
  [[nodiscard]] virtual bool Running() const = 0;
  // The device's date as the window's items "Day", "Month" and "Year" hold
  // it, unchecked; zeros (no date) without them.
  struct TDeviceDate {
    std::int64_t Year = 0;
    std::int64_t Month = 0;
    std::int64_t Day = 0;
  };
  [[nodiscard]] virtual TDeviceDate DeviceDate() const { return {}; }

 protected:
  ~TStatHost() = default;
};

}  // namespace surpio::desk
