#pragma once
// The runtime's message texts (module `res`): every text that the model and
// the communication threads send to the host, the captions of progress steps,
// communication log lines and the display names of enumerations. 66 of them
// carry a localization key; the host reads them as XML and replaces them
// from XML ("qv_runtime_localization").
//
// Getting a text:
//   const std::string caption = res::Text(res::scominfresetting);
//   const std::string message = res::Format(res::scomerrdownload, fileName);
// Format reads the current text at the moment of the call, so a language
// loaded later applies to every later message. A loaded text is never used
// as a printf format: it goes through the Pascal-style formatter
// (shared/text/pascal_format.h), which renders missing or mistyped
// arguments visibly instead of failing.
//
// All members are safe to call from any thread; a load replaces its texts
// all at once, so a concurrent Format sees either the old or the new text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/text/pascal_format.h"

namespace surpio::runtime {

namespace res {

// One text of the table. The localizable texts come first, in the order the
// localization XML lists their keys.
enum TResString : std::uint16_t {
  // Localizable texts (their keys are in message_table.cpp).
  serrdebuginfointegrity,
  serrdebuginfocrc,
  serrdebuginfosize,
  serrimport,
  serrimportnoitems,
  serrexport,
  serrexportnoitems,
  serrloginmissing,
  serrdataitemwrite,
  serrdataitemwriteunknown,
  sinfimport,
  sinfexport,
  sinfbytesperaddress,
  sinfdebuginfoloadedfromfile,
  scomerrterminated,
  scomerrtargetdisconnected,
  scomerrnoprotocol,
  scomerrnoappcodec,
  scomerrreset,
  scomerrresettoboot,
  scomerrqueuefull,
  scomerrdownload,
  scomerrdownloadfilenotfound,
  scomerrdownloadappcodec,
  scomerrdownloaddecode,
  scomerrdownloadnosegments,
  scomerrdataread,
  scomerrdatawrite,
  scomerrcollectionnotfound,
  scomerrcollectionwrite,
  scomerrdebuginfoupload,
  scomerrupload,
  scomerruploadnosegments,
  scomerruploadencode,
  scomerrfeatureread,
  scomerrfeaturewrite,
  scomerrfeaturereset,
  scomerrfeatureresettoboot,
  scomerrfeaturedownload,
  scomerrfeatureupload,
  scomerrdebuginfosavedtoddp,
  scomerrlogintotarget,
  scomerrnotargetlogindata,
  scominfdataread,
  scominfdatawrite,
  scominfcollectionwriting,
  scominfcollectionwritten,
  scominffiledownloading,
  scominffiledownloadingcaption,
  scominffiledownload,
  scominfresettobootentering,
  scominfresettobootentered,
  scominfresetting,
  scominfreset,
  scominfprofileswitched,
  scominfdebuginfodetected,
  scominfdebuginfouploading,
  scominfdebuginfouploaded,
  scominfdebuginfoloadedfromddp,
  scominfdebuginfosavedtoddp,
  scominfappuploading,
  scominfappupload,
  scominfwaitingafterreset,
  scominftargetinvalid,
  sprotocolmessage,
  sdebuginfomessage,
  // Texts without a key; they keep their built-in text.
  sruntimename,
  sruntimeversionunknown,
  scominfcollectionreading,
  sinflogcommdownload,
  sinflogcommread,
  sinflogcommreset,
  sinflogcommresettoboot,
  sinflogcommtargetinfo,
  sinflogcommterminalsend,
  sinflogcommterminalreceive,
  sinflogcommupload,
  sinflogcommwrite,
  sinflogcommlogin,  // user name, then a mask: never log the password itself
  sinflogcommadd,
  sinflogcommad,
  sinflogcommdd,
  snodebuginfo,
  susagecaption,
  susageparam,
  susagevalue,
  sdatatypei8,
  sdatatypeu8,
  sdatatypei16,
  sdatatypeu16,
  sdatatypei32,
  sdatatypeu32,
  sdatatypei64,
  sdatatypeu64,
  sdatatypef32,
  sdatatypef64,
  sdatatypevoid,
  sdatatypebitfield,
  sdatatypeenumeration,
  sformatdec,
  sformathex,
  sformatbin,
  sformatoct,
  sformatascii,
  sformatdate,
  sformattime,
  sformatdatetime,
  sformathours,
  sformatedit,
  sformattoggle,
  spluginconfigdefaultname,
  scomprofiledefaultname,
  scomprofileapplication,
  semptyprojectgroup,
};

inline constexpr std::size_t kResStringCount = static_cast<std::size_t>(semptyprojectgroup) + 1;
inline constexpr std::size_t kLocalizableCount = static_cast<std::size_t>(sdebuginfomessage) + 1;

// Current text of the runtime's table (TMessageTable::Runtime()).
[[nodiscard]] std::string Text(TResString id);

// Current text of the runtime's table formatted with typed arguments.
template <typename... TArgs>
[[nodiscard]] std::string Format(TResString id, const TArgs&... args);

}  // namespace res

// Built-in and current texts of every res string, with the localization.
class TMessageTable {
 public:
  // Largest localization XML text that LocalizationLoad accepts (bytes).
  static constexpr std::size_t kMaxLocalizationText = 1024u * 1024u;
  // Largest replacement text of one message (bytes).
  static constexpr std::size_t kMaxMessageText = 4096u;
  // Top-level element of the localization XML.
  static constexpr std::string_view kRootElement = "qv_runtime_localization";

