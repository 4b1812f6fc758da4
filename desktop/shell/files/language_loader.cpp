/*
 * Applies a language file to the main window. Load accepts only a name from the language table
 * whose file exists, parses it under a size cap, and runs Apply from the file's root element.
 * Apply goes through the platform texts, the message table, the captions, the captions built from
 * messages, and finally the sections handed to other components. A parse or apply exception goes
 * to Refused, which shows at most one warning per Load. Whatever happens, the combined messages
 * are built and the language combo is filled. SetCaption and Caption map each control kind to its
 * caption property, doubling "&" where it marks a shortcut.
 */
#include "desktop/shell/files/language_loader.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include "desktop/binding/languages.h"
#include "desktop/binding/qv_plugin_list.h"
#include "desktop/binding/qv_project_group.h"
#include "desktop/binding/xml_loc.h"
#include "desktop/shell/files/com_config_form.h"
#include "desktop/shell/forms/message_box.h"
#include "desktop/shell/items/page_seam.h"
#include "desktop/shell/language/language_keys.h"
#include "desktop/shell/language/message_table.h"
#include "desktop/shell/language/platform_texts.h"
#include "shared/text/pascal_format.h"
#include "shared/xml/xml.h"

namespace surpio::desk {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Controls that take "&" as the mark of their shortcut letter show a
// written "&" only doubled.
QString Literal(const QString& text) {
  QString doubled = text;
  // Every "&" is doubled, so "R&D" becomes "R&&D" and shows as "R&D" instead of underlining the D.
  doubled.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return doubled;
}

QString Shown(const QString& text) {
  QString single = text;
  // Reverses Literal: "R&&D" becomes "R&D", and a single "&" stays as it is.
  single.replace(QStringLiteral("&&"), QStringLiteral("&"));
  return single;
}

QObject* Named(QObject& root, std::string_view name) {
  const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  // The root itself counts when its name matches; otherwise findChild searches all descendants
  // recursively and returns the first match, or null when there is none.
  if (root.objectName() == wanted) return &root;
  return root.findChild<QObject*>(wanted);
}

// The tab widget and index whose page is widget (directly or as the widget
// of the page's scroll box).
std::pair<QTabWidget*, int> TabOf(QWidget& widget) {
  // Walks outward through the ancestors, and the first tab widget whose page is widget, or a
  // scroll area holding exactly widget, wins. A widget nested deeper inside a page is not found,
  // and the result is {nullptr, -1}.
  for (QWidget* up = widget.parentWidget(); up != nullptr; up = up->parentWidget()) {
    auto* tabs = qobject_cast<QTabWidget*>(up);
    if (tabs == nullptr) continue;
    for (int i = 0; i < tabs->count(); ++i) {
      QWidget* page = tabs->widget(i);
      const auto* box = qobject_cast<QScrollArea*>(page);
      if (page == &widget || (box != nullptr && box->widget() == &widget)) return {tabs, i};
    }
  }
  return {nullptr, -1};
}

}  // namespace

void ReadPageTexts(const TXmlLoc& document, std::span<const TMsg> texts) {
  std::string text;
  for (const TMsg slot : texts) {
    // GetText refills the one buffer; a missing or empty key leaves the slot's current text.
    if (document.GetText(MessageKey(slot), text) && !text.empty()) SetMessage(slot, text);
  }
}

