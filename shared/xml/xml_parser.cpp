/*
 * Turns XML text into TXmlNode trees and back, and copies and frees those trees, all with explicit
 * stacks so that no walk recurses however deep the input nests. Parse scans the text once and
 * keeps a cursor on the open element: each tag creates a node in that element's children (or in
 * the document's roots), SetName splits the tag text into name and attributes, and TakeTextRun
 * stores the text between tags by the variant's rules. Write walks each root depth first, with one
 * frame per open element. In one parse, elements and runtime attributes draw on the same
 * kXmlMaxNodes budget.
 */
#include "shared/xml/xml_parser.h"

#include <algorithm>
#include <utility>

#include "shared/base/ascii_case.h"
#include "shared/base/error.h"
#include "shared/base/trim.h"
#include "shared/xml/xml_text.h"

namespace surpio::shared {

namespace {

using detail::IsBelow33;
using detail::IsOlder;
using detail::IsXmlSpace;
using detail::kTextTooLarge;
using detail::RemoveChar;
using detail::StoreAttributeName;
using detail::StoreAttributeValueFromTag;
using detail::TrimFor;

// kTooManyNodes also replaces the unpositioned error that SetAttributes throws, so the message
// carries the tag's position.
constexpr const char* kNoOpenTag = "XML parsing error: Open tag not found.";
constexpr const char* kValueOutsideTag = "XML parsing error: Value outside tag.";
constexpr const char* kTooManyNodes = "XML parsing error: Too many elements.";

bool IsNulTabBlank(char c) noexcept { return c == '\0' || c == '\t' || c == ' '; }

}  // namespace

// Each popped node has its children moved onto the stack before it is freed, so it dies with an
// empty child list and no destructor recurses; the caller's list ends up empty.
void TXmlParser::DestroyNodes(TNodes& nodes) noexcept {
  TNodes work = std::move(nodes);
  // A moved-from vector is only valid but unspecified, so clear() makes it certainly empty.
  nodes.clear();
  while (!work.empty()) {
    std::unique_ptr<TXmlNode> node = std::move(work.back());
    work.pop_back();
    for (auto& child : node->FChildren.FNodes) work.push_back(std::move(child));
    node->FChildren.FNodes.clear();
  }
}

// Depth first: each popped pair gets copies of its source's children appended in order, with the
// copy as their Parent. Every copy takes the given variant, so a tree can change dialect; stored
// texts are copied as they are.
std::unique_ptr<TXmlNode> TXmlParser::CopyTree(const TXmlNode& source, TXmlNode* parent,
                                               TXmlVariant variant) {
  auto root = std::make_unique<TXmlNode>(parent, variant);
  CopyOwn(source, *root);
  std::vector<std::pair<const TXmlNode*, TXmlNode*>> work{{&source, root.get()}};
  while (!work.empty()) {
    const auto [from, to] = work.back();
    work.pop_back();
    for (const auto& child : from->FChildren.FNodes) {
      auto copy = std::make_unique<TXmlNode>(to, variant);
      CopyOwn(*child, *copy);
      TXmlNode* raw = copy.get();
      to->FChildren.FNodes.push_back(std::move(copy));
      work.emplace_back(child.get(), raw);
    }
  }
  return root;
}

// All copies are built in a separate vector before anything is appended, so reading the source
// never meets the additions.
TXmlParser::TNodes TXmlParser::CopyForest(const TXmlNodeList& source, TXmlNode* parent,
                                          TXmlVariant variant) {
  TNodes copies;
  copies.reserve(source.FNodes.size());
  for (const auto& node : source.FNodes) copies.push_back(CopyTree(*node, parent, variant));
  return copies;
}

// "<a k="1">" gives name "a" and attributes `k="1"`. "k=1", with no blank, gives an empty name and
// all of it as attributes. "my tag", with no "=", is named "my tag". Only one "<" and one ">" are
// stripped, and earlier attributes are cleared first.
void TXmlParser::SetName(TXmlNode& node, std::string_view tagText, std::size_t maxAttributes) {
  node.FAttributes.Clear();
  std::string_view text = tagText;
  if (!text.empty() && text.front() == '<') text.remove_prefix(1);
  if (!text.empty() && text.back() == '>') text.remove_suffix(1);
  text = TrimFor(node.FVariant, text);
  if (text.find('=') == std::string_view::npos) {
    node.FName = std::string(text);
    return;
  }
  const auto blank = text.find(' ');
  std::string_view attributes;
  if (blank == std::string_view::npos) {
    node.FName.clear();
    attributes = text;
  } else {
    node.FName = std::string(text.substr(0, blank));
    attributes = text.substr(blank + 1);
  }
  if (IsOlder(node.FVariant)) {
    SetOlderAttribute(node, attributes);
  } else {
    SetAttributes(node, attributes, maxAttributes);
  }
}

void TXmlParser::Parse(TXml& doc, std::string_view text) {
  if (text.size() > kXmlMaxTextSize) throw FormatError(0, kTextTooLarge);
  const TXmlVariant variant = doc.Variant();
  const std::size_t n = text.size();
  // Text before the first "<" is never checked, and text without any "<" adds nothing.
  std::size_t pos = text.find('<');
  if (pos == std::string_view::npos) return;
  TXmlNode* current = nullptr;
  std::size_t created = 0;
  // The last character never starts a tag or a text run.
  while (pos + 1 < n) {
    if (text[pos] == '<') {
      const std::size_t start = pos;
      // An unterminated comment swallows the rest of the text.
      if (text.compare(pos, 4, "<!--") == 0) {  // comments are skipped
        const auto close = text.find("-->", pos + 4);
        pos = close == std::string_view::npos ? n : close + 3;
        continue;
      }
      if (text[pos + 1] == '?') {  // declaration or processing instruction
        // It ends at "?>" when that comes before the next tag opens, else at
        // its first ">" like any tag, so a missing "?" never swallows the
        // elements up to some later "?>". Each search stops where the scan
        // goes on, which keeps a run of broken ones linear.
        const auto nextTag = text.find('<', pos + 2);
        const std::string_view head =
            text.substr(0, nextTag == std::string_view::npos ? n : nextTag);
        const auto piEnd = head.find("?>", pos + 2);
        if (piEnd != std::string_view::npos) {
          pos = piEnd + 2;
        } else {
          const auto close = text.find('>', pos + 2);
          pos = close == std::string_view::npos ? n : close + 1;
        }
        continue;
      }
      // A tag runs to its first ">", or to the end of the text, so a trailing "<a" still creates
      // an element named "a".
      const auto gt = text.find('>', pos + 1);
      const std::size_t end = gt == std::string_view::npos ? n : gt + 1;
      std::string tag(text.substr(pos, end - pos));
      pos = end;
      // The whole tag is lower-cased, attribute values included, before it is split.
      if (IsOlder(variant)) {
        for (char& c : tag) c = LowerAscii(c);
      }
      // A closing tag only steps back to the parent: "</x>" closes whatever element is open. One
      // too many at top level is an error.
      if (tag.size() > 1 && tag[1] == '/') {
        if (current == nullptr) throw FormatError(start, kNoOpenTag);
        current = current->FParent;
        continue;
      }
      // In the runtime variant only, "<a/>" becomes "<a>" and the node is added but not opened. A
      // tag cut off at the end never counts as self-closing.
      bool selfClosing = false;
      if (!IsOlder(variant) && gt != std::string_view::npos && tag.size() >= 3 &&
          tag[tag.size() - 2] == '/') {
        selfClosing = true;
        tag.erase(tag.size() - 2, 1);
      }
      // A self-closing root is not added, and nothing after it is read.
      if (selfClosing && current == nullptr) return;  // the rest is ignored
      // The check comes before each element. What remains, minus one for this element, caps its
      // attributes: with created at kXmlMaxNodes - 3, it may carry 2.
      if (created >= kXmlMaxNodes) throw FormatError(start, kTooManyNodes);
      TXmlNodeList& list = current != nullptr ? current->FChildren : doc.Nodes();
      // The Parent is the list's owner: the open element, or null for a root.
      auto node = std::make_unique<TXmlNode>(list.FOwner, variant);
      try {
        SetName(*node, tag, kXmlMaxNodes - created - 1);
      } catch (const FormatError&) {
        throw FormatError(start, kTooManyNodes);
      }
      created += 1 + (IsOlder(variant) ? 0 : static_cast<std::size_t>(node->FAttributes.Count()));
      TXmlNode* raw = node.get();
      list.FNodes.push_back(std::move(node));
      if (!selfClosing) current = raw;
    } else {
      const auto lt = text.find('<', pos);
      const std::size_t end = std::min(lt == std::string_view::npos ? n : lt, n - 1);
      const std::string_view run = text.substr(pos, end - pos);
      const std::size_t start = pos;
      pos = end;
      TakeTextRun(variant, current, run, start);
    }
  }
}

// Each line is checked against the room still left. Because out never exceeds kXmlMaxTextSize, the
// subtraction cannot wrap.
std::string TXmlParser::Write(const TXml& doc) {
  const TXmlNodeList& roots = doc.Nodes();
  if (roots.Count() == 0) return {};
  std::string out;
  const auto append = [&out](std::size_t indent, std::string_view a, std::string_view b,
                             std::string_view c) {
    const std::size_t length = indent + a.size() + b.size() + c.size() + 1;
    if (length > kXmlMaxTextSize - out.size()) {
      throw Error("XML writing error: Text too large.");
    }
    out.append(indent, ' ');
    out.append(a);
    out.append(b);
    out.append(c);
    out += '\n';
  };
  if (doc.IncludeHeader()) {
    const std::string encoding =
        doc.Encoding().empty() ? std::string() : " encoding=\"" + doc.Encoding() + "\"";
    append(0, "<?xml version=\"1.0\"", encoding, "?>");
  }
  // Next counts the children already written, so a revisited frame knows whether to open, descend
  // or close.
  struct TFrame {
    const TXmlNode* Node;
    std::size_t Next;  // next child to write
    std::size_t Depth;
  };
  std::vector<TFrame> work;
  for (const auto& root : roots.FNodes) {
    work.push_back({root.get(), 0, 0});
    while (!work.empty()) {
      TFrame& frame = work.back();
      const TXmlNode& node = *frame.Node;
      const std::size_t indent = doc.AutoIndent() ? 2 * frame.Depth : 0;
      const auto& children = node.FChildren.FNodes;
      // A leaf is one line: open tag, stored (escaped) value, close tag. An element with children
      // gets its own open and close lines, and its value is not written. Root "a" with child "b"
      // holding 1 gives "<a>\n  <b>1</b>\n</a>\n".
      if (children.empty()) {
        append(indent, node.GetOpenTag(), node.FValue, node.GetCloseTag());
        work.pop_back();
        continue;
      }
      if (frame.Next == 0) append(indent, node.GetOpenTag(), {}, {});
      if (frame.Next < children.size()) {
        const TXmlNode* child = children[frame.Next].get();
        const std::size_t depth = frame.Depth + 1;
        // Next is advanced before push_back, which may reallocate and leave frame dangling.
        ++frame.Next;
        work.push_back({child, 0, depth});  // frame is invalid from here on
        continue;
      }
      append(indent, node.GetCloseTag(), {}, {});
      work.pop_back();
    }
  }
  return out;
}

// Only the node's own data is copied; children and Parent are left to the caller.
void TXmlParser::CopyOwn(const TXmlNode& from, TXmlNode& to) {
  to.FAttributes.Assign(from.FAttributes);
  to.FName = from.FName;
  to.FValue = from.FValue;
}

// `a="1" b='x y' c=2` gives a=1, b=x y and c=2. An unterminated quote takes the rest. A trailing
// piece without "=", or with nothing after it, is dropped. The count is checked before each
// append, so reaching maxAttributes throws.
void TXmlParser::SetAttributes(TXmlNode& node, std::string_view text, std::size_t maxAttributes) {
  const auto trim = [](std::string_view t) { return TrimIf(t, IsNulTabBlank); };
  text = trim(text);
  while (!text.empty()) {
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) break;
    const std::string_view name = trim(text.substr(0, eq));
    text = trim(text.substr(eq + 1));
    if (text.empty()) break;
    std::string_view value;
    const char quote = text.front();
    if (quote == '"' || quote == '\'') {
      text.remove_prefix(1);
      const auto close = text.find(quote);
      value = text.substr(0, close);
      text = close == std::string_view::npos ? std::string_view() : text.substr(close + 1);
    } else {
      const auto close = text.find_first_of(" \t\r\n");
      value = text.substr(0, close);
      text = close == std::string_view::npos ? std::string_view() : text.substr(close);
    }
    if (static_cast<std::size_t>(node.FAttributes.Count()) >= maxAttributes) {
      throw FormatError(kTooManyNodes);
    }
    node.FAttributes.AppendStored(StoreAttributeName(node.FVariant, name),
                                  StoreAttributeValueFromTag(node.FVariant, value));
    text = trim(text);
  }
}

