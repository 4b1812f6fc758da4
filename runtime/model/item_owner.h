#pragma once
// What a data item needs of the objects around it, as small interfaces: its
// owning list, the list's project and the project's debug information. The
// item list, the project and the debug-information module implement them;
// tests use fakes.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/base/address_value.h"
#include "shared/base/item_names.h"
#include "shared/debug_info/symbol_path_resolver.h"

namespace surpio::runtime {

class TDataItem;
class TValueAliases;

// What a symbol resolved to (the debug-information walk fills it).
using TSymbolResolution = shared::TSymbolResolution;

// The debug information of a project: resolves full symbols
// ("unit@path.member[2]:1") through its tables.
class TSymbolResolver {
 public:
  virtual ~TSymbolResolver() = default;

  // True when tables are loaded.
  [[nodiscard]] virtual bool HasTables() const = 0;

  // Resolves fullSymbol. On success fills result and, for an enumeration,
  // clears aliases (may be null) and adds one alias per enumerator. On failure
  // returns false and leaves result as it was, except ElementCount, which
  // becomes 1 once the symbol is not empty and tables are held.
  virtual bool ResolveSymbol(std::string_view fullSymbol, TSymbolResolution& result,
                             TValueAliases* aliases) = 0;
};

// The read collections of the project's communication thread, as items use
// them. Each call takes the thread's read-collection lock itself; an index
// that names no collection does nothing and answers false.
class TItemReadCollections {
 public:
  virtual ~TItemReadCollections() = default;

  // Index of the read collection whose id equals id exactly; -1 when none.
  [[nodiscard]] virtual int IndexOfReadCollection(std::string_view id) const = 0;
  // Adds the byte range of whole elements at address (no bit field) to it.
  virtual void AddReadCollectionArea(int index, shared::TAddressValue address, std::int32_t size,
                                     std::int32_t elementSize, bool bigEndian) = 0;
  // Replaces samples and times by the samples the collection holds for the
  // range, newest first; changed tells whether the bytes changed. False,
  // with nothing changed, when no area of the collection holds the range.
  virtual bool GetReadCollectionValues(int index, shared::TAddressValue address, std::int32_t size,
                                       std::int32_t elementSize, bool bigEndian,
                                       std::vector<std::vector<std::uint8_t>>& samples,
                                       std::vector<double>& times, bool& changed) = 0;
};

// The project of an item's owning list.
class TItemProject {
 public:
  virtual ~TItemProject() = default;

  // The option endianness: true for a big-endian target.
  [[nodiscard]] virtual bool GetBigEndian() const = 0;
  // The option bytes_per_address (at least 1).
  [[nodiscard]] virtual std::int32_t GetBytesPerAddress() const = 0;
  // The option address_width: byte width of an untyped element; 0 when unset.
  [[nodiscard]] virtual std::int32_t GetAddressWidth() const = 0;
  // The project has a communication thread that reports its system connected.
  [[nodiscard]] virtual bool GetConnected() const = 0;
  // The logged-in user holds every right of mask.
  [[nodiscard]] virtual bool HasRight(std::uint32_t mask) const = 0;
  // Queues a write of data at address (in address units) with an optional
  // mask (empty: every bit) and a delay after it. Spans are read during the call.
  virtual void CmdWrite(std::uint32_t address, std::span<const std::uint8_t> data,
                        std::span<const std::uint8_t> mask, std::int32_t delayMs) = 0;
  // The project's debug information; null when it has none. Owned by the project.
  [[nodiscard]] virtual TSymbolResolver* GetDebugInfo() const = 0;
  // The read collections of the project's communication thread; null while
  // the project has no thread. Owned by the project.
  [[nodiscard]] virtual TItemReadCollections* GetReadCollections() = 0;
};

// The owning list of an item.
class TItemOwner {
 public:
  virtual ~TItemOwner() = default;

  // The project the list is bound to; null when unbound. Owned elsewhere.
  [[nodiscard]] virtual TItemProject* GetItemProject() const = 0;
  // Position of item in the list; -1 when the list does not hold it.
  [[nodiscard]] virtual int IndexOfItem(const TDataItem& item) const = 0;
  // The item's undo text before a change (its XML text) when the list records
  // undo; the empty text when it does not.
  [[nodiscard]] virtual std::string CaptureItemUndo(const TDataItem& item) = 0;
  // Records a change of item, with the undo text captured before it.
  virtual void RecordItemChange(TDataItem& item, const std::string& oldText) = 0;
  // A message of an item (level 1 error, 2 warning, 5 information).
  virtual void ReportItemMessage(std::uint8_t level, const std::string& text) = 0;
  // Id of the read collection that holds the list's read areas.
  [[nodiscard]] virtual const std::string& GetReadCollectionId() const = 0;
  // Takes item out of the list without freeing it, when the item moves to
  // another list; the list then calls item.SetList(nullptr). A list that does
  // not override this keeps its items: the move fails with InvalidArgument.
  virtual void ExtractItem(TDataItem& item);
};

}  // namespace surpio::runtime
