/*
 * Holds the runtime's message texts: a compile-time table pairs each res id with its localization
 * key and built-in text, and one process-wide TMessageTable keeps a mutable copy of the current
 * texts indexed by id. Readers such as res::Text and Format copy a current text under a shared
 * lock. LocalizationLoad parses XML, validates every replacement first and then moves them all in
 * under an exclusive lock. LocalizationSave writes the current keyed texts under the same root and
 * keys that LocalizationLoad looks up. Static assertions keep the table's order and key layout in
 * step with the enum.
 */
#include "runtime/api/message_table.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "shared/base/error.h"
#include "shared/xml/xml.h"

namespace surpio::runtime {
namespace {

// One row of the table; its position must equal its Id, which TableMatchesIds checks at compile
// time.
struct TMessageDef {
  res::TResString Id;
  std::string_view Key;  // empty: not localizable
  // Used until a localization replaces it, and the only text a row without key ever has, since
  // loads visit keyed rows only.
  std::string_view BuiltIn;
};

// Every text of the runtime, in identifier order.
constexpr TMessageDef kMessages[] = {
    {res::serrdebuginfointegrity, "err_di_integrity", "Debug info integrity error!"},
    {res::serrdebuginfocrc, "err_di_crc", "Debug info CRC error!"},
    {res::serrdebuginfosize, "err_di_size", "Debug info size error!"},
    {res::serrimport, "err_import", "Error while importing data from file \"%s\"!"},
    {res::serrimportnoitems, "err_import_noitems", "File \"%s\" contains no data to import!"},
    {res::serrexport, "err_export", "Error while exporting data to file \"%s\"!"},
    {res::serrexportnoitems, "err_export_noitems", "No data items to export to file \"%s\"!"},
    {res::serrloginmissing, "err_login_missing", "You are not logged to project \"%s\"!"},
    {res::serrdataitemwrite, "err_data_write", "Can't write value of data item \"%s (%s)\" now, either you are disconnected or don't have permissions."},
    {res::serrdataitemwriteunknown, "err_data_write_unknown", "Can't write the value of data item \"%s (%s)\" to target system because either assigned debug symbol is invalid or debug info is not loaded!"},
    {res::sinfimport, "inf_import", "Data has been successfully imported from file \"%s\"."},
    {res::sinfexport, "inf_export", "Data has been successfully exported to file \"%s\"."},
    {res::sinfbytesperaddress, "inf_bpa_mismatch", "Loaded debug info reports different bytes per address parameter (%d) than specified for this project (%d). Project settings were updated."},
    {res::sinfdebuginfoloadedfromfile, "inf_di_loaded", "Debug info has been loaded from file \"%s\"."},
    {res::scomerrterminated, "comerr_terminated", "Progress terminated by user"},
    {res::scomerrtargetdisconnected, "comerr_target_disconnected", "Kernel error: Cannot perform command, target with system ID %d is disconnected!"},
    {res::scomerrnoprotocol, "comerr_no_protocol", "Kernel error: No protocol assigned for project's communication thread!"},
    {res::scomerrnoappcodec, "comerr_no_appcodec", "Kernel error: No application codec assigned for project's communication thread!"},
    {res::scomerrreset, "comerr_reset", "Kernel error: Error while resetting unit!"},
    {res::scomerrresettoboot, "comerr_reset_to_boot", "Kernel error: Error while entering bootloader!"},
    {res::scomerrqueuefull, "comerr_queue_full", "Kernel error: Command queue is full!"},
    {res::scomerrdownload, "comerr_download", "Kernel error: Error while downloading file \"%s\"!"},
    {res::scomerrdownloadfilenotfound, "comerr_download_filenotfound", "Kernel error: File for download \"%s\" not found!"},
    {res::scomerrdownloadappcodec, "comerr_download_appcodec", "Kernel error: Application codec \"%s\" could not be initialized!"},
    {res::scomerrdownloaddecode, "comerr_download_decode", "Kernel error: Application codec \"%s\" could not decode file \"%s\"!"},
    {res::scomerrdownloadnosegments, "comerr_download_nosegments", "Kernel error: No data segments in application file \"%s\"!"},
    {res::scomerrdataread, "comerr_data_read", "Kernel error: Data could not be read from address %s."},
    {res::scomerrdatawrite, "comerr_data_write", "Kernel error: Data could not be written at address %s."},
    {res::scomerrcollectionnotfound, "comerr_collection", "Kernel error: Data collection not found (id: %s)."},
    {res::scomerrcollectionwrite, "comerr_collection_write", "Kernel error: Data collection could not be written (id: %s)."},
    {res::scomerrdebuginfoupload, "comerr_di_upload", "Kernel error: Error while uploading debug info!"},
    {res::scomerrupload, "comerr_upload", "Kernel error: Error while uploading application!"},
    {res::scomerruploadnosegments, "comerr_upload_nosegments", "Kernel error: No data segments to upload!"},
    {res::scomerruploadencode, "comerr_upload_encode", "Kernel error: Application codec \"%s\" could not encode file \"%s\"!"},
    {res::scomerrfeatureread, "comerr_feature_read", "Kernel error: Target cannot read data!"},
    {res::scomerrfeaturewrite, "comerr_feature_write", "Kernel error: Target cannot write data!"},
    {res::scomerrfeaturereset, "comerr_feature_reset", "Kernel error: Target cannot perform reset command!"},
    {res::scomerrfeatureresettoboot, "comerr_feature_resettoboot", "Kernel error: Target cannot enter bootloader!"},
    {res::scomerrfeaturedownload, "comerr_feature_download", "Kernel error: Target cannot download firmware!"},
    {res::scomerrfeatureupload, "comerr_feature_upload", "Kernel error: Target cannot upload firmware!"},
    {res::scomerrdebuginfosavedtoddp, "comerr_save_ddp", "Kernel error: Debug info could not be saved to backup file \"%s\"!"},
    {res::scomerrlogintotarget, "comerr_login", "Kernel error: Could not login to target..."},
    {res::scomerrnotargetlogindata, "comerr_login_data", "Kernel error: Target requires login but no login data specified. Disconnecting..."},
    {res::scominfdataread, "cominf_data_read", "Data has been successfully read from address %s."},
    {res::scominfdatawrite, "cominf_data_write", "Data has been successfully written at address %s."},
    {res::scominfcollectionwriting, "cominf_collection_writing", "Writing data collection..."},
    {res::scominfcollectionwritten, "cominf_collection_written", "Data collection has been written successfully."},
    {res::scominffiledownloading, "cominf_downloading", "File downloading... (\"%s\")."},
    {res::scominffiledownloadingcaption, "cominf_downloading_caption", "File downloading..."},
    {res::scominffiledownload, "cominf_downloaded", "File has been successfully downloaded (\"%s\")."},
    {res::scominfresettobootentering, "cominf_bootmode_entering", "Entering bootloader..."},
    {res::scominfresettobootentered, "cominf_bootmode_entered", "Bootloader has been entered."},
    {res::scominfresetting, "cominf_resetting", "Resetting unit..."},
    {res::scominfreset, "cominf_reset", "Unit has been successfully reset."},
    {res::scominfprofileswitched, "cominf_profile_switched", "Communication profile switched to %s."},
    {res::scominfdebuginfodetected, "cominf_di_detected", "Debug info detected on target."},
    {res::scominfdebuginfouploading, "cominf_di_uploading", "Uploading debug info from target..."},
    {res::scominfdebuginfouploaded, "cominf_di_uploaded", "Debug info has been successfuly uploaded."},
    {res::scominfdebuginfoloadedfromddp, "cominf_di_ddp_load", "Debug info has been loaded from backup file \"%s\"."},
    {res::scominfdebuginfosavedtoddp, "cominf_di_ddp_save", "Debug info has been saved to backup file \"%s\"."},
    {res::scominfappuploading, "cominf_uploading", "Application code uploading..."},
    {res::scominfappupload, "cominf_uploaded", "Application has been uploaded and saved to \"%s\"."},
    {res::scominfwaitingafterreset, "cominf_reset_wait", "Waiting after reset..."},
    {res::scominftargetinvalid, "cominf_target_invalid", "Target is invalid (expected \"%s\", detected \"%s\")"},
    {res::sprotocolmessage, "prt_message", "%s protocol says: %s"},
    {res::sdebuginfomessage, "di_message", "%s debug info loader says: %s"},
    {res::sruntimename, "", "Quovis"},
    {res::sruntimeversionunknown, "", "(unknown version)"},
    {res::scominfcollectionreading, "", "Reading data collection..."},
    {res::sinflogcommdownload, "", "Downloading application data"},
    {res::sinflogcommread, "", "Reading data"},
    {res::sinflogcommreset, "", "Performing reset"},
    {res::sinflogcommresettoboot, "", "Performing reset to bootloader"},
    {res::sinflogcommtargetinfo, "", "Reading target info..."},
    {res::sinflogcommterminalsend, "", "Terminal query, data to send"},
    {res::sinflogcommterminalreceive, "", "Terminal query, received data"},
    {res::sinflogcommupload, "", "Uploading data"},
    {res::sinflogcommwrite, "", "Writing data"},
    {res::sinflogcommlogin, "", "Login to target, username: %s, password: %s"},
    {res::sinflogcommadd, "", "%s: %d bytes at address %s, data: %s"},
    {res::sinflogcommad, "", "%s: %d bytes at address %s"},
    {res::sinflogcommdd, "", "%s: %d bytes, data: %s"},
    {res::snodebuginfo, "", "no debug info loader"},
    {res::susagecaption, "", "cap."},
    {res::susageparam, "", "par"},
    {res::susagevalue, "", "val"},
    {res::sdatatypei8, "", "i8"},
    {res::sdatatypeu8, "", "u8"},
    {res::sdatatypei16, "", "i16"},
    {res::sdatatypeu16, "", "u16"},
    {res::sdatatypei32, "", "i32"},
    {res::sdatatypeu32, "", "u32"},
    {res::sdatatypei64, "", "i64"},
    {res::sdatatypeu64, "", "u64"},
    {res::sdatatypef32, "", "f32"},
    {res::sdatatypef64, "", "f64"},
    {res::sdatatypevoid, "", "void"},
    {res::sdatatypebitfield, "", "bit field"},
    {res::sdatatypeenumeration, "", "enumeration"},
    {res::sformatdec, "", "dec"},
    {res::sformathex, "", "hex"},
    {res::sformatbin, "", "bin"},
    {res::sformatoct, "", "oct"},
    {res::sformatascii, "", "ascii"},
    {res::sformatdate, "", "date"},
    {res::sformattime, "", "time"},
    {res::sformatdatetime, "", "date&time"},
    {res::sformathours, "", "hours"},
    {res::sformatedit, "", "edit"},
    {res::sformattoggle, "", "toggle"},
    {res::spluginconfigdefaultname, "", "Nameless configuration"},
    {res::scomprofiledefaultname, "", "Nameless profile"},
    {res::scomprofileapplication, "", "Application"},
    {res::semptyprojectgroup, "", "new project group"},
};

// Proves that the rows cover every id exactly once in enum order and that exactly the first
// kLocalizableCount rows carry a key; Definition and FTexts index by id, so a row out of place
// would hand out another message's text.
constexpr bool TableMatchesIds() {
  if (std::size(kMessages) != res::kResStringCount) return false;
  for (std::size_t i = 0; i < std::size(kMessages); ++i) {
    if (static_cast<std::size_t>(kMessages[i].Id) != i) return false;
    // Example: row 65 (sdebuginfomessage) must have a key and row 66 (sruntimename) must not,
    // since kLocalizableCount is 66.
    if (kMessages[i].Key.empty() != (i >= res::kLocalizableCount)) return false;
  }
  return true;
}
static_assert(TableMatchesIds(), "message table out of step with res::TResString");
// Pins the count of keyed texts, so a new localizable id fails compilation here until this number
// is raised with it.
static_assert(res::kLocalizableCount == 66);

// Checks the id before any table or FTexts access: a value cast from an integer equal to
// kResStringCount throws InvalidArgument instead of reading past the array.
const TMessageDef& Definition(res::TResString id) {
  const auto index = static_cast<std::size_t>(id);
  if (index >= std::size(kMessages)) {
    throw shared::InvalidArgument("no runtime message with id " + std::to_string(index));
  }
  return kMessages[index];
}

}  // namespace

// Namespace entry point that reads the process-wide table on each call and returns a copy of the
// current text.
std::string res::Text(TResString id) { return TMessageTable::Runtime().Text(id); }

// Starts every message at its built-in text in table order, so FTexts[i] belongs to id i by the
// invariant TableMatchesIds checks.
TMessageTable::TMessageTable() {
  FTexts.reserve(std::size(kMessages));
  for (const TMessageDef& def : kMessages) FTexts.emplace_back(def.BuiltIn);
}

// Constructed once on first use, with initialization guarded by the language, and shared by every
// caller.
TMessageTable& TMessageTable::Runtime() {
  static TMessageTable table;
  return table;
}

std::string TMessageTable::Text(res::TResString id) const {
  // Going through Definition gives the range check; the row's Id equals its position, so index is
  // the id itself.
  const auto index = static_cast<std::size_t>(Definition(id).Id);
  // Shared lock: many readers at once, blocked only while a load writes; the string is copied out,
  // so the caller holds nothing a later load could change.
  const std::shared_lock lock(FLock);
  return FTexts[index];
}

std::string TMessageTable::FormatArgs(res::TResString id, std::span<const shared::TFormatArg> args) const {
  // Copy under the lock, format outside it: a load never waits for formatting.
  const std::string text = Text(id);
  return shared::PascalFormatArgs(text, args);
}

// Static: reads only the constant table, so it needs no lock and never sees a loaded text.
std::string_view TMessageTable::BuiltInText(res::TResString id) { return Definition(id).BuiltIn; }

// An empty view for ids from sruntimename onward, which have no key.
std::string_view TMessageTable::Key(res::TResString id) { return Definition(id).Key; }

// An empty key returns nullopt at once; it could match no keyed row anyway, since every keyed row
// has a non-empty key.
std::optional<res::TResString> TMessageTable::FindKey(std::string_view key) {
  if (key.empty()) return std::nullopt;
  // The search ends before the keyless rows, so only ids 0 through 65 can be found, by a linear
  // scan.
  const auto* end = kMessages + res::kLocalizableCount;
  const auto* found = std::find_if(kMessages, end, [&](const TMessageDef& def) { return def.Key == key; });
  if (found == end) return std::nullopt;
  return found->Id;
}

// Copies the keyed texts under the shared lock, then builds the XML unlocked, so the lock is held
// only for the copy.
std::string TMessageTable::LocalizationSave() const {
  std::vector<std::string> texts;
  {
    const std::shared_lock lock(FLock);
    // Only the first kLocalizableCount texts; keyless texts are never written.
    texts.assign(FTexts.begin(), FTexts.begin() + static_cast<std::ptrdiff_t>(res::kLocalizableCount));
  }
  shared::TXml document;
  shared::TXmlNode& root = document.Nodes().Add(kRootElement);
  for (std::size_t i = 0; i < res::kLocalizableCount; ++i) {
    // One child per key in table order, holding the current text, which may already be a loaded
    // translation.
    root.Children().Add(kMessages[i].Key).SetValue(texts[i]);
  }
  return document.GetText();
}

// Example: a root holding err_import with text X and one unknown element sets serrimport to X and
// leaves every other text as it was.
void TMessageTable::LocalizationLoad(std::string_view xmlText) {
  // Size is checked before parsing, so an oversized text costs no parse.
  if (xmlText.size() > kMaxLocalizationText) {
    throw shared::FormatError("runtime localization text too large (" + std::to_string(xmlText.size()) +
                              " bytes, at most " + std::to_string(kMaxLocalizationText) + ")");
  }
  shared::TXml document;
  document.SetText(xmlText);  // throws FormatError: nothing changed yet
  const shared::TXmlNode* root = document.Nodes().NodeByName(kRootElement);
  // A document without the root element is accepted and changes nothing.
  if (root == nullptr) return;

  // Collect first, apply at once: a bad text rejects the whole load.
  std::vector<std::pair<std::size_t, std::string>> replacements;
  for (std::size_t i = 0; i < res::kLocalizableCount; ++i) {
    // Each known key is looked up in turn; elements with other names are never visited, and for a
    // repeated name only the element NodeByName returns is used.
    const shared::TXmlNode* element = root->Children().NodeByName(kMessages[i].Key);
    if (element == nullptr) continue;
    std::string text = element->GetValue();
    // An empty element keeps the current text rather than blanking the message.
    if (text.empty()) continue;
    // A text of 4097 bytes throws here, before any text is replaced, so replacements collected for
    // earlier keys are dropped too.
    if (text.size() > kMaxMessageText) {
      throw shared::FormatError("runtime localization text for \"" + std::string(kMessages[i].Key) +
                                "\" too long (" + std::to_string(text.size()) + " bytes, at most " +
                                std::to_string(kMaxMessageText) + ")");
    }
    replacements.emplace_back(i, std::move(text));
  }
  // Exclusive lock held only for the moves; each reader sees a text either wholly before or wholly
  // after this load.
  const std::unique_lock lock(FLock);
  // String move assignment does not throw, so once the lock is taken every collected replacement
  // is applied.
  for (auto& [index, text] : replacements) FTexts[index] = std::move(text);
}

}  // namespace surpio::runtime
