#pragma once
// TLanguageLoader: the main window's one load of its language file, while
// the window is made. The file lies beside the program as the language's
// name + ".xml"; its keys replace the platform texts (kept in the window's
// FLangTexts), the message table's texts and the window's captions, and its
// sections go to the runtime, the protocol plug-in and the serial driver
// dialog. A file that cannot be read or parsed is reported once and nothing
// of it is used; the load never throws. GUI thread only.
//
//   TLanguageLoader loader(targets);
//   const std::string name = TLanguageLoader::ResolveName(stored, Helpers::SystemLanguageId());
//   loader.Load(folder, name);

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "desktop/shell/language/message_table.h"

class QObject;
class QWidget;

namespace surpio::desk {

class TComConfigForm;
class TPageSlots;
class TQVPluginList;
class TQVProjectGroup;
class TXmlLoc;

// Sets the caption of the control named name under root: a label's or a
// button's text, an action's text, a group box's title, a tab page's tab
// text, or with item >= 0 that item of a combo box. Buttons, actions, group
// boxes and tabs show "&" as it is written. False when there is no such
// control (or item).
bool SetCaption(QObject& root, std::string_view name, const QString& text, int item = -1);
// The caption SetCaption sets, as shown; empty when there is no such control.
[[nodiscard]] QString Caption(QObject& root, std::string_view name, int item = -1);

// A page's texts of the message table, read by their keys from the
// document's current section; a missing or empty key keeps the text.
void ReadPageTexts(const TXmlLoc& document, std::span<const TMsg> texts);

class TLanguageLoader {
 public:
  struct TTargets {
    QWidget* Form = nullptr;  // the captions' controls are found under it
    TPageSlots* Pages = nullptr;
    TQVProjectGroup* ProjectGroup = nullptr;  // null: no runtime section
    TQVPluginList* Protocols = nullptr;       // null: no plug-in section
    std::int32_t ProtocolIndex = -1;
    TComConfigForm* ComConfig = nullptr;
    // The window's keeper of the platform texts' translations; a deque, so
    // the texts pointed at stay where they are.
    std::deque<std::string>* LangTexts = nullptr;
    std::function<void()> FillLanguageCombo;
  };

  explicit TLanguageLoader(TTargets targets) : FTargets(std::move(targets)) {}

  // The language to load: stored when it names a row of the language table,
  // else (only when stored is empty) the system's, else "english". A stored
  // text that is no language name ("../x") never becomes part of a path.
  [[nodiscard]] static std::string ResolveName(std::string_view stored, std::int32_t systemId);

  // Loads folder (ending in "/") + name + ".xml" when it exists, then
  // builds the combined texts and fills the language combo. A file that
  // cannot be read or parsed gets one message naming it; the built-in texts
  // stay. False then.
  bool Load(const std::string& folder, const std::string& name);

 private:
  void Apply(TXmlLoc& document, const std::string& path);
  void ReadPlatformTexts(TXmlLoc& document);
  void ReadMessages(TXmlLoc& document);
  void ReadCaptions(TXmlLoc& document);
  void AfterKeys();
  void HandSections(TXmlLoc& document, const std::string& path);
  void Refused(const std::string& path, const std::string& reason);

  TTargets FTargets;
  bool FReported = false;
};

}  // namespace surpio::desk
