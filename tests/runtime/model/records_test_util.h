#pragma once
// Helpers of the record tests: XML text of what a record saves, documents
// from text, and a recorder of change notifications.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/model/base_object.h"
#include "shared/xml/xml.h"

namespace surpio::runtime::testing {

// The text (without header line) of a document whose root element "root"
// was filled by save.
inline std::string SavedText(const std::function<void(shared::TXmlNode&)>& save) {
  shared::TXml document;
  document.SetIncludeHeader(false);
  save(document.Nodes().Add("root"));
  return document.GetText();
}

// A document parsed from text; Root() is its first element.
class TDoc {
 public:
  explicit TDoc(std::string_view text) { FDocument.SetText(text); }
  [[nodiscard]] shared::TXmlNode& Root() { return FDocument.Nodes().GetNode(0); }

 private:
  shared::TXml FDocument;
};

// Change codes in the order they arrived.
struct TCodeRecorder {
  std::vector<int> Codes;
  std::vector<const TUpdatable*> Objects;
  auto Listener() {
    return [this](std::uint8_t code, TUpdatable* object) {
      Codes.push_back(code);
      Objects.push_back(object);
    };
  }
  void Clear() {
    Codes.clear();
    Objects.clear();
  }
};

}  // namespace surpio::runtime::testing
