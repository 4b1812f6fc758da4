#pragma once
// The inside of the XML classes: the tag and document parser, the writer and
// the tree walks (copy, destroy). Every walk keeps its own stack, so no depth
// can exhaust the call stack. Only the XML classes use it.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shared/xml/xml.h"

namespace surpio::shared {

namespace detail {
// The message for a text above kXmlMaxTextSize, also when it is a file's.
inline constexpr const char* kTextTooLarge = "XML parsing error: Text too large.";
}  // namespace detail

class TXmlParser {
 public:
  using TNodes = std::vector<std::unique_ptr<TXmlNode>>;

  // Frees a forest: children move onto the work stack before their parent
  // dies, so no destructor ever frees a child itself. Last node first.
  static void DestroyNodes(TNodes& nodes) noexcept;
  // A deep copy of source whose root hangs below parent. The source is only
  // read, so it may contain the node the copy is meant for.
  static std::unique_ptr<TXmlNode> CopyTree(const TXmlNode& source, TXmlNode* parent,
                                            TXmlVariant variant);
  static TNodes CopyForest(const TXmlNodeList& source, TXmlNode* parent, TXmlVariant variant);
  // Tag text to name and attributes; at most maxAttributes attributes.
  static void SetName(TXmlNode& node, std::string_view tagText, std::size_t maxAttributes);
  // Parses text into doc's root list (see TXml::SetText).
  static void Parse(TXml& doc, std::string_view text);
  // Writes doc as text (see TXml::GetText).
  static std::string Write(const TXml& doc);

 private:
  static void CopyOwn(const TXmlNode& from, TXmlNode& to);
  // The main module's attribute loop: name="value" pairs. Single-quoted and
  // unquoted values are taken too; a trailing word without "=" is dropped.
  static void SetAttributes(TXmlNode& node, std::string_view text, std::size_t maxAttributes);
  // The older variants keep one attribute: the name up to "=", the value from
  // the first double quote to the end with every double quote removed.
  static void SetOlderAttribute(TXmlNode& node, std::string_view text);
  static void TakeTextRun(TXmlVariant variant, TXmlNode* current, std::string_view run,
                          std::size_t start);
};

}  // namespace surpio::shared
