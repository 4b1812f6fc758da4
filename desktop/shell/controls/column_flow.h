#pragma once
// TColumnFlow: a layout of columns side by side that, where its width is
// short of their natural widths, moves the last columns below the first
// ones (as many rows as it takes) instead of making its owner scroll
// sideways. A row's spare width is shared by its columns. GUI thread only.

#include <QLayout>
#include <QList>

namespace surpio::desk {

class TColumnFlow : public QLayout {
 public:
  explicit TColumnFlow(QWidget* parent = nullptr);
  ~TColumnFlow() override;

  // Appends a column; the flow owns it.
  void AddColumn(QLayout* column);

  void addItem(QLayoutItem* item) override;
  [[nodiscard]] int count() const override;
  [[nodiscard]] QLayoutItem* itemAt(int index) const override;
  [[nodiscard]] QLayoutItem* takeAt(int index) override;
  [[nodiscard]] Qt::Orientations expandingDirections() const override;
  [[nodiscard]] bool hasHeightForWidth() const override;
  [[nodiscard]] int heightForWidth(int width) const override;
  // All columns in one row.
  [[nodiscard]] QSize sizeHint() const override;
  // The widest column alone, as high as the highest column's minimum.
  [[nodiscard]] QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Lays the visible columns out in rect (or only measures); returns the
  // height used.
  int Arrange(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> FItems;
};

}  // namespace surpio::desk
