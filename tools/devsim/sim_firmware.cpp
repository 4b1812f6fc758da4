/*
 * Turns a firmware image file into what the simulated device serves: its allocated sections as
 * memory regions, its debug tables packed into a blob, and its integer variables resolved by name.
 * The constructor reads the whole file and loads the debug tables once; Memory, DebugInfoBlob,
 * Variable and Symbols then work from that stored image and loader. Symbols walks each unit's
 * symbols through TSymbolWalk to list leaf paths, then keeps only those that Variable can resolve
 * to an integer layout. Nothing is cached between calls.
 */
#include "tools/devsim/sim_firmware.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "plugins/dbgsym_elf/elf_image.h"
#include "plugins/dbgsym_elf/loader.h"
#include "shared/base/error.h"
#include "shared/debug_info/debug_info_view.h"
#include "shared/debug_info/symbol_path_resolver.h"
#include "shared/plugin/debug_info_tables.h"
#include "shared/plugin/utf16.h"
#include "tools/dbgblob/debug_info_blob_writer.h"

namespace surpio::devsim {
namespace {

// Bytes of one value and its signedness, for the integer data types: they
// are the base type kinds 1 (signed 8-bit) to 8 (unsigned 64-bit) less one.
bool IntegerLayout(shared::TItemDataType type, std::uint32_t& size, bool& isSigned) {
  // Types past idtU64 have no integer layout; the caller then rejects the variable or tries
  // another route.
  if (type > shared::idtU64) return false;
  const std::uint32_t kind = static_cast<std::uint32_t>(type) + 1;
  size = shared::DebugBaseTypeSize(kind);
  // Odd kinds are the signed ones: kind 1 is signed 8-bit, so kind 2 is unsigned 8-bit, and so on
  // up to kind 8.
  isSigned = kind % 2 == 1;
  return true;
}

// Where Symbols stops: a firmware model's globals come to a few hundred
// pieces; a damaged or huge image must not make millions.
constexpr std::size_t kMaxSymbols = 1u << 16;
// Deeper nesting is skipped silently instead of throwing, so a self-referring type cannot recurse
// without end.
constexpr int kMaxNesting = 16;

// Collects the leaf paths under one symbol's type, each flagged as text or not; Symbols makes one
// walk per symbol.
struct TSymbolWalk {
  const shared::TDebugInfoView& View;
  std::vector<std::pair<std::string, bool>> Paths;  // path, text

  void Add(std::string path, bool text) {
    // Thrown here and caught in Symbols, which rethrows it naming the file.
    if (Paths.size() >= kMaxSymbols) throw shared::FormatError("too many variables");
    Paths.emplace_back(std::move(path), text);
  }

