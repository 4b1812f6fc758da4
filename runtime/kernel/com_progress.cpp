/*
 * Each TComProgress draws one new identifier when it is built and passes it with every event to
 * TComThread::FireProgress. Its Begin, Steps and End therefore form one series; Step and End send
 * an empty caption, and End sends the value 0.
 */
#include "runtime/kernel/com_progress.h"

#include "runtime/kernel/com_thread.h"
#include "shared/base/item_id.h"

namespace surpio::runtime {

TComProgress::TComProgress(TComThread& thread, std::uint8_t kind)
    : FThread(thread), FKind(kind), FSeries(shared::NewItemId()) {}

void TComProgress::Begin(const std::string& caption, std::int32_t steps) {
  FThread.FireProgress(caption, FKind, kProgressBegin, steps, FSeries);
}

void TComProgress::Step(std::int32_t value) {
  FThread.FireProgress({}, FKind, kProgressStep, value, FSeries);
}

void TComProgress::End() { FThread.FireProgress({}, FKind, kProgressEnd, 0, FSeries); }

}  // namespace surpio::runtime
