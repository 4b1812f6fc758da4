/*
 * Each wrapper is in one process-wide map keyed by its own address from construction until
 * destruction, so a lookup never dereferences an unregistered pointer.
 */
#include "runtime/api/handle_registry.h"

namespace surpio::runtime {

TQVObject::TQVObject(TQVFamily family) : FFamily(family) { THandleRegistry::Instance().Add(*this); }

TQVObject::~TQVObject() { THandleRegistry::Instance().Remove(*this); }

THandleRegistry& THandleRegistry::Instance() {
  static THandleRegistry registry;
  return registry;
}

void THandleRegistry::Add(TQVObject& object) { FObjects[&object] = &object; }

void THandleRegistry::Remove(const TQVObject& object) noexcept { FObjects.erase(&object); }

TQVObject* THandleRegistry::Find(const void* handle, TQVFamily family) const {
  if (handle == nullptr) return nullptr;
  const auto it = FObjects.find(handle);
  // Family is read only once the address is known live; a live wrapper of another family is
  // refused like a foreign pointer.
  if (it == FObjects.end() || it->second->Family() != family) return nullptr;
  return it->second;
}

}  // namespace surpio::runtime
