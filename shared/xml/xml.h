#pragma once
// The system's own small XML document model for its settings and files:
// a document holds root elements; an element has a name, a text value,
// attributes and child elements. It is lenient on purpose (no namespaces,
// CDATA, character references or DOCTYPE; closing tags are not matched
// against their elements) and serves three dialects that must stay
// byte-compatible with files already in the field:
//   - TXmlVariant::Runtime: the runtime and the protocol, loader and codec
//     plug-ins;
//   - TXmlVariant::Desktop: the desktop program's older classes (one
//     attribute per element, tags lower-cased when read, texts trimmed);
//   - TXmlVariant::Driver: the serial driver plug-in's copy of the older
//     classes (also escapes apostrophes and double quotes in values).
// A node takes its variant from the document or list that creates it.
//
// Input is untrusted: parsing is iterative (no recursion), bounded by
// kXmlMaxTextSize and kXmlMaxNodes, and fails with FormatError. Destroying,
// copying and writing trees is iterative as well, at any depth.
//
// Example:
//   TXml doc;                                     // runtime variant
//   TXmlNode& root = doc.Nodes().Add("serial_driver_configuration");
//   root.Children().Add("port").SetValue("/dev/ttyUSB0");
//   root.Children().Add("baud_rate").SetAsInteger(9);
//   const std::string text = doc.GetText();
//
//   TXml in(TXmlVariant::Driver);
//   in.SetText(text);                             // throws FormatError
//   if (TXmlNode* top = in.Nodes().NodeByName("serial_driver_configuration"))
//     for (TXmlNode& child : top->Children()) Use(child.Name(), child.GetValue());

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace surpio::shared {

// Which of the three dialects a document, list or node follows.
enum class TXmlVariant : std::uint8_t {
  Runtime,  // the main module
  Desktop,  // the desktop program's older variant
  Driver,   // the serial driver plug-in's older variant
};

// Largest text that SetText accepts and GetText produces (bytes).
inline constexpr std::size_t kXmlMaxTextSize = 64u * 1024u * 1024u;
// Most elements plus attributes that one SetText call may create.
inline constexpr std::size_t kXmlMaxNodes = 1'000'000;

class TXmlNode;
class TXmlNodeList;
class TXmlParser;  // internal: the tree walks, parser and writer

// One attribute of an element. Name and value are kept in their stored
// (escaped) form; GetValue() hands out the value unescaped.
class TXmlNodeAttribute {
 public:
  explicit TXmlNodeAttribute(TXmlVariant variant = TXmlVariant::Runtime) noexcept
      : FVariant(variant) {}

  // Trims NUL, TAB, LF, CR and blanks (the desktop variant: every character
  // below 33) at both ends; the runtime variant then escapes ' and ".
  void SetName(std::string_view text);
  // Trims as SetName and escapes "&", "<" and ">"; the runtime variant also
  // escapes ' and " ("&apos;", "&quot;"), the older variants drop every ".
  void SetValue(std::string_view text);

  [[nodiscard]] const std::string& Name() const noexcept { return FName; }
  // The value as stored (escaped).
  [[nodiscard]] const std::string& RawValue() const noexcept { return FValue; }
  // The value unescaped in one pass ("&amp;", "&lt;", "&gt;", "&quot;",
  // "&apos;", "&pos;"; anything else stays).
  [[nodiscard]] std::string GetValue() const;
  [[nodiscard]] TXmlVariant Variant() const noexcept { return FVariant; }

 private:
  friend class TXmlNodeAttributes;
  friend class TXmlNode;
  TXmlVariant FVariant;
  std::string FName;
  std::string FValue;
};

// The attributes of one element, in document order; owns them.
// In the older variants an element holds exactly one attribute, created
// empty with it: Add() then replaces it and Clear() empties it again.
class TXmlNodeAttributes {
 public:
  explicit TXmlNodeAttributes(TXmlVariant variant = TXmlVariant::Runtime);
  TXmlNodeAttributes(const TXmlNodeAttributes&) = delete;
  TXmlNodeAttributes& operator=(const TXmlNodeAttributes&) = delete;
  ~TXmlNodeAttributes();

  // Creates an attribute through SetName and SetValue and appends it.
  // The reference stays valid until the attribute is deleted or cleared.
  TXmlNodeAttribute& Add(std::string_view name, std::string_view value);
  // Replaces the list by copies of other's attributes (stored texts as they are).
  void Assign(const TXmlNodeAttributes& other);
  void Clear();
  // Removes the attribute at index; throws InvalidArgument outside 0..Count()-1.
  void Delete(int index);

  [[nodiscard]] int Count() const noexcept { return static_cast<int>(FItems.size()); }
  // Throws InvalidArgument outside 0..Count()-1.
  [[nodiscard]] TXmlNodeAttribute& Get(int index);
  [[nodiscard]] const TXmlNodeAttribute& Get(int index) const;
  [[nodiscard]] TXmlVariant Variant() const noexcept { return FVariant; }

 private:
  friend class TXmlNode;
  friend class TXmlParser;
  TXmlNodeAttribute& AppendStored(std::string name, std::string value);
  TXmlVariant FVariant;
  std::vector<std::unique_ptr<TXmlNodeAttribute>> FItems;
};

// An ordered, owning list of elements: a document's root elements or an
// element's children. Freeing the list frees its nodes, last first.
class TXmlNodeList {
 public:
  // owner: the element whose children this is (not owned); null for roots.
  explicit TXmlNodeList(TXmlNode* owner, TXmlVariant variant = TXmlVariant::Runtime);
  TXmlNodeList(const TXmlNodeList&) = delete;
  TXmlNodeList& operator=(const TXmlNodeList&) = delete;
  ~TXmlNodeList();

  // Creates a node from a tag text (TXmlNode::SetName: "name", "<name>" or
  // "<name key="1">"), whose Parent is Owner(), appends and returns it.
  TXmlNode& Add(std::string_view tagText);
  // Appends an existing node (must not be null, must be of this list's
  // variant, else InvalidArgument) and makes Owner() its Parent.
  TXmlNode& AddNode(std::unique_ptr<TXmlNode> node);
  // Appends a deep copy of every node of other (safe when other is this list
  // or a list inside one of its nodes).
  void AddCopies(const TXmlNodeList& other);
  // Frees every node.
  void Clear();

  [[nodiscard]] int Count() const noexcept { return static_cast<int>(FNodes.size()); }
  // Throws InvalidArgument outside 0..Count()-1.
  [[nodiscard]] TXmlNode& GetNode(int index);
  [[nodiscard]] const TXmlNode& GetNode(int index) const;
  // The first node with that name: compared ignoring A..Z letter case in the
  // runtime variant, exactly in the older ones. Null when there is none.
  [[nodiscard]] TXmlNode* NodeByName(std::string_view name);
  [[nodiscard]] const TXmlNode* NodeByName(std::string_view name) const;
  [[nodiscard]] TXmlNode* Owner() const noexcept { return FOwner; }
  [[nodiscard]] TXmlVariant Variant() const noexcept { return FVariant; }

  // Range-for over the nodes as TXmlNode& (const TXmlNode& on a const list).
  template <class TNode>
  class TIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::remove_const_t<TNode>;
    using difference_type = std::ptrdiff_t;
    using pointer = TNode*;
    using reference = TNode&;
    TIterator() = default;
    explicit TIterator(const std::unique_ptr<TXmlNode>* at) : FAt(at) {}
    reference operator*() const { return **FAt; }
    pointer operator->() const { return FAt->get(); }
    TIterator& operator++() {
      ++FAt;
      return *this;
    }
    TIterator operator++(int) {
      TIterator old = *this;
      ++FAt;
      return old;
    }
    bool operator==(const TIterator& other) const = default;

   private:
    const std::unique_ptr<TXmlNode>* FAt = nullptr;
  };
  using Iterator = TIterator<TXmlNode>;
  using ConstIterator = TIterator<const TXmlNode>;
  [[nodiscard]] Iterator begin() noexcept { return Iterator(FNodes.data()); }
  [[nodiscard]] Iterator end() noexcept { return Iterator(FNodes.data() + FNodes.size()); }
  [[nodiscard]] ConstIterator begin() const noexcept { return ConstIterator(FNodes.data()); }
  [[nodiscard]] ConstIterator end() const noexcept {
    return ConstIterator(FNodes.data() + FNodes.size());
  }

 private:
  friend class TXmlNode;
  friend class TXml;
  friend class TXmlParser;
  TXmlNode* FOwner;
  TXmlVariant FVariant;
  std::vector<std::unique_ptr<TXmlNode>> FNodes;
};

