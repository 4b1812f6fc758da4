/*
 * Implements an XML tree whose behaviour depends on its variant (Runtime, Desktop, Driver): the
 * variant decides entity escaping, name matching and how many attributes an element holds. A TXml
 * owns a root TXmlNodeList, each TXmlNode owns its child list and attribute list, and FParent
 * pointers lead upward; parsing, writing, copying, naming and freeing of subtrees go through
 * TXmlParser. Values are stored escaped: setters escape on write and GetValue unescapes with the
 * variant's entity table, so the stored text is what GetOpenTag and the writer emit. The variants
 * for which IsOlder holds keep a single attribute slot per element. Typed child readers and module
 * routines convert text to numbers, booleans and day-count date-times.
 */
#include "shared/xml/xml.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

#include "shared/base/ascii_case.h"
#include "shared/base/date_time.h"
#include "shared/base/error.h"
#include "shared/base/integer_text.h"
#include "shared/base/scramble_string.h"
#include "shared/base/trim.h"
#include "shared/text/pascal_format.h"
#include "shared/xml/xml_parser.h"
#include "shared/xml/xml_text.h"

namespace surpio::shared {

namespace {

using detail::Escape;
using detail::IsOlder;
using detail::IsXmlSpace;
using detail::kTextTooLarge;
using detail::StoreAttributeName;
using detail::StoreAttributeValue;

// An entity's text and the character it decodes to.
struct TEntity {
  std::string_view Text;
  char Char;
};

constexpr TEntity kAmp{"&amp;", '&'};
constexpr TEntity kLt{"&lt;", '<'};
constexpr TEntity kGt{"&gt;", '>'};
constexpr TEntity kPos{"&pos;", '\''};
constexpr TEntity kQuot{"&quot;", '"'};
constexpr TEntity kApos{"&apos;", '\''};

// Runtime decodes "&pos;" but not "&quot;", Desktop decodes neither, and Driver decodes both;
// attributes decode all of them, with both "&apos;" and "&pos;" giving an apostrophe.
constexpr std::array<TEntity, 4> kRuntimeValueEntities{kAmp, kLt, kGt, kPos};
constexpr std::array<TEntity, 3> kDesktopValueEntities{kAmp, kLt, kGt};
constexpr std::array<TEntity, 5> kDriverValueEntities{kAmp, kLt, kGt, kPos, kQuot};
constexpr std::array<TEntity, 6> kAttributeEntities{kAmp, kLt, kGt, kQuot, kApos, kPos};

// One pass from left to right: a replaced character is never read again, so
// "&amp;lt;" gives "&lt;".
template <std::size_t N>
std::string Unescape(std::string_view text, const std::array<TEntity, N>& entities) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // An "&" that starts no listed entity is copied as is, so "&nbsp;" stays unchanged.
    if (text[i] == '&') {
      bool matched = false;
      for (const TEntity& e : entities) {
        // compare clamps the length at the end of the text, so a trailing "&am" never reads past
        // it.
        if (text.compare(i, e.Text.size(), e.Text) == 0) {
          out += e.Char;
          i += e.Text.size();
          matched = true;
          break;
        }
      }
      if (matched) continue;
    }
    out += text[i++];
  }
  return out;
}


// Builds a message such as "XML node index 5 out of range (count 3)".
[[noreturn]] void ThrowIndex(int index, int count, const char* what) {
  throw InvalidArgument(std::string(what) + " index " + std::to_string(index) +
                        " out of range (count " + std::to_string(count) + ")");
}

