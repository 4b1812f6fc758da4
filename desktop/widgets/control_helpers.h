#pragma once
// Helpers' control operations on Qt widgets. The form descriptions' control
// shells map onto Qt's classes: an edit is a QLineEdit, a combo box a
// QComboBox, a check box a QCheckBox, a label a QLabel, a test button a
// QAbstractButton. Names are objectNames, compared exactly. The two skin
// flags the program sets stand as Boolean dynamic properties
// (kCustomColorProperty, kCustomFontProperty). GUI thread only.

#include <QString>
#include <cstdint>
#include <functional>

class QAbstractButton;
class QComboBox;
class QMetaObject;
class QWidget;

namespace surpio::desk::Helpers {

inline constexpr char kCustomColorProperty[] = "CustomColor";
inline constexpr char kCustomFontProperty[] = "CustomFont";

// The first child widget of parent named name; with recursive, each child's
// own children are searched (depth first) before the child's next sibling.
// Null for a null parent or no match.
[[nodiscard]] QWidget* FindControlByName(QWidget* parent, const QString& name, bool recursive);

// The selected index of the direct child combo box named name; 0 when there
// is no such child or it is not a combo box.
[[nodiscard]] std::int32_t GetComboIndexByName(QWidget* parent, const QString& name);
// Selects index in the direct child combo box named name, if there is one.
void SetComboIndexByName(QWidget* parent, const QString& name, std::int32_t index);
// Sets the text of the direct child label named name, if there is one.
void SetLabelCaptionByName(QWidget* parent, const QString& name, const QString& caption);
// Shows or hides the direct child edits named prefix + 1 .. prefix + count.
void ShowNumberedEdits(QWidget* parent, const QString& prefix, std::int32_t count, bool visible);
// Whether the widget has its native window already.
[[nodiscard]] bool HandleAllocated(const QWidget* widget);
// Does nothing; some controls are handed to it on purpose.
inline void DoNothing(QWidget*) {}

// The name of input or output n (from 1); the configuration's naming object
// provides it.
using TNameOf = std::function<QString(std::int32_t number)>;
// Refills the combo box: item 0 "not used" (message "o_prio_unused"), then
// the power inputs 1 to 4 (allInputs) or input 4 only. The selected index is
// kept when it still exists (-1 stays -1), else item 0 is selected.
void FillMeasInputCombo(QComboBox* combo, bool allInputs, const TNameOf& inputName);
// The same with outputs 1 to 12 (remoteOutputs) or 1 to 6.
void FillOutputCombo(QComboBox* combo, bool remoteOutputs, const TNameOf& outputName);

// Marks (light yellow) or unmarks (white) every edit, combo box and check
// box below parent, setting their CustomColor flag to marked.
void HighlightInputs(QWidget* parent, bool marked);
// A test button's caption and colour: on shows "TEST ON" in red (with
// "(<minutes>m)" while countDown < -1), off "TEST OFF" in the default
// colour; CustomFont follows on. Nothing for a null button.
void ShowTestState(QAbstractButton* button, bool on, std::int32_t countDown);

// Pins every edit below the form to 22 and every combo box to 24 design
// pixels (96 dpi) scaled to the form's logical dpi, rounded.
void FixControlHeights(QWidget* form);
// Pins the height of every widget of class cls (or derived) below parent to
// height - bottomSpacing pixels; other widgets are searched in turn.
void FixHeightsOfClass(QWidget* parent, const QMetaObject& cls, std::int32_t height,
                       std::int32_t bottomSpacing);

// The style's scroll bar extent, or 20 when it gives none.
[[nodiscard]] std::int32_t ScrollBarWidth();
[[nodiscard]] std::int32_t ScrollBarHeight();

}  // namespace surpio::desk::Helpers