// One element. Nodes are not copyable or movable (children point back at
// them); copy a tree with Assign or TXmlNodeList::AddCopies.
class TXmlNode {
 public:
  // An empty node; parent is a plain back reference (not owned, may be null).
  explicit TXmlNode(TXmlNode* parent = nullptr, TXmlVariant variant = TXmlVariant::Runtime);
  TXmlNode(const TXmlNode&) = delete;
  TXmlNode& operator=(const TXmlNode&) = delete;
  ~TXmlNode();

  // Copies source's attributes, name and stored value and appends copies of
  // its children; existing children stay.
  void Assign(const TXmlNode& source);
  // Parses a tag text into Name and Attributes: "<" and ">" are removed, the
  // rest trimmed; without "=" the whole text is the name (blanks included),
  // with "=" the text up to the first blank is the name and the rest holds
  // key="value" pairs (the older variants keep only one pair). Attribute
  // texts in a tag are taken as already escaped.
  void SetName(std::string_view tagText);

  [[nodiscard]] const std::string& Name() const noexcept { return FName; }
  [[nodiscard]] TXmlNode* Parent() const noexcept { return FParent; }
  [[nodiscard]] TXmlNodeList& Children() noexcept { return FChildren; }
  [[nodiscard]] const TXmlNodeList& Children() const noexcept { return FChildren; }
  [[nodiscard]] TXmlNodeAttributes& Attributes() noexcept { return FAttributes; }
  [[nodiscard]] const TXmlNodeAttributes& Attributes() const noexcept { return FAttributes; }
  [[nodiscard]] TXmlVariant Variant() const noexcept { return FVariant; }

