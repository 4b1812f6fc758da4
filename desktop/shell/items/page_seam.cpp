/*
 * Clears every TPageSlots slot that points at the given page, so a page held in several slots
 * leaves none behind; a null page changes nothing.
 */
#include "desktop/shell/items/page_seam.h"

namespace surpio::desk {

void TPageSlots::Remove(const TPageSeam* page) {
  if (page == nullptr) return;
  const auto clear = [page](TPageSeam*& slot) {
    if (slot == page) slot = nullptr;
  };
  for (TPageSeam*& slot : Inputs) clear(slot);
  clear(InputStat);
  for (TPageSeam*& slot : OutputStatus) clear(slot);
  for (TPageSeam*& slot : Outputs) clear(slot);
  for (TPageSeam*& slot : ScheduleGroups) clear(slot);
  clear(Stations);
  clear(Statistics);
}

}  // namespace surpio::desk
