#include "desktop/shell/items/stale_value_shade.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>

#include "shared/qv_api/qv_codes.h"

namespace surpio::desk {

namespace {

constexpr QPalette::ColorRole kTextRoles[] = {QPalette::Text, QPalette::WindowText,
                                              QPalette::ButtonText};
constexpr QPalette::ColorGroup kShownGroups[] = {QPalette::Active, QPalette::Inactive};

// How much of a light shows while its value is stale.
constexpr double kFadedLight = 0.35;

// A light: a label that shows a picture. A disabled picture is grey, which
// would make a lit light look like an unlit one; a faded one keeps its colour.
bool IsLight(const QWidget* control) {
  const auto* label = qobject_cast<const QLabel*>(control);
  return label != nullptr && !label->pixmap().isNull();
}

// A control that only shows a value (nothing to edit in it).
bool ShowsOnly(const QWidget* control) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->isReadOnly();
  return qobject_cast<const QLabel*>(control) != nullptr;
}

}  // namespace

TStaleValueShade::TStaleValueShade(std::vector<QWidget*> controls) {
  FControls.reserve(controls.size());
  for (QWidget* control : controls) {
    if (control != nullptr) FControls.emplace_back(control);
  }
}

bool TStaleValueShade::IsLive(std::optional<std::int32_t> status) noexcept {
  return status == shared::qv::kStatusConnected || status == shared::qv::kStatusIdle;
}

void TStaleValueShade::ShowStatus(std::optional<std::int32_t> status) {
  FLive = IsLive(status);
  if (!FLive) {
    FArrived = false;
    if (!FGreyed) Grey();
    return;
  }
  // A value that arrived in the same tick as the connection counts.
  if (FGreyed && FArrived) Restore();
}

void TStaleValueShade::ItemArrived() {
  FArrived = true;
  if (FGreyed && FLive) Restore();
}

void TStaleValueShade::Add(const std::vector<QWidget*>& controls) {
  // Controls of pages that went are dropped here, so the list cannot grow
  // with each page made.
  std::erase_if(FControls, [](const QPointer<QWidget>& control) { return control.isNull(); });
  for (QWidget* control : controls) {
    if (control == nullptr ||
        std::find(FControls.begin(), FControls.end(), control) != FControls.end()) {
      continue;
    }
    FControls.emplace_back(control);
    if (!FGreyed) continue;
    if (std::optional<TShaded> shaded = GreyOne(control)) FShaded.push_back(std::move(*shaded));
  }
}

void TStaleValueShade::Grey() {
  FShaded.clear();
  for (const QPointer<QWidget>& control : FControls) {
    if (control.isNull()) continue;
    if (std::optional<TShaded> shaded = GreyOne(control)) FShaded.push_back(std::move(*shaded));
  }
  FGreyed = true;
}

std::optional<TStaleValueShade::TShaded> TStaleValueShade::GreyOne(QWidget* control) {
  TShaded shaded;
  shaded.Control = control;
  if (IsLight(control)) {
    if (control->graphicsEffect() != nullptr) return std::nullopt;  // another part's effect
    auto* fade = new QGraphicsOpacityEffect(control);
    fade->setOpacity(kFadedLight);
    control->setGraphicsEffect(fade);
    shaded.Faded = true;
  } else if (ShowsOnly(control)) {
    // One that another part disabled on purpose stays as it is.
    if (control->testAttribute(Qt::WA_ForceDisabled)) return std::nullopt;
    control->setEnabled(false);
    shaded.Disabled = true;
  } else {
    shaded.OwnPalette = control->testAttribute(Qt::WA_SetPalette);
    shaded.Kept = control->palette();
    QPalette grey = shaded.Kept;
    // The plain disabled text colour, not one a control set for all groups.
    const QPalette plain = QApplication::palette(control);
    for (const QPalette::ColorGroup group : kShownGroups) {
      for (const QPalette::ColorRole role : kTextRoles) {
        grey.setColor(group, role, plain.color(QPalette::Disabled, role));
      }
    }
    control->setPalette(grey);
    shaded.Grey = control->palette();
  }
  return shaded;
}

void TStaleValueShade::Restore() {
  for (TShaded& shaded : FShaded) {
    QWidget* control = shaded.Control;
    if (control == nullptr) continue;
    if (shaded.Faded) {
      control->setGraphicsEffect(nullptr);
    } else if (shaded.Disabled) {
      control->setEnabled(true);
    } else if (control->palette() == shaded.Grey) {
      control->setPalette(shaded.OwnPalette ? shaded.Kept : QPalette());
    } else {
      // Changed meanwhile (a value colour, a mark): only the colours that are
      // still the grey go back.
      QPalette now = control->palette();
      for (const QPalette::ColorGroup group : kShownGroups) {
        for (const QPalette::ColorRole role : kTextRoles) {
          if (now.color(group, role) == shaded.Grey.color(group, role)) {
            now.setColor(group, role, shaded.Kept.color(group, role));
          }
        }
      }
      control->setPalette(now);
    }
  }
  FShaded.clear();
  FGreyed = false;
}

}  // namespace surpio::desk
