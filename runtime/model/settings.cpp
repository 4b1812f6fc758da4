/*
 * Reads and writes the global settings as one global_settings element holding, in this order, the
 * general options, the communication profiles, the options and desktop options of the five window
 * kinds, and the remembered project log-ins. Loading parses a whole file and looks for
 * global_settings among its top nodes. Saving builds a fresh document and writes it as an
 * owner-only file. GlobalSettings hands out one instance, made on first use, and only on the host
 * thread.
 */
#include "runtime/model/settings.h"

#include "runtime/model/host_thread.h"
#include "runtime/model/owner_only_file.h"
#include "shared/xml/xml.h"

namespace surpio::runtime {

// The node overload searches that node's children for global_settings.
void TSettings::LoadFromXml(const shared::TXmlNode& parent) { LoadFromXml(parent.Children()); }

void TSettings::LoadFromXml(const shared::TXmlNodeList& parent) {
  const shared::TXmlNode* node = parent.NodeByName("global_settings");
  // Without a global_settings element every part keeps its current values.
  if (node == nullptr) return;
  FGeneralOptions.LoadFromXml(*node);
  FComProfiles.LoadFromXml(*node);
  // All five window options go through one list of base pointers, and each is read twice: once for
  // its own settings and once for its desktop settings.
  for (TWindowItemOptions* options : {static_cast<TWindowItemOptions*>(&FTableOptions),
                                      static_cast<TWindowItemOptions*>(&FChartOptions),
                                      static_cast<TWindowItemOptions*>(&FDesktopOptions),
                                      static_cast<TWindowItemOptions*>(&FScriptEditorOptions),
                                      static_cast<TWindowItemOptions*>(&FTerminalOptions)}) {
    LoadWindowItemOptions(*options, *node);
    LoadWindowItemDesktopOptions(*options, *node);
  }
  FProjectLogins.LoadFromXml(*node);
}

void TSettings::SaveToXml(shared::TXmlNode& parent) const { SaveToXml(parent.Children()); }

void TSettings::SaveToXml(shared::TXmlNodeList& parent) const {
  // Each call adds a new element, so saving twice into the same parent leaves two global_settings
  // elements.
  shared::TXmlNode& node = parent.Add("global_settings");
  FGeneralOptions.SaveToXml(node);
  FComProfiles.SaveToXml(node);
  for (const TWindowItemOptions* options :
       {static_cast<const TWindowItemOptions*>(&FTableOptions),
        static_cast<const TWindowItemOptions*>(&FChartOptions),
        static_cast<const TWindowItemOptions*>(&FDesktopOptions),
        static_cast<const TWindowItemOptions*>(&FScriptEditorOptions),
        static_cast<const TWindowItemOptions*>(&FTerminalOptions)}) {
    SaveWindowItemOptions(*options, node);
    SaveWindowItemDesktopOptions(*options, node);
  }
  FProjectLogins.SaveToXml(node);
}

void TSettings::LoadFromFile(const std::string& fileName) {
  shared::TXml document;
  document.LoadFromFile(fileName);
  LoadFromXml(document.Nodes());
}

void TSettings::SaveToFile(const std::string& fileName) const {
  shared::TXml document;
  SaveToXml(document.Nodes());
  // The text holds the log-ins' passwords in the clear, hence the owner-only write.
  WriteOwnerOnlyFile(fileName, document.GetText());
}

TSettings& GlobalSettings() {
  // The check comes before the static is touched, so the instance is also first made on the host
  // thread.
  RequireHostThread("the global settings");
  static TSettings settings;
  return settings;
}

}  // namespace surpio::runtime
