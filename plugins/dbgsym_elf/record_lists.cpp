#include "plugins/dbgsym_elf/record_lists.h"

#include <algorithm>

namespace surpio::dbgsym {
namespace {

template <class T>
void SortList(std::vector<T>& list) {
  std::stable_sort(list.begin(), list.end(), [](const T& a, const T& b) { return a.Key < b.Key; });
}

}  // namespace

void TRecordLists::SortByKey() {
  SortList(Variables);
  SortList(TypeRefs);
  SortList(BaseTypes);
  SortList(Structs);
  SortList(Arrays);
  SortList(Subranges);
  SortList(Enums);
}

}  // namespace surpio::dbgsym
