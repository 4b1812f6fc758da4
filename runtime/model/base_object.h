#pragma once
// Root of the model objects: nested update brackets and one change
// notification, shared by single objects and by their owning lists.

#include <cstdint>
#include <utility>

namespace surpio::runtime {

// The update bracket that model objects and model lists share.
//
// Outside a bracket Changed() calls DoChanged() at once. Inside one it only
// records the change, and the EndUpdate() that closes the outermost bracket
// delivers it once. Every BeginUpdate() forgets a change recorded before it,
// also a nested one, so only changes made after the last BeginUpdate() count.
class TUpdatable {
 public:
  TUpdatable() = default;
  TUpdatable(const TUpdatable&) = delete;
  TUpdatable& operator=(const TUpdatable&) = delete;
  virtual ~TUpdatable() = default;

  // Opens a bracket and forgets any change recorded so far.
  void BeginUpdate() noexcept;
  // Closes a bracket; closing the outermost one with a recorded change calls
  // DoChanged() when notify is true. Without an open bracket it does nothing.
  void EndUpdate(bool notify = true);
  // Reports a change: delivered at once when not updating, else recorded.
  void Changed();

  [[nodiscard]] bool NotUpdating() const noexcept { return FUpdateCount == 0; }
  [[nodiscard]] bool Modified() const noexcept { return FModified; }
  [[nodiscard]] std::int32_t UpdateCount() const noexcept { return FUpdateCount; }

  // Runs fn inside one bracket. The bracket is closed (with notification)
  // also when fn throws; the exception then continues to the caller.
  template <class Fn>
  void WithUpdate(Fn&& fn) {
    BeginUpdate();
    try {
      std::forward<Fn>(fn)();
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
  }

 protected:
  // The change notification; every concrete class supplies one (it may be empty).
  virtual void DoChanged() = 0;

 private:
  bool FModified = false;
  std::int32_t FUpdateCount = 0;
};

// Base of every model object (items, projects, aliases, profiles, users, ...).
// It knows no owner: owners, change codes and events belong to subclasses.
class TBaseObject : public TUpdatable {
 public:
  TBaseObject() = default;

  // Copies the state of another model object. The base does nothing;
  // overrides copy only from a source of their own class and ignore others.
  virtual void Assign(const TBaseObject& source);
};

}  // namespace surpio::runtime
