#pragma once
// TPageSeam: what the main window asks of its device pages, each method a
// no-op by default so a page overrides only what it has; and TPageSlots,
// the window's slots of those pages, walked in one fixed order. The window
// holds the pages through these, so it works with any set of pages (or
// none) and its tests use fakes. GUI thread only.

#include <array>
#include <cstdint>
#include <type_traits>

namespace surpio::desk {

class TCommandGateway;
class TDataItemList;
class TCommandOwner;
class TXmlLoc;
class TTimSch;

class TPageSeam {
 public:
  virtual ~TPageSeam() = default;

  // ---- The page protocol, in the order the window uses it ----
  virtual void Init(std::int32_t /*index*/) {}
  virtual void UpdateCaptions() {}
  virtual void LoadLanguage(TXmlLoc& /*document*/) {}
  virtual void SetDefaults() {}
  virtual void ClearValues() {}
  virtual void ForceUpdate() {}
  virtual void TriggerRead() {}
  virtual void PrepareRead() {}
  virtual void ResetOnRead() {}
  virtual void ReadDone() {}
  // True when the handle is one of this page's items (it has shown it).
  virtual bool ItemUpdated(const void* /*handle*/) { return false; }
  virtual void Refresh() {}
  virtual void StoreToItems() {}
  virtual void SetRemoteOutputsVisible(bool /*on*/) {}
  virtual void CheckNewStation() {}
  // Queues the external network's store request through gateway for owner;
  // false when nothing was queued.
  virtual bool RequestEEPROMWrite(TCommandGateway& /*gateway*/, TCommandOwner& /*owner*/) {
    return false;
  }
  // The firmware has the external network's store request (a firmware
  // without the network has nothing to store).
  [[nodiscard]] virtual bool NetStoreAvailable() const { return false; }
  // Schedule row i of a schedule page; null elsewhere.
  virtual TTimSch* GetTimSch(std::int32_t /*i*/) { return nullptr; }

  // ---- The statistics page's part of the configuration write ----
  // Its own list writes its pending values into the write collection.
  virtual void TriggerWrite() {}
  [[nodiscard]] virtual bool StatWritePending() const { return false; }
  // Queues the statistics store request through gateway for owner; false
  // when nothing was queued.
  virtual bool RequestStatWrite(TCommandGateway& /*gateway*/, TCommandOwner& /*owner*/) {
    return false;
  }
  virtual void EndStatWrite() {}
  // Its own item list, saved and opened with the configuration; null when
  // it has none.
  [[nodiscard]] virtual TDataItemList* OwnItems() { return nullptr; }
  // Rebuilds its chart from its items (after a file was opened).
  virtual void ReloadChart() {}

  // ---- An output page's priority and phase selections (0 when none) ----
  [[nodiscard]] virtual std::int32_t PriorityIndex() const { return 0; }
  [[nodiscard]] virtual std::int32_t PhaseIndex() const { return 0; }
};

// The window's page slots. A slot is empty (null) until its page is made;
// the pages are owned by their parent controls, never by the slots.
class TPageSlots {
 public:
  static constexpr int kInputs = 4;
  static constexpr int kOutputs = 12;

  std::array<TPageSeam*, kInputs> Inputs{};
  TPageSeam* InputStat = nullptr;
  std::array<TPageSeam*, kOutputs> OutputStatus{};
  std::array<TPageSeam*, kOutputs> Outputs{};
  std::array<TPageSeam*, kOutputs> ScheduleGroups{};
  TPageSeam* Stations = nullptr;
  TPageSeam* Statistics = nullptr;

  // The channel pages in the window's order (inputs, input statistics,
  // output status, outputs, schedule groups), empty slots skipped. fn may
  // return bool: true stops the walk, and ForEach then returns true.
  template <class Fn>
  bool ForEachChannelPage(Fn&& fn) const {
    const auto visit = [&](TPageSeam* page) {
      if (page == nullptr) return false;
      if constexpr (std::is_same_v<decltype(fn(*page)), bool>) {
        return fn(*page);
      } else {
        fn(*page);
        return false;
      }
    };
    for (TPageSeam* page : Inputs)
      if (visit(page)) return true;
    if (visit(InputStat)) return true;
    for (TPageSeam* page : OutputStatus)
      if (visit(page)) return true;
    for (TPageSeam* page : Outputs)
      if (visit(page)) return true;
    for (TPageSeam* page : ScheduleGroups)
      if (visit(page)) return true;
    return false;
  }

  // Every page: the channel pages, then the stations and statistics pages.
  template <class Fn>
  bool ForEachPage(Fn&& fn) const {
    if (ForEachChannelPage(fn)) return true;
    for (TPageSeam* page : {Stations, Statistics}) {
      if (page == nullptr) continue;
      if constexpr (std::is_same_v<decltype(fn(*page)), bool>) {
        if (fn(*page)) return true;
      } else {
        fn(*page);
      }
    }
    return false;
  }

  // Empties the slot that holds page (a page going away).
  void Remove(const TPageSeam* page);
};

}  // namespace surpio::desk