  // Stores text escaped ("&", "<", ">"; the driver variant also ' and ").
  // The desktop variant leaves the value unchanged for a text holding NUL.
  void SetValue(std::string_view text);
  // Stores text as it is (desktop variant: unchanged for a text with NUL).
  void SetRawValue(std::string_view text);
  // The stored text unescaped in one pass: "&amp;", "&lt;", "&gt;", plus
  // "&pos;" (apostrophe) in the runtime and driver variants and "&quot;" in
  // the driver variant; everything else stays as it is.
  [[nodiscard]] std::string GetValue() const;
  // The text as stored (escaped).
  [[nodiscard]] const std::string& RawValue() const noexcept { return FValue; }

  void SetAsInteger(std::int32_t value);  // decimal text
  void SetAsBoolean(bool value);          // "1" or "0"
  // General format, up to 15 significant digits (halves away from zero),
  // "." as decimal point, scientific below 0.00001 or from 1E15: "2.5",
  // "0.00002", "1.5E-7", "1E20"; "Nan", "+Inf", "-Inf".
  void SetAsFloat(double value);
  // A date-time (days since 30 Dec 1899, time of day as the fraction) as
  // "yyyy-mm-dd hh:nn:ss", the form that ReadDateTime reads.
  void SetAsDateTime(double value);

  // Typed readers of the child element called name (NodeByName): when it is
  // missing or its GetValue() does not convert, the default comes back.
  [[nodiscard]] std::string ReadString(std::string_view name, std::string_view defaultValue) const;
  // Integer rule of Xml::TextToInteger.
  [[nodiscard]] std::int32_t ReadInteger(std::string_view name, std::int32_t defaultValue) const;
  // A number (non-zero is true) or "true"/"false" in any letter case.
  [[nodiscard]] bool ReadBool(std::string_view name, bool defaultValue) const;
  // Xml::TextToFloat: "." or "," as decimal point.
  [[nodiscard]] double ReadFloat(std::string_view name, double defaultValue) const;
  // Xml::TextToDateTime.
  [[nodiscard]] double ReadDateTime(std::string_view name, double defaultValue) const;

  // The first attribute; an empty one is appended first when there is none.
  TXmlNodeAttribute& FirstAttribute();
  // Number of ancestors: 0 for a root element.
  [[nodiscard]] int Level() const noexcept;
  [[nodiscard]] bool HasNoChildren() const noexcept { return FChildren.Count() == 0; }
  // "<name key="value">" and "</name>". The older variants write only their
  // one attribute, and none while it has no name.
  [[nodiscard]] std::string GetOpenTag() const;
  [[nodiscard]] std::string GetCloseTag() const;

 private:
  friend class TXmlNodeList;
  friend class TXmlParser;
  TXmlVariant FVariant;
  TXmlNodeList FChildren;
  TXmlNodeAttributes FAttributes;
  std::string FName;
  TXmlNode* FParent;
  std::string FValue;
};

// A document: the root elements and the writer's settings.
class TXml {
 public:
  explicit TXml(TXmlVariant variant = TXmlVariant::Runtime);
  TXml(const TXml&) = delete;
  TXml& operator=(const TXml&) = delete;
  // A moved-from document is empty and usable.
  TXml(TXml&& other);
  TXml& operator=(TXml&& other);
  ~TXml();

