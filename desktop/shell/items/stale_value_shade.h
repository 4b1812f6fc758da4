#pragma once
// TStaleValueShade: greys the device's values while they are no longer true.
// From the moment the connection is not up (lost, disconnected, connecting,
// no answer, no project) the main window's device values keep their text but
// take the disabled look; the first item update after the connection is up
// again brings the normal look back. Read-only value fields are disabled, so
// their value colours give way to the disabled ones; lights are faded, so a
// lit one still differs from an unlit one; the
// settings the user edits stay enabled, since a configuration can be opened,
// edited and saved without a device, and only their text turns grey.
// GUI thread only.

#include <QPalette>
#include <QPointer>
#include <cstdint>
#include <optional>
#include <vector>

class QWidget;

namespace surpio::desk {

class TStaleValueShade {
 public:
  // controls: where the device's values show; they may go before this does.
  explicit TStaleValueShade(std::vector<QWidget*> controls);

  // Connected (1) and idle (6) are a live connection; every other status
  // and no project (nullopt) are not.
  [[nodiscard]] static bool IsLive(std::optional<std::int32_t> status) noexcept;

  // Controls of pages made later (they too may go before this does); while
  // the values are greyed they are greyed at once. A control added again is
  // kept once.
  void Add(const std::vector<QWidget*>& controls);

  // At every timer tick: the project's connection status. Cheap when nothing
  // changes.
  void ShowStatus(std::optional<std::int32_t> status);
  // A device value arrived.
  void ItemArrived();

  [[nodiscard]] bool Greyed() const noexcept { return FGreyed; }

 private:
  struct TShaded {
    QPointer<QWidget> Control;
    bool Faded = false;       // a light, faded here
    bool Disabled = false;    // disabled here; enabled again on restore
    bool OwnPalette = false;  // the control had a palette of its own
    QPalette Kept;            // its palette before the grey text
    QPalette Grey;            // the palette set here
  };
  void Grey();
  // Greys one control; nothing when another part's look must stay.
  [[nodiscard]] static std::optional<TShaded> GreyOne(QWidget* control);
  void Restore();

  std::vector<QPointer<QWidget>> FControls;
  std::vector<TShaded> FShaded;
  bool FGreyed = false;
  bool FLive = false;     // the last status seen was a live connection
  bool FArrived = false;  // a value arrived since the connection was last down
};

}  // namespace surpio::desk
