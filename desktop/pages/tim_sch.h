#pragma once
// TTimSch: what the configuration loader reads of a schedule row (an older
// file's schedules raise the output's schedule count). GUI thread only.

namespace surpio::desk {

class TPageItem;

class TTimSch {
 public:
  // The row's flags item; null before the row registered its items.
  [[nodiscard]] virtual TPageItem* FlagsItem() const = 0;

 protected:
  ~TTimSch() = default;
};

}  // namespace surpio::desk