bool SetCaption(QObject& root, std::string_view name, const QString& text, int item) {
  QObject* control = Named(root, name);
  if (control == nullptr) return false;
  // With an item index only a combo box qualifies, and an index at or past its count gives false.
  if (item >= 0) {
    auto* combo = qobject_cast<QComboBox*>(control);
    if (combo == nullptr || item >= combo->count()) return false;
    combo->setItemText(item, text);
    return true;
  }
  if (auto* label = qobject_cast<QLabel*>(control)) {
    // A language text is never markup.
    label->setTextFormat(Qt::PlainText);
    // A label with a buddy treats "&" as a shortcut mark, so its text is doubled; without a buddy
    // it is set as given.
    label->setText(label->buddy() != nullptr ? Literal(text) : text);
    return true;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(Literal(text));
    return true;
  }
  if (auto* action = qobject_cast<QAction*>(control)) {
    action->setText(Literal(text));
    action->setIconText(Literal(text));
    return true;
  }
  if (auto* group = qobject_cast<QGroupBox*>(control)) {
    group->setTitle(Literal(text));
    return true;
  }
  // Label, button and group box are widgets too, so they must be tested first; any other widget is
  // only captioned as a tab page.
  if (auto* widget = qobject_cast<QWidget*>(control)) {
    const auto [tabs, index] = TabOf(*widget);
    if (tabs == nullptr) return false;
    tabs->setTabText(index, Literal(text));
    return true;
  }
  return false;
}

QString Caption(QObject& root, std::string_view name, int item) {
  QObject* control = Named(root, name);
  if (control == nullptr) return {};
  if (item >= 0) {
    auto* combo = qobject_cast<QComboBox*>(control);
    return combo != nullptr ? combo->itemText(item) : QString();
  }
  if (auto* label = qobject_cast<QLabel*>(control)) {
    // Mirrors SetCaption's cases in the same order, so a caption read back matches the text that
    // was set.
    return label->buddy() != nullptr ? Shown(label->text()) : label->text();
  }
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return Shown(button->text());
  if (auto* action = qobject_cast<QAction*>(control)) return Shown(action->text());
  if (auto* group = qobject_cast<QGroupBox*>(control)) return Shown(group->title());
  if (auto* widget = qobject_cast<QWidget*>(control)) {
    const auto [tabs, index] = TabOf(*widget);
    if (tabs != nullptr) return Shown(tabs->tabText(index));
  }
  return {};
}

std::string TLanguageLoader::ResolveName(std::string_view stored, std::int32_t systemId) {
  // "deutsch", if it is in the table, is kept. "" whose systemId matches row 3 gives row 3's name.
  // "../x" is neither in the table nor empty, so it gives "english" even when the system's
  // language is known.
  if (Helpers::LanguageIndexByName(stored) >= 0) return std::string(stored);
  if (stored.empty()) {
    const std::int32_t row = Helpers::LanguageIndexBySystemId(systemId);
    if (row >= 0) return std::string(Helpers::Languages()[static_cast<std::size_t>(row)].Name);
  }
  return "english";
}

bool TLanguageLoader::Load(const std::string& folder, const std::string& name) {
  // Reset for each load, so each load can report once and its result reflects only its own
  // failures.
  FReported = false;
  const std::string path = folder + name + ".xml";
  std::error_code error;
  // The name is checked against the table before it forms a path. The error_code overload turns a
  // failed existence check into "missing". A missing file keeps the built-in texts and still
  // returns true.
  if (Helpers::LanguageIndexByName(name) >= 0 && std::filesystem::exists(path, error)) {
    TXmlLoc document;
    bool parsed = false;
    // Parsing and applying have separate handlers, so a parse failure skips Apply altogether.
    try {
      document.LoadFromFile(path, kDesktopXmlMaxSize);
      parsed = true;
    } catch (const std::exception& e) {
      Refused(path, e.what());
    }
    if (parsed) {
      try {
        Apply(document, path);
      } catch (const std::exception& e) {
        Refused(path, e.what());
      }
    }
  }
  // Runs in every case, including a missing or refused file, so the combined texts and the combo
  // always reflect the texts now set.
  BuildCombinedMessages();
  if (FTargets.FillLanguageCombo) FTargets.FillLanguageCombo();
  return !FReported;
}

void TLanguageLoader::Apply(TXmlLoc& document, const std::string& path) {
  // Without the root element nothing is applied and nothing is reported, so Load returns true.
  shared::TXmlNode* root = document.Nodes().NodeByName(kLanguageRoot);
  if (root == nullptr) return;
  // Later GetText calls read keys under this root; pages may move Section, and ReadCaptions
  // restores it.
  document.Section = root;
  ReadPlatformTexts(document);
  ReadMessages(document);
  ReadCaptions(document);
  // Order matters: the captions and AfterKeys format texts that ReadMessages has just set, such as
  // PhaseS and MsgPhasesSum.
  AfterKeys();
  HandSections(document, path);
}

