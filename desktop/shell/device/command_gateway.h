#pragma once
// TCommandGateway: the one way the window and its pages queue the runtime
// commands whose end the runtime reports by an event (a direct write of one
// item, with or without a wait; the write of all parameters; a read of the
// target information). It records (kind, owner) for each command that was
// queued, and hands each completion to the owner of the oldest record of
// that kind: the runtime runs the commands in queue order and reports each
// once. A completion without a record (a command someone else queued, such
// as the target information the runtime reads on connect) goes to the
// default owner. GUI thread only.
//
// A command that the runtime refuses (queue full, no connection for an item
// write, no right) is refused inside the queuing call, with an error event
// raised on this same thread: the window passes that event to NoteError,
// and a command refused that way is not recorded.

#include <cstdint>
#include <deque>
#include <span>

namespace surpio::desk {

class TQVDataItem;
class TQVDataItemList;
class TQVProject;

enum class TCommandKind : std::uint8_t { Write, WriteAndWait, WriteAllParams, TargetInfo };

class TCommandOwner {
 public:
  virtual void CommandDone(TCommandKind kind, std::int32_t result) = 0;

 protected:
  ~TCommandOwner() = default;
};

// What the gateway needs of the runtime; TRuntimeCommandPort is the real one.
class TCommandPort {
 public:
  // Sets the item's write delay, then its value to write: an item that is
  // not a parameter is then written at once by one command (delayMs 0: a
  // write, else a write-and-wait).
  virtual void WriteItem(TQVDataItem& item, std::int64_t value, std::int32_t delayMs) = 0;
  // Each list's pending parameter values into the write collection, then
  // the write of all parameters.
  virtual void WriteAllParams(std::span<TQVDataItemList* const> lists) = 0;
  virtual void TargetInfo() = 0;

 protected:
  ~TCommandPort() = default;
};

class TRuntimeCommandPort final : public TCommandPort {
 public:
  // project must outlive this.
  explicit TRuntimeCommandPort(TQVProject& project) : FProject(project) {}
  void WriteItem(TQVDataItem& item, std::int64_t value, std::int32_t delayMs) override;
  void WriteAllParams(std::span<TQVDataItemList* const> lists) override;
  void TargetInfo() override;

 private:
  TQVProject& FProject;
};

class TCommandGateway {
 public:
  // port may be null (no runtime: nothing is ever queued); defaultOwner
  // gets the completions nobody recorded and must outlive this.
  TCommandGateway(TCommandPort* port, TCommandOwner& defaultOwner);
  TCommandGateway(const TCommandGateway&) = delete;
  TCommandGateway& operator=(const TCommandGateway&) = delete;

  // Each returns true when the command was queued (and is recorded for
  // owner). The item must not be a parameter: a parameter's value to write
  // waits for the parameter write and queues nothing. A binding error
  // passes on, with nothing recorded.
  bool Write(TQVDataItem& item, std::int64_t value, TCommandOwner& owner);
  bool WriteAndWait(TQVDataItem& item, std::int64_t value, std::int32_t delayMs,
                    TCommandOwner& owner);
  bool WriteAllParams(std::span<TQVDataItemList* const> lists, TCommandOwner& owner);
  bool TargetInfo(TCommandOwner& owner);

  // The runtime reported the end of a command of that kind.
  void Completed(TCommandKind kind, std::int32_t result);
  // An error event arrived; while a command is being queued it means the
  // runtime refused that command.
  void NoteError() noexcept;

  // The owner goes away: its outstanding completions are dropped.
  void Forget(const TCommandOwner& owner) noexcept;
  // Forgets every record (a new connection: what was queued before is gone
  // or reports to the default owner).
  void Clear() noexcept { FRecords.clear(); }
  [[nodiscard]] std::size_t Outstanding(TCommandKind kind) const noexcept;

 private:
  struct TRecord {
    TCommandKind Kind;
    TCommandOwner* Owner;  // null: forgotten, the completion is dropped
  };
  template <class Fn>
  bool Queue(TCommandKind kind, TCommandOwner& owner, Fn&& queue);

  TCommandPort* FPort;
  TCommandOwner& FDefaultOwner;
  std::deque<TRecord> FRecords;
  bool FQueuing = false;
  bool FRefused = false;
};

}  // namespace surpio::desk
