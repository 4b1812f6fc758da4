#pragma once
// TPageHost: what a device page needs of the window that holds it: its item
// factory (the page given, so that the item's updates are routed to it), the
// window state the page's handlers look at, and the one direct write a page
// may queue. TMainForm is the real host; the page tests use a fake. GUI
// thread only.

#include <cstdint>
#include <string>

namespace surpio::desk {

class TCommandOwner;
class TPageItem;
class TPageSeam;

class TPageHost {
 public:
  // Creates an item in the main item list (which owns it) whose updates go
  // to page. The tuple is (title, symbol, usage, digits, format,
  // multiplier, count, data type). Null when the window has no item list.
  virtual TPageItem* AddDataItem(TPageSeam& page, const std::string& title,
                                 const std::string& symbol, std::int32_t usage, std::int32_t digits,
                                 std::int32_t format, double multiplier, std::int32_t count,
                                 std::int32_t dataType) = 0;
  // Removes and frees an item made by AddDataItem; null does nothing.
  virtual void RemoveDataItem(TPageItem* item) = 0;

  // An item update is being shown: change handlers write nothing.
  [[nodiscard]] virtual bool InItemUpdate() const = 0;
  // The PC clock's second is even (blinking values).
  [[nodiscard]] virtual bool BlinkPhase() const = 0;
  // A configuration file is being opened (no reads are queued).
  [[nodiscard]] virtual bool LoadingFile() const = 0;
  // A configuration write runs (from its first command to its end).
  [[nodiscard]] virtual bool Writing() const = 0;
  // The pages are storing their controls for a configuration write (not
  // for a file save).
  [[nodiscard]] virtual bool StoringForWrite() const = 0;

  // Queues one immediate write of the item through the command gateway,
  // recorded for owner; false when nothing was queued.
  virtual bool WriteNow(TPageItem& item, std::int64_t value, TCommandOwner& owner) = 0;
  // The owner goes away: the completions of what it queued are dropped.
  virtual void ForgetOwner(const TCommandOwner& owner) = 0;

 protected:
  ~TPageHost() = default;
};

}  // namespace surpio::desk