void TLanguageLoader::ReadPlatformTexts(TXmlLoc& document) {
  std::string text;
  for (int i = 0; i < static_cast<int>(TPlatformText::Count); ++i) {
    const auto id = static_cast<TPlatformText>(i);
    if (!document.GetText(PlatformTextKey(id), text) || text.empty()) continue;
    if (FTargets.LangTexts == nullptr) continue;
    // push_back on a deque keeps existing elements in place, so earlier pointers handed to
    // PointPlatformText stay valid. Without LangTexts the platform texts are skipped.
    FTargets.LangTexts->push_back(text);
    PointPlatformText(id, &FTargets.LangTexts->back());
  }
}

void TLanguageLoader::ReadMessages(TXmlLoc& document) {
  std::string text;
  bool stateRead = false;
  for (int i = 0; i < static_cast<int>(TMsg::Count); ++i) {
    const auto id = static_cast<TMsg>(i);
    // Only slots that LoaderReadsSlot admits are taken from the file.
    if (!LoaderReadsSlot(id)) continue;
    if (!document.GetText(MessageKey(id), text) || text.empty()) continue;
    SetMessageByKey(MessageKey(id), text);
    if (id == TMsg::AndiState) stateRead = true;
  }
  // The phase names of the sum as the file calls the phases.
  SetMessage(TMsg::MsgPhasesSum, shared::PascalFormat("%0:s1+%0:s2+%0:s3", Message(TMsg::PhaseS)));
  // LBInStats is refreshed only when the file supplied the AndiState key; it gets the AndiStats
  // text formatted with "FB".
  if (stateRead && FTargets.Form != nullptr) {
    SetCaption(*FTargets.Form, "LBInStats",
               Q(shared::PascalFormat(Message(TMsg::AndiStats), "FB")));
  }
}

void TLanguageLoader::ReadCaptions(TXmlLoc& document) {
  if (FTargets.Form == nullptr) return;
  QObject& form = *FTargets.Form;
  // Kept so Section can be put back after each page's LoadLanguage has moved it.
  shared::TXmlNode* const root = document.Section;
  std::string text;
  for (const TCaptionKey& key : CaptionKeys()) {
    if (key.Key == "stat" && FTargets.Pages != nullptr) {
      // The pages read their own keys from the file's root, also when the
      // file names no statistics caption.
      if (document.GetText(key.Key, text) && !text.empty()) SetCaption(form, key.Control, Q(text));
      for (TPageSeam* page : {FTargets.Pages->Statistics, FTargets.Pages->Stations}) {
        if (page == nullptr) continue;
        page->LoadLanguage(document);
        document.Section = root;
      }
      // Set from the message table whether or not the file has a "stat" key.
      SetCaption(form, "TSWeavio", Q(Message(TMsg::Weavio)));
      // With Pages set, "stat" never takes the generic path below; without Pages it does.
      continue;
    }
    if (!document.GetText(key.Key, text) || text.empty()) continue;
    if (key.Key == "power_sum") {
      // With text "Power" and MsgPhasesSum "L1+L2+L3" the caption becomes "Power L1+L2+L3:".
      SetCaption(form, key.Control,
                 Q(shared::PascalFormat("%s %s:", text, Message(TMsg::MsgPhasesSum))));
    } else {
      SetCaption(form, key.Control, Q(text), key.Item);
    }
    // The sensor type key also refreshes LBANDISettings from the AndiSettings message with "FB".
    if (key.Key == "sensor_type") {
      SetCaption(form, "LBANDISettings",
                 Q(shared::PascalFormat(Message(TMsg::AndiSettings), "FB")));
    } else if (key.Key == "ctrl_eachphase" || key.Key == "ctrl_phasesum" ||
               key.Key == "dx_reset_sunrise" || key.Key == "dx_reset_fixedtime") {
      if (auto* combo = form.findChild<QComboBox*>(QString::fromLatin1(
              key.Control.data(), static_cast<qsizetype>(key.Control.size())))) {
        // After its item texts are replaced, the combo named by this key's control is set back to
        // its first item.
        combo->setCurrentIndex(0);
      }
    }
  }
}