  void Walk(std::uint32_t kind, std::uint32_t index, const std::string& path, int depth) {
    // Members, elements and bit fields below this depth are left out of Paths.
    if (depth > kMaxNesting) return;
    if (kind == shared::kDebugTypeStruct || kind == shared::kDebugTypeUnion ||
        kind == shared::kDebugTypeClass) {
      const auto s = View.Struct(index);
      if (!s) return;
      for (std::uint32_t m = 0; m < s->MemberCount; ++m) {
        const auto member = View.Member(*s, m);
        // Unnamed members are skipped along with everything below them.
        if (member && member->Name != nullptr)
          Walk(member->TypeKind, member->TypeIndex, path + "." + member->Name, depth + 1);
      }
    } else if (kind == shared::kDebugTypeArray) {
      const auto array = View.Array(index);
      if (!array || array->DimensionCount == 0) return;
      // Only a one-dimensional array of 8-bit signed elements counts as text; a char[2][8] is
      // walked element by element.
      if (array->DimensionCount == 1 && array->ElementKind == shared::kDebugTypeI8) {
        Add(path, true);  // char text[N]
        return;
      }
      std::vector<std::uint32_t> counts;
      for (std::uint32_t d = 0; d < array->DimensionCount; ++d) {
        const auto count = View.Dimension(*array, d);
        // Any zero or oversized dimension drops the whole array, since such counts could make the
        // element loop empty or endless.
        if (!count || *count == 0 || *count > kMaxSymbols) return;
        counts.push_back(*count);
      }
      // Holds one index per dimension and steps like an odometer, last dimension fastest, so
      // elements come out in memory order.
      std::vector<std::uint32_t> at(counts.size(), 0);
      for (;;) {
        std::string element = path;
        for (const std::uint32_t i : at) element += "[" + std::to_string(i) + "]";
        Walk(array->ElementKind, array->ElementIndex, element, depth + 1);
        // Carries the overflow leftwards. With counts {2,3}, after [0,2] the last index reaches 3
        // and resets, and the first goes to 1. After [1,2] both reset, d reaches 0 and the loop
        // ends after 6 elements.
        std::size_t d = at.size();
        while (d > 0 && ++at[d - 1] == counts[d - 1]) at[--d] = 0;
        if (d == 0) break;
      }
    } else if (kind == shared::kDebugTypeBitField) {
      // The width follows a colon in the path, as in "flags:3"; Symbols passes the path on to
      // Variable to resolve.
      if (const auto field = View.BitField(index))
        Add(path + ":" + std::to_string(field->BitWidth), false);
    } else if ((kind >= shared::kDebugTypeI8 && kind <= shared::kDebugTypeU64) ||
               kind == shared::kDebugTypeEnum) {
      // Enumerations are listed here, but Symbols keeps only those that Variable accepts.
      Add(path, false);
    }
  }
};

}  // namespace

// Throws IoError when the file cannot be opened and FormatError when the loader reports anything
// but success.
TSimFirmware::TSimFirmware(const std::string& path)
    : FPath(path), FLoader(std::make_unique<dbgsym::TLoader>()) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw shared::IoError(path, "cannot read the firmware image");
  FImage.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::string why;
  FLoader->SetCallbackTarget(&why);
  // Log messages from the load are joined with "; " into why, so the FormatError below can give
  // the loader's reasons.
  FLoader->SetLogCallback([](void* target, std::uint8_t, const char16_t* text) {
    auto& message = *static_cast<std::string*>(target);
    message += (message.empty() ? "" : "; ") + shared::Utf16ToUtf8(text);
  });
  if (FLoader->LoadImage(FImage) != shared::kDebugInfoLoadOk) {
    throw shared::FormatError(path + ": no usable debug information" +
                              (why.empty() ? "" : " (" + why + ")"));
  }
}

TSimFirmware::~TSimFirmware() = default;

std::vector<TSimRegion> TSimFirmware::Memory() const {
  std::vector<dbgsym::TElfImage::TAllocatedSection> sections;
  try {
    const dbgsym::TLoadLog log;
    // Parse errors from the ELF reader are rethrown as FormatError prefixed with the file path.
    sections = dbgsym::TElfImage(FImage, log).AllocatedSections();
  } catch (const shared::Error& e) {
    throw shared::FormatError(FPath + ": " + e.what());
  }
  // Sorting by address is what lets each section be joined only to the last region built.
  std::sort(sections.begin(), sections.end(),
            [](const auto& a, const auto& b) { return a.Address < b.Address; });
  std::vector<TSimRegion> regions;
  for (const auto& section : sections) {
    const std::uint64_t end = std::uint64_t{section.Address} + section.Size;
    if (end > 0x100000000ull) throw shared::FormatError(FPath + ": a section wraps past 4 GiB");
    TSimRegion* last = regions.empty() ? nullptr : &regions.back();
    const std::uint64_t lastEnd = last ? std::uint64_t{last->Base} + last->Bytes.size() : 0;
    // A section starting within kJoinGap of the last region's end extends that region. With a
    // region at 0x20000000 of 0x100 bytes, a section at 0x20000400 joins it and
    // 0x20000100..0x200003FF read as zeros; one at 0x20010100 starts a new region.
    if (last == nullptr || section.Address >= lastEnd + kJoinGap) {
      regions.push_back(TSimRegion{section.Address, {}});
      last = &regions.back();
    }
    // Overlapping sections (none in a linked image) keep the later bytes.
    last->Bytes.resize(std::max<std::size_t>(last->Bytes.size(), end - last->Base), 0);
    // A section with no bytes, such as .bss, keeps the zeros from the resize.
    if (!section.Bytes.empty()) {
      std::copy(section.Bytes.begin(), section.Bytes.end(),
                last->Bytes.begin() + (section.Address - last->Base));
    }
  }
  return regions;
}

