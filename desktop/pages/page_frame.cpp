/*
 * Implements the common base of device pages. Items are registered through the host and remembered
 * in order, so the destructor can hand each one back. Static helpers place controls in scaled
 * design pixels and make ASCII-only text edits. Exit handlers fire only after the user has changed
 * an edit's text.
 */
#include "desktop/pages/page_frame.h"

#include "desktop/shell/controls/ascii_input.h"
#include "desktop/shell/controls/form_controls.h"

namespace surpio::desk {

TPageFrame::TPageFrame(TPageHost& host, QWidget* parent) : QFrame(parent), FHost(host) {}

TPageFrame::~TPageFrame() {
  // Only items the host actually made were stored, so no null reaches RemoveDataItem from here.
  for (TPageItem* item : FItems) FHost.RemoveDataItem(item);
}

TPageItem* TPageFrame::AddItem(const std::string& title, const std::string& symbol,
                               std::int32_t usage, std::int32_t digits, std::int32_t format,
                               double multiplier, std::int32_t count, std::int32_t dataType) {
  TPageItem* item =
      FHost.AddDataItem(*this, title, symbol, usage, digits, format, multiplier, count, dataType);
  // A null item is returned but not kept. PageItems therefore holds only real items, while
  // AddItems' result keeps nulls at their table positions.
  if (item != nullptr) FItems.push_back(item);
  return item;
}

std::vector<TPageItem*> TPageFrame::AddItems(const TPageItemTable& table, std::int32_t channel,
                                             std::int32_t row) {
  std::vector<TPageItem*> items;
  items.reserve(table.Items.size());
  for (const TPageItemDef& def : table.Items) {
    items.push_back(AddItem(PageItemTitle(def, channel, row),
                            PageItemSymbol(table, def, channel, row), def.Usage, def.Digits,
                            def.Format, def.Multiplier, def.Count, def.DataType));
  }
  return items;
}

void TPageFrame::Place(QWidget* control, int left, int top, int width, int height) {
  // Scaled takes the control itself, so all four design values are scaled for that control's
  // screen.
  control->setGeometry(Scaled(control, left), Scaled(control, top), Scaled(control, width),
                       Scaled(control, height));
}

QLineEdit* TPageFrame::NewTextEdit(QWidget* parent, const char* name, int maxLength) {
  QLineEdit* edit = NewEdit(parent, name);
  edit->setMaxLength(maxLength);
  KeepAsciiInput(*edit);
  return edit;
}

void TPageFrame::ConnectExit(QLineEdit* edit, std::function<void()> handler) {
  connect(edit, &QLineEdit::editingFinished, this, [edit, handler = std::move(handler)] {
    // editingFinished also fires when focus merely passes through, and the modified flag tells a
    // user change apart. Clearing the flag after the handler keeps a second exit without typing
    // from running it again.
    if (!edit->isModified()) return;
    handler();
    edit->setModified(false);
  });
}

}  // namespace surpio::desk
