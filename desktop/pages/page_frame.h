#pragma once
// TPageFrame: the frame every device page derives from: a plain QFrame that
// is also the window's page seam, registering its items through its host and
// giving them back when it goes. Pages recognise an update by the handle of
// the items they hold (IsItem). GUI thread only.

#include <QFrame>
#include <QLineEdit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "desktop/pages/page_host.h"
#include "desktop/pages/page_item.h"
#include "desktop/pages/page_item_table.h"
#include "desktop/shell/items/page_seam.h"

namespace surpio::desk {

class TPageFrame : public QFrame, public TPageSeam {
  Q_OBJECT

 public:
  // host must outlive the page (the window deletes its pages before its
  // item list goes).
  TPageFrame(TPageHost& host, QWidget* parent);
  ~TPageFrame() override;

  [[nodiscard]] TPageHost& Host() const noexcept { return FHost; }
  // The page's items in registration order.
  [[nodiscard]] const std::vector<TPageItem*>& PageItems() const noexcept { return FItems; }

 protected:
  // Registers one item for this page (see TPageHost::AddDataItem); null
  // without an item list.
  TPageItem* AddItem(const std::string& title, const std::string& symbol, std::int32_t usage,
                     std::int32_t digits, std::int32_t format, double multiplier,
                     std::int32_t count, std::int32_t dataType);
  // Places a control at design pixels (scaled to the screen).
  static void Place(QWidget* control, int left, int top, int width, int height);
  // A text edit that takes only US-ASCII, at most maxLength characters.
  static QLineEdit* NewTextEdit(QWidget* parent, const char* name, int maxLength);
  // Runs handler when the user leaves the edit after changing its text;
  // focus passing through rewrites nothing.
  template <class Fn>
  void OnUserExit(QLineEdit* edit, Fn handler) {
    ConnectExit(edit, std::function<void()>(std::move(handler)));
  }
  // Registers every item of the table for channel (and row); the items in
  // the table's order, null where the host made none.
  std::vector<TPageItem*> AddItems(const TPageItemTable& table, std::int32_t channel,
                                   std::int32_t row = 0);
  [[nodiscard]] static bool IsItem(const TPageItem* item, const void* handle) noexcept {
    return item != nullptr && item->Handle() == handle;
  }

 private:
  void ConnectExit(QLineEdit* edit, std::function<void()> handler);

  TPageHost& FHost;
  std::vector<TPageItem*> FItems;
};

}  // namespace surpio::desk