// Only the first "=" splits, and the name is not trimmed here. The value starts at its first
// double quote when there is one, so `k=  "1"` hands `"1"`, quotes and all, to
// StoreAttributeValueFromTag.
void TXmlParser::SetOlderAttribute(TXmlNode& node, std::string_view text) {
  const auto eq = text.find('=');
  if (eq == std::string_view::npos) return;
  const std::string_view name = text.substr(0, eq);
  std::string_view value = text.substr(eq + 1);
  const auto quote = value.find('"');
  if (quote != std::string_view::npos) value = value.substr(quote);
  node.FAttributes.AppendStored(StoreAttributeName(node.FVariant, name),
                                StoreAttributeValueFromTag(node.FVariant, value));
}

void TXmlParser::TakeTextRun(TXmlVariant variant, TXmlNode* current, std::string_view run,
                             std::size_t start) {
  switch (variant) {
    case TXmlVariant::Runtime:
      if (current != nullptr) {
        // Each run replaces the open element's value, whitespace runs included, so "<a>x<b/>y</a>"
        // leaves a with "y".
        current->FValue = std::string(run);  // kept whole, still escaped
      } else if (Xml::SkipSpaces(run)) {
        throw FormatError(start, kValueOutsideTag);
      }
      return;
    case TXmlVariant::Desktop: {
      // CR and LF are removed anywhere in the run, then characters below 33 are trimmed. Runs that
      // end up empty are ignored even at top level. A run holding NUL leaves the stored value as
      // it was.
      std::string text = RemoveChar(RemoveChar(run, '\r'), '\n');
      const std::string_view trimmed = TrimIf(std::string_view(text), IsBelow33);
      if (trimmed.empty()) return;
      if (current == nullptr) throw FormatError(start, kValueOutsideTag);
      if (trimmed.find('\0') == std::string_view::npos) current->FValue = std::string(trimmed);
      return;
    }
    case TXmlVariant::Driver: {
      // Runs that trim to nothing are ignored even outside elements; any other run replaces the
      // open element's value.
      const std::string_view trimmed = TrimIf(run, IsXmlSpace);
      if (trimmed.empty()) return;
      if (current == nullptr) throw FormatError(start, kValueOutsideTag);
      current->FValue = std::string(trimmed);
      return;
    }
  }
}

}  // namespace surpio::shared