std::vector<std::uint8_t> TSimFirmware::DebugInfoBlob() const {
  return dbgblob::PackDebugInfoBlob(dbgblob::WriteDebugInfoPayload(*FLoader->Tables(), 2, 1));
}

TSimVariable TSimFirmware::Variable(std::string_view symbol) const {
  const shared::TDebugInfoView view(FLoader->Tables(), 1);
  shared::TSymbolPathResolver resolver(view);
  shared::TSymbolResolution found;
  // Any symbol the resolver cannot find becomes InvalidArgument, which Symbols relies on to skip
  // paths it cannot reach.
  if (!resolver.Resolve(symbol, found)) {
    throw shared::InvalidArgument(FPath + ": no variable " + std::string(symbol));
  }
  TSimVariable variable;
  variable.Address = shared::AddressOf(found.Address);
  variable.Count = found.ElementCount;
  shared::TItemDataType type = found.DataType;
  // For a bit field, the packed address carries the bit position and width, and the storage type
  // gives the element size and sign.
  if (type == shared::idtBitField) {
    type = found.StorageType;
    variable.BitPosition = shared::BitPosOf(found.Address);
    variable.BitWidth = shared::BitWidthOf(found.Address);
  }
  if (type == shared::idtEnumeration && found.EnumIndex) {
    // An enumeration is stored as an unsigned number of its own size.
    if (const auto e = view.Enum(*found.EnumIndex); e && e->ByteSize >= 1 && e->ByteSize <= 8) {
      variable.ElementSize = e->ByteSize;
      variable.Signed = false;
      return variable;
    }
  }
  if (!IntegerLayout(type, variable.ElementSize, variable.Signed)) {
    throw shared::InvalidArgument(FPath + ": " + std::string(symbol) + " is no integer variable");
  }
  return variable;
}

// Each unit's symbols are walked in order; every leaf path gets the unit name added and must pass
// Variable to be listed.
std::vector<TSimSymbol> TSimFirmware::Symbols() const {
  const shared::TDebugInfoView view(FLoader->Tables(), 1);
  std::vector<TSimSymbol> symbols;
  for (std::uint32_t u = 0; u < view.UnitCount(); ++u) {
    const auto unit = view.Unit(u);
    if (!unit || unit->Name == nullptr) continue;
    for (std::uint32_t i = 0; i < unit->SymbolCount; ++i) {
      const auto symbol = view.Symbol(*unit, i);
      if (!symbol || symbol->Name == nullptr) continue;
      TSymbolWalk walk{view, {}};
      try {
        walk.Walk(symbol->TypeKind, symbol->TypeIndex, symbol->Name, 0);
      } catch (const shared::FormatError&) {
        throw shared::FormatError(FPath + ": too many variables to name");
      }
      // Paths that Variable rejects are dropped quietly, so a symbol can yield fewer entries than
      // its walk found.
      for (auto& [path, text] : walk.Paths) {
        std::string full = shared::ComposeSymbolText(unit->Name, path);
        try {
          const TSimVariable variable = Variable(full);
          symbols.push_back({std::move(full), variable, text});
        } catch (const shared::InvalidArgument&) {
          // a piece the resolver does not reach by this name; it stays unnamed
        }
        // Caps the total over all units; each walk is already capped on its own.
        if (symbols.size() > kMaxSymbols)
          throw shared::FormatError(FPath + ": too many variables to name");
      }
    }
  }
  return symbols;
}

}  // namespace surpio::devsim