// A small cursor over a date-time text.
class TDateCursor {
 public:
  // Holds a view, so the text must outlive the cursor.
  explicit TDateCursor(std::string_view text) : FText(text) {}
  bool AtEnd() const noexcept { return FPos >= FText.size(); }
  char Peek() const noexcept { return AtEnd() ? '\0' : FText[FPos]; }
  void Skip() noexcept { ++FPos; }
  bool Eat(char c) noexcept {
    // At the end Peek gives '\0'; the AtEnd test keeps Eat('\0') from matching there.
    if (Peek() != c || AtEnd()) return false;
    ++FPos;
    return true;
  }
  // Up to maxDigits decimal digits; false when there is none.
  bool Number(unsigned maxDigits, unsigned& value, unsigned& digits) noexcept {
    value = 0;
    digits = 0;
    // Stops at maxDigits: "12345" with 4 reads 1234 and leaves the cursor on '5'; capping the
    // digit count also keeps the value small.
    while (!AtEnd() && FText[FPos] >= '0' && FText[FPos] <= '9' && digits < maxDigits) {
      value = value * 10 + static_cast<unsigned>(FText[FPos] - '0');
      ++FPos;
      ++digits;
    }
    return digits > 0;
  }
  void SetPos(std::size_t pos) noexcept { FPos = pos; }

 private:
  std::string_view FText;
  std::size_t FPos = 0;
};

// "h:n[:s[.zzz]]" into milliseconds of the day.
bool ParseTime(TDateCursor& cur, std::int64_t& ms) noexcept {
  unsigned h = 0, n = 0, s = 0, z = 0, digits = 0;
  // Hour and minute are both required. For example, "1:02:03.5" gives ((1*60+2)*60+3)*1000+500 =
  // 3723500 ms.
  if (!cur.Number(2, h, digits)) return false;
  if (!cur.Eat(':') || !cur.Number(2, n, digits)) return false;
  if (cur.Eat(':')) {
    if (!cur.Number(2, s, digits)) return false;
    if (cur.Eat('.')) {
      if (!cur.Number(3, z, digits)) return false;
      // Scales a short fraction to milliseconds, so ".5" gives 500 and ".05" gives 50.
      for (; digits < 3; ++digits) z *= 10;
    }
  }
  // Milliseconds need no test, since three digits never exceed 999.
  if (h > 23 || n > 59 || s > 59) return false;
  ms = ((static_cast<std::int64_t>(h) * 60 + n) * 60 + s) * 1000 + z;
  return true;
}

bool ParseDate(TDateCursor& cur, std::int64_t& days) noexcept {
  unsigned a = 0, b = 0, c = 0, da = 0, db = 0, dc = 0;
  if (!cur.Number(4, a, da)) return false;
  // The first separator is remembered, and the second must be the same.
  const char sep = cur.Peek();
  if (sep != '-' && sep != '/' && sep != '.') return false;
  cur.Skip();
  if (!cur.Number(2, b, db) || !cur.Eat(sep) || !cur.Number(4, c, dc)) return false;
  std::int64_t y = 0;
  int m = 0, d = 0;
  // The year-first order applies only with a four-digit first number and "-"; everything else is
  // read day first.
  if (da == 4 && sep == '-') {  // yyyy-mm-dd
    if (dc > 2) return false;
    y = a;
    m = static_cast<int>(b);
    d = static_cast<int>(c);
  } else {  // d/m/yyyy, d.m.yyyy, d-m-yyyy
    // In the day-first order the first number must have at most two digits, so a four-digit first
    // number with "/" or "." is refused.
    if (da > 2) return false;
    y = c;
    m = static_cast<int>(b);
    d = static_cast<int>(a);
  }
  // The day is tested against DaysInMonth, so a day past the month's end is refused.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  days = DateToDays(y, m, d);
  return true;
}

// Reads a float with "." as decimal point; blanks around it are allowed.
std::optional<double> ParsePlainFloat(std::string_view text) noexcept {
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // from_chars takes no leading '+', so one is removed here, and a sign right after it ("+-1",
    // "++1") is refused.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value,
                                         std::chars_format::general);
  // The whole trimmed text must be consumed, so "1.5x" is refused; infinities, NaNs and
  // out-of-range values give nullopt as well.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

// ---------------------------------------------------------------------------
// TXmlNodeAttribute

void TXmlNodeAttribute::SetName(std::string_view text) { FName = StoreAttributeName(FVariant, text); }

