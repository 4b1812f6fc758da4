#pragma once
// The handles of the exported interface: every handle is the address of a
// wrapper object (TQVObject) of one family. The registry holds the live
// wrappers, so an export accepts exactly the handles of its own family that
// have not been destroyed; null, foreign pointers and destroyed wrappers
// fail the test without being touched.
//
// Threads: host thread only, like the whole interface; no lock.

#include <cstdint>
#include <unordered_map>

namespace surpio::runtime {

// The export families, by the first word of the export names.
enum class TQVFamily : std::uint8_t {
  ProjectGroup,
  Project,
  DataItemList,
  DataItem,
  ComProfile,
  PluginList,
  TargetSystem,
};

// Base of the wrappers behind the handles: registers itself for its whole
// life. The handle is the object's address (Handle()).
class TQVObject {
 public:
  TQVObject(const TQVObject&) = delete;
  TQVObject& operator=(const TQVObject&) = delete;
  virtual ~TQVObject();

  [[nodiscard]] TQVFamily Family() const noexcept { return FFamily; }
  [[nodiscard]] void* Handle() noexcept { return this; }

 protected:
  explicit TQVObject(TQVFamily family);

 private:
  const TQVFamily FFamily;
};

class THandleRegistry {
 public:
  // The one registry of the library; it outlives every wrapper and the
  // project group (whose projects reach their wrappers while they go).
  [[nodiscard]] static THandleRegistry& Instance();

  void Add(TQVObject& object);
  void Remove(const TQVObject& object) noexcept;
  // The live wrapper of family behind handle; null for anything else.
  [[nodiscard]] TQVObject* Find(const void* handle, TQVFamily family) const;
  [[nodiscard]] std::size_t Count() const noexcept { return FObjects.size(); }

 private:
  std::unordered_map<const void*, TQVObject*> FObjects;
};

// The live wrapper of class T (which names its family as T::kFamily) behind
// handle; null for null, a foreign pointer or another family.
template <class T>
[[nodiscard]] T* FindHandle(const void* handle) {
  return static_cast<T*>(THandleRegistry::Instance().Find(handle, T::kFamily));
}

}  // namespace surpio::runtime