  // Every message holds its built-in text.
  TMessageTable();
  TMessageTable(const TMessageTable&) = delete;
  TMessageTable& operator=(const TMessageTable&) = delete;

  // The runtime's one table, read by res::Text and res::Format and served by
  // the localization exports; it lives until the library is unloaded.
  [[nodiscard]] static TMessageTable& Runtime();

  // Current text; throws InvalidArgument for an id outside the table.
  [[nodiscard]] std::string Text(res::TResString id) const;
  // Current text formatted with args (see shared/text/pascal_format.h).
  [[nodiscard]] std::string FormatArgs(res::TResString id, std::span<const shared::TFormatArg> args) const;
  template <typename... TArgs>
  [[nodiscard]] std::string Format(res::TResString id, const TArgs&... args) const {
    const std::array<shared::TFormatArg, sizeof...(TArgs)> list{shared::TFormatArg(args)...};
    return FormatArgs(id, std::span<const shared::TFormatArg>(list.data(), list.size()));
  }

  // Built-in text and localization key (empty for a text without key);
  // throw InvalidArgument for an id outside the table.
  [[nodiscard]] static std::string_view BuiltInText(res::TResString id);
  [[nodiscard]] static std::string_view Key(res::TResString id);
  // The text that carries key; nullopt for an unknown key.
  [[nodiscard]] static std::optional<res::TResString> FindKey(std::string_view key);

  // The localization XML: root "qv_runtime_localization" with one child per
  // key, in table order, holding the current text.
  [[nodiscard]] std::string LocalizationSave() const;
  // Replaces current texts from localization XML: each key whose element is
  // present with a non-empty text takes that text, whatever it held before
  // (a second language replaces the first). Missing root, missing keys,
  // empty texts and unknown elements change nothing. Throws FormatError,
  // with no text changed, when xmlText does not parse or exceeds
  // kMaxLocalizationText, or a text exceeds kMaxMessageText.
  void LocalizationLoad(std::string_view xmlText);

 private:
  mutable std::shared_mutex FLock;
  std::vector<std::string> FTexts;  // current texts, indexed by res::TResString
};

template <typename... TArgs>
std::string res::Format(TResString id, const TArgs&... args) {
  return TMessageTable::Runtime().Format(id, args...);
}

}  // namespace surpio::runtime