void TXmlNodeAttribute::SetValue(std::string_view text) {
  FValue = StoreAttributeValue(FVariant, text);
}

std::string TXmlNodeAttribute::GetValue() const { return Unescape(FValue, kAttributeEntities); }

// ---------------------------------------------------------------------------
// TXmlNodeAttributes

TXmlNodeAttributes::TXmlNodeAttributes(TXmlVariant variant) : FVariant(variant) {
  // The older variants start with one empty slot.
  if (IsOlder(FVariant)) FItems.push_back(std::make_unique<TXmlNodeAttribute>(FVariant));
}

TXmlNodeAttributes::~TXmlNodeAttributes() = default;

// Takes a name and value that are already in stored form; in the older variants it replaces the
// single slot instead of adding one.
TXmlNodeAttribute& TXmlNodeAttributes::AppendStored(std::string name, std::string value) {
  auto attribute = std::make_unique<TXmlNodeAttribute>(FVariant);
  attribute->FName = std::move(name);
  attribute->FValue = std::move(value);
  if (IsOlder(FVariant)) {
    FItems.front() = std::move(attribute);  // the one attribute of the element
    return *FItems.front();
  }
  FItems.push_back(std::move(attribute));
  return *FItems.back();
}

TXmlNodeAttribute& TXmlNodeAttributes::Add(std::string_view name, std::string_view value) {
  return AppendStored(StoreAttributeName(FVariant, name), StoreAttributeValue(FVariant, value));
}

void TXmlNodeAttributes::Assign(const TXmlNodeAttributes& other) {
  // Without this guard, Clear would empty the source before it is copied.
  if (&other == this) return;
  Clear();
  for (const auto& attribute : other.FItems) {
    AppendStored(attribute->FName, attribute->FValue);
    // The older variants copy only the first attribute.
    if (IsOlder(FVariant)) break;
  }
}

void TXmlNodeAttributes::Clear() {
  FItems.clear();
  // Clear leaves the older variants with one empty slot again.
  if (IsOlder(FVariant)) FItems.push_back(std::make_unique<TXmlNodeAttribute>(FVariant));
}

void TXmlNodeAttributes::Delete(int index) {
  // The range check runs before the older-variant branch, so a bad index throws in every variant.
  if (index < 0 || index >= Count()) ThrowIndex(index, Count(), "XML attribute");
  if (IsOlder(FVariant)) {
    Clear();
    return;
  }
  FItems.erase(FItems.begin() + index);
}

TXmlNodeAttribute& TXmlNodeAttributes::Get(int index) {
  if (index < 0 || index >= Count()) ThrowIndex(index, Count(), "XML attribute");
  return *FItems[static_cast<std::size_t>(index)];
}

const TXmlNodeAttribute& TXmlNodeAttributes::Get(int index) const {
  // Forwards to the non-const Get, so it applies the same range check.
  return const_cast<TXmlNodeAttributes*>(this)->Get(index);
}

// ---------------------------------------------------------------------------
// TXmlNodeList

TXmlNodeList::TXmlNodeList(TXmlNode* owner, TXmlVariant variant)
    : FOwner(owner), FVariant(variant) {}

TXmlNodeList::~TXmlNodeList() { Clear(); }

TXmlNode& TXmlNodeList::Add(std::string_view tagText) {
  // The new node's parent is the list's owner, and its name goes through TXmlNode::SetName.
  auto node = std::make_unique<TXmlNode>(FOwner, FVariant);
  node->SetName(tagText);
  FNodes.push_back(std::move(node));
  return *FNodes.back();
}

TXmlNode& TXmlNodeList::AddNode(std::unique_ptr<TXmlNode> node) {
  if (!node) throw InvalidArgument("XML node list: cannot add a null node");
  // Nodes of another variant are refused, since escaping and name matching differ between
  // variants.
  if (node->Variant() != FVariant) {
    throw InvalidArgument("XML node list: node of another variant");
  }
  // Walks up from the owner; adding the owner or any of its ancestors would make the tree a cycle.
  for (const TXmlNode* up = FOwner; up != nullptr; up = up->Parent()) {
    if (up == node.get()) throw InvalidArgument("XML node list: a node cannot hold its ancestor");
  }
  // The parent pointer is set only after every check has passed, so a refused node is left
  // unchanged.
  node->FParent = FOwner;
  FNodes.push_back(std::move(node));
  return *FNodes.back();
}

