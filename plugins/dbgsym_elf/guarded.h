#pragma once
// The edge of the loader plug-in: no exception leaves an export, and only
// handles this library handed out count as live.

#include <memory>
#include <mutex>
#include <unordered_map>

namespace surpio::dbgsym {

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

}  // namespace surpio::dbgsym