  // "TXml v0.13".
  [[nodiscard]] std::string About() const;
  [[nodiscard]] TXmlVariant Variant() const noexcept { return FVariant; }
  // Indent written lines by two blanks per level (default on).
  [[nodiscard]] bool AutoIndent() const noexcept { return FAutoIndent; }
  void SetAutoIndent(bool value) noexcept { FAutoIndent = value; }
  // Written into the header line when not empty (default empty).
  [[nodiscard]] const std::string& Encoding() const noexcept { return FEncoding; }
  void SetEncoding(std::string_view value) { FEncoding = value; }
  // Write the "<?xml ...?>" header line (default on).
  [[nodiscard]] bool IncludeHeader() const noexcept { return FIncludeHeader; }
  void SetIncludeHeader(bool value) noexcept { FIncludeHeader = value; }

  // The root elements.
  [[nodiscard]] TXmlNodeList& Nodes() noexcept { return *FNodes; }
  [[nodiscard]] const TXmlNodeList& Nodes() const noexcept { return *FNodes; }

  // The document as text: empty without root elements; else the optional
  // header, then one line per leaf element and an open and a close line per
  // element with children, each line ended by "\n". Throws Error when the
  // text would exceed kXmlMaxTextSize.
  [[nodiscard]] std::string GetText() const;
  // Parses text and appends the elements found to Nodes(). Throws
  // FormatError ("XML parsing error: Open tag not found.", "XML parsing
  // error: Value outside tag.", or a size limit); elements created before
  // the error stay.
  void SetText(std::string_view text);

  // Parses the file's whole content when the file exists; a missing file
  // changes nothing. Throws IoError when it cannot be read, FormatError as
  // SetText, also for a file larger than maxSize (at most kXmlMaxTextSize),
  // which is refused before it is read.
  void LoadFromFile(const std::string& fileName, std::size_t maxSize = kXmlMaxTextSize);
  // Writes GetText() to the file, replacing it; throws IoError on failure.
  void SaveToFile(const std::string& fileName) const;

 private:
  TXmlVariant FVariant;
  bool FAutoIndent = true;
  std::string FEncoding;
  bool FIncludeHeader = true;
  std::unique_ptr<TXmlNodeList> FNodes;
};

// Module routines.
namespace Xml {

// 1-based position of the first sub in text at or after start (1-based);
// 0 when there is none. Case-sensitive.
[[nodiscard]] std::size_t PosEx(std::string_view sub, std::string_view text, std::size_t start);
// Replaces every find from left to right; inserted text is never rescanned.
// An empty find changes nothing.
[[nodiscard]] std::string ReplaceAll(std::string_view text, std::string_view find,
                                     std::string_view replacement);
// Throws FormatError with the message.
[[noreturn]] void RaiseError(const std::string& message);
// True when text holds a character other than NUL, TAB, LF, CR and blank.
[[nodiscard]] bool SkipSpaces(std::string_view text) noexcept;

// Integer rule of TXmlNode::ReadInteger: optional leading blanks and TABs,
// an optional sign, then decimal digits, or hexadecimal digits after "$",
// "0x", "0X", "x" or "X", binary after "%", octal after "&"; nothing may
// follow. Hexadecimal, binary and octal may use all 32 bits (the signed value
// of that bit pattern). Nullopt when the text does not convert. The same rule
// as TextToInt32 of shared/base/integer_text.h.
[[nodiscard]] std::optional<std::int32_t> TextToInteger(std::string_view text) noexcept;
// Every "." and "," becomes decimalSeparator (the separator of the caller's
// number format, "." or ","), which is then read as the decimal point: both
// "." and "," read as the decimal point whatever the format's separator.
// Blanks around the number are allowed; no infinities or NaN.
[[nodiscard]] double TextToFloatEx(std::string_view text, char decimalSeparator,
                                   double defaultValue);
// "." and "," both read as the decimal point; no thousands separators.
[[nodiscard]] double TextToFloat(std::string_view text, double defaultValue);
// "yyyy-mm-dd", "d/m/yyyy", "d.m.yyyy" or "d-m-yyyy", each optionally
// followed by a blank and "h:n[:s[.zzz]]", or such a time alone; nullopt
// for anything else or an invalid date.
[[nodiscard]] std::optional<double> TextToDateTime(std::string_view text) noexcept;

// A reversible, length-preserving, byte-wise transformation and its inverse
// (those of shared/base/scramble_string.h). Obfuscation only, not protection.
// Printable ASCII stays printable ASCII.
[[nodiscard]] std::string ScrambleString(std::string_view text);
[[nodiscard]] std::string UnscrambleString(std::string_view text);

}  // namespace Xml

}  // namespace surpio::shared
