#pragma once
// TXmlLoc: a language document (the desktop's older XML variant) with a
// current section, through which every window reads its texts.
//
//   TXmlLoc doc;
//   doc.LoadFromFile(path);                          // FormatError on bad XML
//   doc.Section = doc.Nodes().NodeByName("surpiodesk_common_language_set");
//   doc.GetText("LBTitle", caption);                 // missing: caption stays
//
// The older variant lower-cases element names when it reads a file, so every
// lookup lower-cases the name it is given: keys named after controls
// ("LBTitle") and keys written in any case in the file both match.

#include <cstddef>
#include <string>
#include <string_view>

#include "shared/xml/xml.h"

namespace surpio::desk {

// The program's own XML files (settings, language) are a few kilobytes; a
// larger one is refused unread like a malformed one.
inline constexpr std::size_t kDesktopXmlMaxSize = 1024 * 1024;

class TXmlLoc : public shared::TXml {
 public:
  TXmlLoc() : shared::TXml(shared::TXmlVariant::Desktop) {}

  // The current section: a node of this document or null (after creation).
  // Never owned: it points into the document.
  shared::TXmlNode* Section = nullptr;

  // The first child element of Section named name; null without Section or
  // without such a child.
  [[nodiscard]] shared::TXmlNode* Find(std::string_view name) const;
  // The element's text (unescaped) into text, and true; false with text left
  // as it was when there is no such element. An element with empty text
  // gives true and an empty text.
  bool GetText(std::string_view name, std::string& text) const;
};

// Makes a node the document's current section while the guard lives; the
// section before it comes back when the guard ends, also on an exception.
// The document must outlive the guard.
class TXmlLocSection {
 public:
  TXmlLocSection(TXmlLoc& document, shared::TXmlNode* section) noexcept
      : FDocument(document), FPrevious(document.Section) {
    document.Section = section;
  }
  TXmlLocSection(const TXmlLocSection&) = delete;
  TXmlLocSection& operator=(const TXmlLocSection&) = delete;
  ~TXmlLocSection() { FDocument.Section = FPrevious; }

 private:
  TXmlLoc& FDocument;
  shared::TXmlNode* const FPrevious;
};

}  // namespace surpio::desk
