// Writes the English language file from the program's built-in texts, in
// the order the program reads them: make_english_language <file>.
#include <exception>
#include <iostream>

#include "desktop/shell/language/language_keys.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/shell/language/platform_texts.h"
#include "shared/xml/xml.h"

int main(int argc, char** argv) {
  using namespace surpio;
  using namespace surpio::desk;
  // Exactly one argument, the output file; anything else prints the usage and exits with 2.
  if (argc != 2) {
    std::cerr << "usage: make_english_language <file>\n";
    return 2;
  }
  try {
    shared::TXml document(shared::TXmlVariant::Desktop);
    document.SetEncoding("UTF-8");
    shared::TXmlNodeList& keys = document.Nodes().Add(kLanguageRoot).Children();
    // Sections are written in the program's reading order: platform texts, messages, main-window
    // captions, then statistics captions.
    for (int i = 0; i < static_cast<int>(TPlatformText::Count); ++i) {
      const auto id = static_cast<TPlatformText>(i);
      keys.Add(PlatformTextKey(id)).SetValue(BuiltInPlatformText(id));
    }
    for (int i = 0; i < static_cast<int>(TMsg::Count); ++i) {
      const auto id = static_cast<TMsg>(i);
      // Slots without a key are not in any language file, so they are skipped.
      if (!MessageKey(id).empty()) keys.Add(MessageKey(id)).SetValue(BuiltInMessage(id));
    }
    for (const TCaptionKey& key : CaptionKeys()) keys.Add(key.Key).SetValue(key.English);
    for (const TCaptionKey& key : StatCaptionKeys()) keys.Add(key.Key).SetValue(key.English);
    document.SaveToFile(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "make_english_language: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
