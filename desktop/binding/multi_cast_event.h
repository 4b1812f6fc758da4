#pragma once
// Multicast events: a page announces a change (an output's name, an input's
// function) to every page that listens. GUI thread only.
//
//   TMultiStringNotifyEvent nameChanged;
//   nameChanged.Add({this, "OutputName"}, [this](const std::string& name) { ... });
//   nameChanged.Notify("Boiler");
//
// A listener is known by its key, the listening object and a tag naming the
// member that listens: adding the same key twice keeps one entry, and the
// same tag on two objects is two listeners. Listeners are expected to live
// until the event is freed (or to be removed before they go).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace surpio::desk {

struct TListenerKey {
  const void* Object = nullptr;
  std::string Member;
  bool operator==(const TListenerKey&) const = default;
};

template <typename Arg>
class TMultiCastEvent {
 public:
  struct TListener {
    TListenerKey Key;
    std::function<void(Arg)> Callback;
  };

  // The listener's index: its existing one when the key is listed already
  // (the callback is then not replaced), else the new last index.
  std::int32_t Add(TListenerKey key, std::function<void(Arg)> callback) {
    if (const std::int32_t at = IndexOf(key); at >= 0) return at;
    FListeners.push_back({std::move(key), std::move(callback)});
    return static_cast<std::int32_t>(FListeners.size()) - 1;
  }

  // The index the listener had, or -1 when it was not listed.
  std::int32_t Remove(const TListenerKey& key) {
    const std::int32_t at = IndexOf(key);
    if (at >= 0) FListeners.erase(FListeners.begin() + at);
    return at;
  }

  // A copy of the listeners in the order they were added.
  [[nodiscard]] std::vector<TListener> GetListeners() const { return FListeners; }

  // Calls every listener listed when the notification starts, first added
  // first, each exactly once, also one that a listener removes meanwhile.
  // Changes made by listeners count from the next notification on. A
  // listener's exception ends the notification and reaches the caller.
  void Notify(Arg value) const {
    const std::vector<TListener> listeners = GetListeners();
    for (const TListener& listener : listeners) listener.Callback(value);
  }

 private:
  [[nodiscard]] std::int32_t IndexOf(const TListenerKey& key) const {
    for (std::size_t i = 0; i < FListeners.size(); ++i) {
      if (FListeners[i].Key == key) return static_cast<std::int32_t>(i);
    }
    return -1;
  }

  std::vector<TListener> FListeners;
};

using TMultiStringNotifyEvent = TMultiCastEvent<const std::string&>;
using TMultiIntegerNotifyEvent = TMultiCastEvent<std::int32_t>;

}  // namespace surpio::desk
