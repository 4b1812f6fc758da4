/*
 * Every queuing call goes through one guarded helper. It runs the port call, watches for a refusal
 * reported during that call, and only then appends a (kind, owner) record. A later completion
 * consumes the first record of its kind, so the single deque holds a queue of records for each
 * kind. TRuntimeCommandPort turns the port's three operations into item setters and project
 * commands. Forget and Clear change only the records, never the runtime.
 */
#include "desktop/shell/device/command_gateway.h"

#include <algorithm>

#include "desktop/binding/qv_data_item.h"
#include "desktop/binding/qv_data_item_list.h"
#include "desktop/binding/qv_project.h"

namespace surpio::desk {

void TRuntimeCommandPort::WriteItem(TQVDataItem& item, std::int64_t value, std::int32_t delayMs) {
  // The delay goes in first because setting the value is what sends a non-parameter item's
  // command, and that command must already carry the delay.
  item.SetWriteDelayMS(delayMs);
  item.SetValueToWriteAsInt(value);
}

// Null entries are skipped. The project command comes last, so the write collection is filled
// before the write of all parameters is queued.
void TRuntimeCommandPort::WriteAllParams(std::span<TQVDataItemList* const> lists) {
  for (TQVDataItemList* list : lists) {
    if (list != nullptr) list->TriggerWrite();
  }
  FProject.CmdWriteAllParams();
}

void TRuntimeCommandPort::TargetInfo() { FProject.CmdTargetInfo(); }

TCommandGateway::TCommandGateway(TCommandPort* port, TCommandOwner& defaultOwner)
    : FPort(port), FDefaultOwner(defaultOwner) {}

template <class Fn>
bool TCommandGateway::Queue(TCommandKind kind, TCommandOwner& owner, Fn&& queue) {
  // A queuing call made while another port call is still running is refused at once and records
  // nothing.
  if (FPort == nullptr || FQueuing) return false;
  FQueuing = true;
  // Cleared here so that only an error noted during this port call counts as a refusal.
  FRefused = false;
  try {
    queue(*FPort);
  } catch (...) {
    // The flag is dropped before rethrowing so that a binding error does not leave the gateway
    // refusing every later command.
    FQueuing = false;
    throw;
  }
  FQueuing = false;
  if (FRefused) return false;
  // The record is appended only after the port call returns, so a refused command never has a
  // record, and records of one kind stay in queue order.
  FRecords.push_back({kind, &owner});
  return true;
}

bool TCommandGateway::Write(TQVDataItem& item, std::int64_t value, TCommandOwner& owner) {
  return Queue(TCommandKind::Write, owner,
               [&](TCommandPort& port) { port.WriteItem(item, value, 0); });
}

bool TCommandGateway::WriteAndWait(TQVDataItem& item, std::int64_t value, std::int32_t delayMs,
                                   TCommandOwner& owner) {
  // A delay of 0 would make it a plain write, reported as one.
  const std::int32_t delay = std::max(delayMs, 1);
  return Queue(TCommandKind::WriteAndWait, owner,
               [&](TCommandPort& port) { port.WriteItem(item, value, delay); });
}

bool TCommandGateway::WriteAllParams(std::span<TQVDataItemList* const> lists,
                                     TCommandOwner& owner) {
  return Queue(TCommandKind::WriteAllParams, owner,
               [&](TCommandPort& port) { port.WriteAllParams(lists); });
}

bool TCommandGateway::TargetInfo(TCommandOwner& owner) {
  return Queue(TCommandKind::TargetInfo, owner, [](TCommandPort& port) { port.TargetInfo(); });
}

void TCommandGateway::Completed(TCommandKind kind, std::int32_t result) {
  const auto record = std::find_if(FRecords.begin(), FRecords.end(),
                                   [kind](const TRecord& r) { return r.Kind == kind; });
  // Also the path for every completion after Clear, since no record is left to match it.
  if (record == FRecords.end()) {
    FDefaultOwner.CommandDone(kind, result);
    return;
  }
  TCommandOwner* owner = record->Owner;
  FRecords.erase(record);
  // The owner may queue its next command from here: the record is gone first.
  if (owner != nullptr) owner->CommandDone(kind, result);
}

void TCommandGateway::NoteError() noexcept {
  // Outside a queuing call this does nothing. An error event marks only the command being queued.
  if (FQueuing) FRefused = true;
}

void TCommandGateway::Forget(const TCommandOwner& owner) noexcept {
  for (TRecord& record : FRecords) {
    // The record is kept rather than erased, so the next completion of this kind still consumes it
    // instead of reaching a later owner's record of the same kind.
    if (record.Owner == &owner) record.Owner = nullptr;
  }
}

std::size_t TCommandGateway::Outstanding(TCommandKind kind) const noexcept {
  // Forgotten records are counted too, since each still awaits a completion.
  return static_cast<std::size_t>(std::count_if(
      FRecords.begin(), FRecords.end(), [kind](const TRecord& r) { return r.Kind == kind; }));
}

}  // namespace surpio::desk