void TXmlNodeList::AddCopies(const TXmlNodeList& other) {
  // All copies are built before the list changes, so a failure while copying leaves this list as
  // it was.
  auto copies = TXmlParser::CopyForest(other, FOwner, FVariant);
  FNodes.reserve(FNodes.size() + copies.size());
  for (auto& copy : copies) FNodes.push_back(std::move(copy));
}

void TXmlNodeList::Clear() { TXmlParser::DestroyNodes(FNodes); }

TXmlNode& TXmlNodeList::GetNode(int index) {
  if (index < 0 || index >= Count()) ThrowIndex(index, Count(), "XML node");
  return *FNodes[static_cast<std::size_t>(index)];
}

const TXmlNode& TXmlNodeList::GetNode(int index) const {
  return const_cast<TXmlNodeList*>(this)->GetNode(index);
}

const TXmlNode* TXmlNodeList::NodeByName(std::string_view name) const {
  return const_cast<TXmlNodeList*>(this)->NodeByName(name);
}

TXmlNode* TXmlNodeList::NodeByName(std::string_view name) {
  for (const auto& node : FNodes) {
    // The older variants match names exactly, the others ignoring ASCII case; with duplicate names
    // the first match wins.
    const bool same = IsOlder(FVariant) ? node->FName == name
                                        : SameTextIgnoreAsciiCase(node->FName, name);
    if (same) return node.get();
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// TXmlNode

TXmlNode::TXmlNode(TXmlNode* parent, TXmlVariant variant)
    : FVariant(variant), FChildren(this, variant), FAttributes(variant), FParent(parent) {}

TXmlNode::~TXmlNode() = default;  // FChildren frees the subtree iteratively

void TXmlNode::Assign(const TXmlNode& source) {
  // The children are copied before any field of this node changes, so a failure while copying
  // leaves the node untouched; the copies are appended to the existing children.
  auto copies = TXmlParser::CopyForest(source.FChildren, this, FVariant);
  FAttributes.Assign(source.FAttributes);
  FName = source.FName;
  FValue = source.FValue;
  for (auto& copy : copies) FChildren.FNodes.push_back(std::move(copy));
}

void TXmlNode::SetName(std::string_view tagText) { TXmlParser::SetName(*this, tagText, kXmlMaxNodes); }

void TXmlNode::SetValue(std::string_view text) {
  switch (FVariant) {
    // Only the Driver variant hands Escape the "&pos;" and "&quot;" texts, matching the extra
    // entities its GetValue decodes.
    case TXmlVariant::Runtime: FValue = Escape(text, {}, {}); break;
    case TXmlVariant::Desktop:
      // Desktop ignores text containing NUL and keeps the old value.
      if (text.find('\0') == std::string_view::npos) FValue = Escape(text, {}, {});
      break;
    case TXmlVariant::Driver: FValue = Escape(text, "&pos;", "&quot;"); break;
  }
}

// The text is stored verbatim, so it must already be in escaped form; Desktop ignores it when it
// contains NUL.
void TXmlNode::SetRawValue(std::string_view text) {
  if (FVariant == TXmlVariant::Desktop && text.find('\0') != std::string_view::npos) return;
  FValue = std::string(text);
}

std::string TXmlNode::GetValue() const {
  switch (FVariant) {
    case TXmlVariant::Desktop: return Unescape(FValue, kDesktopValueEntities);
    case TXmlVariant::Driver: return Unescape(FValue, kDriverValueEntities);
    case TXmlVariant::Runtime: break;
  }
  return Unescape(FValue, kRuntimeValueEntities);
}

// Digits need no escaping, so the text is stored directly.
void TXmlNode::SetAsInteger(std::int32_t value) { FValue = std::to_string(value); }

void TXmlNode::SetAsBoolean(bool value) { FValue = value ? "1" : "0"; }

// The general form of the message formatter, so settings and messages
// write numbers alike.
void TXmlNode::SetAsFloat(double value) { FValue = PascalFormat("%g", value); }

void TXmlNode::SetAsDateTime(double value) {
  constexpr std::int64_t kMsPerDay = 86'400'000;
  // Non-finite or out-of-range values throw, with the value in the message printed by %g.
  if (!std::isfinite(value) || value < -693594.0 || value > 2958466.0) {
    throw InvalidArgument(PascalFormat("XML date-time out of range: %g", value));
  }
  // Days count from the epoch; the fraction is the time of day, also for
  // dates before the epoch.
  std::int64_t days = static_cast<std::int64_t>(std::trunc(value));
  // The fraction becomes whole seconds, rounded, with its sign dropped: -1.25 gives day -1 at
  // 21600 s, which is 06:00:00.
  std::int64_t seconds =
      std::llround(std::fabs(value - static_cast<double>(days)) * (kMsPerDay / 1000));
  // Rounding can reach a full day: a fraction of 0.999999999 rounds to 86400 s, which becomes
  // second 0 of the next day.
  if (seconds >= kMsPerDay / 1000) {
    seconds -= kMsPerDay / 1000;
    ++days;
  }
  std::int64_t y = 0;
  int m = 0, d = 0;
  DaysToDate(days, y, m, d);
  std::array<char, 40> buf{};
  const int length = std::snprintf(
      buf.data(), buf.size(), "%04lld-%02d-%02d %02lld:%02lld:%02lld", static_cast<long long>(y), m,
      d, static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
      static_cast<long long>(seconds % 60));
  // A negative snprintf result leaves the value empty instead of throwing.
  FValue.assign(buf.data(), static_cast<std::size_t>(std::max(length, 0)));
}

std::string TXmlNode::ReadString(std::string_view name, std::string_view defaultValue) const {
  const TXmlNode* child = FChildren.NodeByName(name);
  // A missing child gives the default; a child with an empty value gives the empty text.
  return child != nullptr ? child->GetValue() : std::string(defaultValue);
}

std::int32_t TXmlNode::ReadInteger(std::string_view name, std::int32_t defaultValue) const {
  const TXmlNode* child = FChildren.NodeByName(name);
  if (child == nullptr) return defaultValue;
  // Text that is not an integer gives the default, as does a missing child.
  return Xml::TextToInteger(child->GetValue()).value_or(defaultValue);
}

bool TXmlNode::ReadBool(std::string_view name, bool defaultValue) const {
  const TXmlNode* child = FChildren.NodeByName(name);
  if (child == nullptr) return defaultValue;
  const std::string text = child->GetValue();
  // The text is tried as an integer, then as a float, then as "true" or "false" in any case: "2"
  // and "0.5" read true, "0.0" reads false, and anything else gives the default.
  if (const auto number = Xml::TextToInteger(text)) return *number != 0;
  if (const auto number = ParsePlainFloat(text)) return *number != 0.0;
  if (SameTextIgnoreAsciiCase(text, "true")) return true;
  if (SameTextIgnoreAsciiCase(text, "false")) return false;
  return defaultValue;
}

double TXmlNode::ReadFloat(std::string_view name, double defaultValue) const {
  const TXmlNode* child = FChildren.NodeByName(name);
  // Reads through TextToFloat, which accepts both "." and "," as the decimal point.
  return child != nullptr ? Xml::TextToFloat(child->GetValue(), defaultValue) : defaultValue;
}

double TXmlNode::ReadDateTime(std::string_view name, double defaultValue) const {
  const TXmlNode* child = FChildren.NodeByName(name);
  if (child == nullptr) return defaultValue;
  return Xml::TextToDateTime(child->GetValue()).value_or(defaultValue);
}

TXmlNodeAttribute& TXmlNode::FirstAttribute() {
  // This slot is appended only when the list is empty; the older variants always keep their slot,
  // so there the existing one is returned.
  if (FAttributes.Count() == 0) return FAttributes.AppendStored({}, {});
  return FAttributes.Get(0);
}

int TXmlNode::Level() const noexcept {
  int level = 0;
  // Counts parent links, so a node at the root has level 0.
  for (const TXmlNode* up = FParent; up != nullptr; up = up->FParent) ++level;
  return level;
}

std::string TXmlNode::GetOpenTag() const {
  std::string tag = "<" + FName;
  for (int i = 0; i < FAttributes.Count(); ++i) {
    const TXmlNodeAttribute& attribute = FAttributes.Get(i);
    // The older variants leave out their attribute while it has no name; the
    // runtime writes every one (its reader takes ' ="v"' back).
    if (IsOlder(FVariant) && attribute.FName.empty()) continue;
    tag += ' ';
    tag += attribute.FName;
    tag += "=\"";
    // The stored value is already escaped and is written as is.
    tag += attribute.FValue;
    tag += '"';
    // The older variants write at most one attribute.
    if (IsOlder(FVariant)) break;
  }
  tag += '>';
  return tag;
}

std::string TXmlNode::GetCloseTag() const { return "</" + FName + ">"; }

// ---------------------------------------------------------------------------
// TXml

TXml::TXml(TXmlVariant variant)
    : FVariant(variant), FNodes(std::make_unique<TXmlNodeList>(nullptr, variant)) {}

// The moved-from object receives a fresh empty list, so it stays usable; the same holds for move
// assignment below.
TXml::TXml(TXml&& other)
    : FVariant(other.FVariant),
      FAutoIndent(other.FAutoIndent),
      FEncoding(std::move(other.FEncoding)),
      FIncludeHeader(other.FIncludeHeader),
      FNodes(std::exchange(other.FNodes, std::make_unique<TXmlNodeList>(nullptr, other.FVariant))) {}

TXml& TXml::operator=(TXml&& other) {
  if (&other != this) {
    FVariant = other.FVariant;
    FAutoIndent = other.FAutoIndent;
    FEncoding = std::move(other.FEncoding);
    FIncludeHeader = other.FIncludeHeader;
    FNodes = std::exchange(other.FNodes, std::make_unique<TXmlNodeList>(nullptr, other.FVariant));
  }
  return *this;
}
TXml::~TXml() = default;

std::string TXml::About() const { return "TXml v0.13"; }

std::string TXml::GetText() const { return TXmlParser::Write(*this); }

void TXml::SetText(std::string_view text) { TXmlParser::Parse(*this, text); }

void TXml::LoadFromFile(const std::string& fileName, std::size_t maxSize) {
  std::error_code ec;
  // A missing file, or one whose existence cannot be checked, returns quietly and leaves the
  // current content.
  if (!std::filesystem::exists(fileName, ec)) return;
  // The caller's limit can only lower kXmlMaxTextSize, never raise it.
  maxSize = std::min(maxSize, kXmlMaxTextSize);
  const auto tooLarge = [&](std::uintmax_t size) {
    return FormatError(std::string(kTextTooLarge) + " File: " + fileName + " (" +
                       std::to_string(size) + " bytes, at most " + std::to_string(maxSize) + ")");
  };
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw IoError(fileName, "Cannot open XML file");
  // Refused before a byte is read; the loop below still stops a file that
  // grows while it is read.
  if (const std::uintmax_t size = std::filesystem::file_size(fileName, ec); !ec && size > maxSize) {
    throw tooLarge(size);
  }
  std::string text;
  std::array<char, 64 * 1024> chunk{};
  // The last short read sets eof and fail, but its partial gcount is appended before the loop
  // ends.
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    // The test is written as a subtraction; text.size() never exceeds maxSize, so it cannot wrap.
    if (got > maxSize - text.size()) throw tooLarge(text.size() + got);
    text.append(chunk.data(), got);
  }
  // bad() tells a real read error apart from the normal end of file.
  if (in.bad()) throw IoError(fileName, "Cannot read XML file");
  // Parsing starts only once the whole text has been read.
  SetText(text);
}

void TXml::SaveToFile(const std::string& fileName) const {
  const std::string text = GetText();
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  if (!out) throw IoError(fileName, "Cannot create XML file");
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing before the check also catches failures of the final flush.
  out.close();
  if (!out) throw IoError(fileName, "Cannot write XML file");
}

// ---------------------------------------------------------------------------
// Module routines

namespace Xml {

std::size_t PosEx(std::string_view sub, std::string_view text, std::size_t start) {
  // Positions are 1-based and 0 means not found: PosEx("b", "abcb", 3) searches from index 2 and
  // returns 4; an empty `sub`, or a start of 0 or past the end, gives 0.
  if (sub.empty() || start < 1 || start > text.size()) return 0;
  const auto at = text.find(sub, start - 1);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement) {
  // An empty search text returns an unchanged copy, which avoids an endless loop.
  if (find.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  // Matches are replaced from left to right without overlap, so replacing "aa" with "x" in "aaa"
  // gives "xa".
  for (auto at = text.find(find); at != std::string_view::npos; at = text.find(find, from)) {
    out.append(text.substr(from, at - from));
    out.append(replacement);
    from = at + find.size();
  }
  out.append(text.substr(from));
  return out;
}

void RaiseError(const std::string& message) { throw FormatError(message); }

bool SkipSpaces(std::string_view text) noexcept {
  // True when the text holds any character that is not XML space; empty or all-space text gives
  // false.
  return std::any_of(text.begin(), text.end(), [](char c) { return !IsXmlSpace(c); });
}

std::optional<std::int32_t> TextToInteger(std::string_view text) noexcept {
  return TextToInt32(text);
}

double TextToFloatEx(std::string_view text, char decimalSeparator, double defaultValue) {
  // Every "." and "," becomes the format's separator, which is then read as
  // the decimal point: so both work whichever separator the format has.
  std::string normalized(text);
  for (char& c : normalized) {
    // With ',' as the separator, "1,5" becomes "1.5" and reads 1.5, but "1.234,5" becomes
    // "1.234.5" and gives the default.
    if (c == '.' || c == ',' || c == decimalSeparator) c = '.';
  }
  return ParsePlainFloat(normalized).value_or(defaultValue);
}

double TextToFloat(std::string_view text, double defaultValue) {
  return TextToFloatEx(text, '.', defaultValue);
}

std::optional<double> TextToDateTime(std::string_view text) noexcept {
  text = TrimBlanks(text);
  TDateCursor cur(text);
  std::int64_t days = 0;
  std::int64_t ms = 0;
  // Accepts a date alone, a date followed by ' ' or 'T', more blanks and a time, or a time alone.
  if (ParseDate(cur, days)) {
    if (!cur.AtEnd()) {
      if (!cur.Eat(' ') && !cur.Eat('T')) return std::nullopt;
      while (cur.Eat(' ')) {
      }
      if (!ParseTime(cur, ms)) return std::nullopt;
    }
  } else {
    // ParseDate may have consumed digits, since "12:30" reads "12" before failing on ':', so the
    // cursor rewinds before the time is read.
    cur.SetPos(0);
    if (!ParseTime(cur, ms)) return std::nullopt;
  }
  if (!cur.AtEnd()) return std::nullopt;
  const double time = static_cast<double>(ms) / 86'400'000.0;
  const auto whole = static_cast<double>(days);
  // Negative days subtract the time, which mirrors SetAsDateTime; a time alone, such as "12:00",
  // gives 0.5.
  return days < 0 ? whole - time : whole + time;
}

// The base routines hold the one scramble rule, so every reader and writer of
// the scrambled user fields agrees.
std::string ScrambleString(std::string_view text) { return shared::ScrambleString(text); }

std::string UnscrambleString(std::string_view text) { return shared::UnscrambleString(text); }

}  // namespace Xml

}  // namespace surpio::shared