void TLanguageLoader::AfterKeys() {
  // Every caption here is built from messages, so it is refreshed even for keys the file did not
  // give.
  if (FTargets.Form == nullptr) return;
  QObject& form = *FTargets.Form;
  SetCaption(form, "LBSN", Q(Message(TMsg::WeavioStationSerial) + ":"));
  for (int n = 1; n <= 3; ++n) {
    // With PowerPhase "Power", PhaseS "L" and PowerNote "W", n = 2 gives "Power L2 (W):".
    SetCaption(form, shared::PascalFormat("LBPowerL%d", n),
               Q(shared::PascalFormat("%s %s%d (%s):", Message(TMsg::PowerPhase),
                                      Message(TMsg::PhaseS), n, Message(TMsg::PowerNote))));
  }
  QWidget* stats = form.findChild<QWidget*>(QStringLiteral("PNStatSettings"));
  // Without the statistics panel its per-phase labels are skipped; they are searched only under
  // it.
  if (stats == nullptr) return;
  for (int n = 1; n <= 3; ++n) {
    SetCaption(
        *stats, shared::PascalFormat("LBStatCaptionL%d", n),
        Q(shared::PascalFormat("%s %s%d", Message(TMsg::LabelPhase), Message(TMsg::PhaseS), n)));
    SetCaption(*stats, shared::PascalFormat("LBStatConsL%d", n), Q(Message(TMsg::StatCons) + ":"));
    SetCaption(*stats, shared::PascalFormat("LBStatSurplusL%d", n),
               Q(Message(TMsg::StatSurplus) + ":"));
    SetCaption(*stats, shared::PascalFormat("LBStatProdL%d", n), Q(Message(TMsg::StatProd) + ":"));
  }
}

void TLanguageLoader::HandSections(TXmlLoc& document, const std::string& path) {
  // Each section goes on as a document of its own, its element the only top
  // one.
  const auto sectionText = [&](std::string_view name) -> std::optional<std::string> {
    // A missing section gives nullopt and its receiver is not called. A found one is copied into a
    // scratch document of the desktop variant, so its text has the section as its only top
    // element.
    const shared::TXmlNode* section = document.Find(name);
    if (section == nullptr) return std::nullopt;
    shared::TXml scratch(shared::TXmlVariant::Desktop);
    scratch.Nodes().Add(section->Name()).Assign(*section);
    return scratch.GetText();
  };
  // Both sections share one handler, so an exception from the runtime's section also skips the
  // protocol section, and it is reported through Refused.
  try {
    if (FTargets.ProjectGroup != nullptr) {
      if (const auto text = sectionText("qv_runtime_localization")) {
        FTargets.ProjectGroup->LocalizationLoad(*text);
      }
    }
    if (FTargets.Protocols != nullptr && FTargets.ProtocolIndex >= 0) {
      if (const auto text = sectionText("prtkqs_localization")) {
        FTargets.Protocols->LocalizationLoad(FTargets.ProtocolIndex, *text);
      }
    }
  } catch (const std::exception& e) {
    Refused(path, e.what());
  }
  // Outside the try and given the whole document, so an exception here reaches the handler around
  // Apply in Load.
  if (FTargets.ComConfig != nullptr) FTargets.ComConfig->Localize(document);
}

void TLanguageLoader::Refused(const std::string& path, const std::string& reason) {
  // Only the first refusal of a load shows a box; later ones are dropped, but all of them make
  // Load return false.
  if (FReported) return;
  FReported = true;
  ShowMessageBox(FTargets.Form, shared::PascalFormat(Message(TMsg::LanguageDamaged), path, reason),
                 TMsgButtons::Ok, TMsgIcon::Warning);
}

}  // namespace surpio::desk
