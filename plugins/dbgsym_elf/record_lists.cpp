#include "plugins/dbgsym_elf/record_lists.h"

#include <algorithm>

namespace surpio::dbgsym {
namespace {

template <class T>
void SortList(std::vector<T>& list) {
  const auto byKey = [](const T& a, const T& b) { return a.Key < b.Key; };
  // Lists read in file order are in order already; sorting them would only
  // cost a buffer of their size.
  if (!std::is_sorted(list.begin(), list.end(), byKey))
    std::stable_sort(list.begin(), list.end(), byKey);
}

template <class T>
void ReserveList(std::vector<T>& list, std::size_t infoSize, std::size_t bytesPerRecord,
                 std::size_t limit) {
  list.reserve(std::min(infoSize / bytesPerRecord + 16, limit));
}

}  // namespace

void TRecordLists::Reserve(std::size_t infoSize, std::size_t limit) {
  // Bytes of .debug_info per record in what gcc writes for C firmware, on
  // the short side: the space a list takes beyond its entries is only
  // reserved, not touched, so it costs no memory until used.
  ReserveList(Variables, infoSize, 64, limit);
  ReserveList(TypeRefs, infoSize, 96, limit);
  ReserveList(BaseTypes, infoSize, 1024, limit);
  ReserveList(Structs, infoSize, 256, limit);
  ReserveList(Arrays, infoSize, 128, limit);
  ReserveList(Subranges, infoSize, 128, limit);
  ReserveList(Enums, infoSize, 1024, limit);
  ReserveList(Members, infoSize, 16, limit);
  ReserveList(Enumerators, infoSize, 256, limit);
  ReserveList(Dimensions, infoSize, 128, limit);
}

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
