#pragma once
// The edge of a plug-in: no exception leaves an export, only handles the
// library handed out are used, and a result code tells a bad handle from a
// failure that threw.

#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace surpio::shared {

// Runs fn; any exception gives fallback instead.
template <typename T, typename Fn>
T Guarded(T fallback, Fn&& fn) noexcept {
  try {
    return fn();
  } catch (...) {
    return fallback;
  }
}

// The live instances behind the handles.
template <typename T>
class TInstances {
 public:
  void* Add(std::unique_ptr<T> instance) {
    const std::lock_guard lock(FLock);
    void* handle = instance.get();
    FItems.emplace(handle, std::move(instance));
    return handle;
  }
  // The instance, or null for a handle that is not live.
  [[nodiscard]] T* Find(void* handle) {
    const std::lock_guard lock(FLock);
    const auto it = FItems.find(handle);
    return it == FItems.end() ? nullptr : it->second.get();
  }
  // Takes a live instance out (the caller destroys it); null otherwise.
  [[nodiscard]] std::unique_ptr<T> Remove(void* handle) {
    const std::lock_guard lock(FLock);
    const auto it = FItems.find(handle);
    if (it == FItems.end()) return nullptr;
    std::unique_ptr<T> instance = std::move(it->second);
    FItems.erase(it);
    return instance;
  }

 private:
  std::mutex FLock;
  std::unordered_map<void*, std::unique_ptr<T>> FItems;
};

// Everything a plug-in's handles can reach: the live instances and the
// library's default object, which the configuration calls use for a null
// handle and from which every Open copies its settings. The configuration
// calls come from the host's thread while instances work on a communication
// thread, so the default object is only touched under its lock.
template <typename T>
class TPluginObjects {
 public:
  template <typename... Args>
  explicit TPluginObjects(Args&&... defaultArgs) : FDefault(std::forward<Args>(defaultArgs)...) {}

  // A new instance from make(default object), made under the default's lock;
  // null when that fails.
  template <typename Make>
  [[nodiscard]] void* Open(Make&& make) noexcept {
    return Guarded<void*>(nullptr, [&] {
      std::unique_ptr<T> instance;
      {
        const std::lock_guard lock(FDefaultLock);
        instance = make(static_cast<const T&>(FDefault));
      }
      return instance != nullptr ? FInstances.Add(std::move(instance)) : nullptr;
    });
  }

  // Destroys a live instance; false for any other handle.
  bool Close(void* handle) noexcept {
    return Guarded(false, [&] { return FInstances.Remove(handle) != nullptr; });
  }

  // fn(object) on the live instance of handle, or on the default object for
  // a null handle when allowDefault. Two outcomes stay apart: badHandle for
  // any other handle, thrown when fn (or the lookup) throws.
  template <typename R, typename Fn>
  R With(void* handle, bool allowDefault, R badHandle, R thrown, Fn&& fn) noexcept {
    return Guarded(thrown, [&]() -> R {
      if (handle == nullptr) {
        if (!allowDefault) return badHandle;
        const std::lock_guard lock(FDefaultLock);
        return fn(FDefault);
      }
      T* instance = FInstances.Find(handle);
      return instance == nullptr ? badHandle : fn(*instance);
    });
  }

  // For exports whose result cannot tell the two apart (a Boolean, a null
  // handle or text): fallback for both.
  template <typename R, typename Fn>
  R With(void* handle, bool allowDefault, R fallback, Fn&& fn) noexcept {
    return With(handle, allowDefault, fallback, fallback, std::forward<Fn>(fn));
  }

  // Calls that need an instance: a null handle is a bad handle.
  template <typename R, typename Fn>
  R WithLive(void* handle, R badHandle, R thrown, Fn&& fn) noexcept {
    return With(handle, false, badHandle, thrown, std::forward<Fn>(fn));
  }
  template <typename R, typename Fn>
  R WithLive(void* handle, R fallback, Fn&& fn) noexcept {
    return With(handle, false, fallback, fallback, std::forward<Fn>(fn));
  }

 private:
  std::mutex FDefaultLock;
  T FDefault;
  TInstances<T> FInstances;
};

}  // namespace surpio::shared
