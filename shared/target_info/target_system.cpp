/*
 * Decodes and encodes the target-information record and keeps it in TTargetSystem beside the
 * connection and login state. Parse clears the object and checks the length with
 * IsTargetInfoRecord. It then reads a fixed little-endian payload whose layout depends on the
 * header version, and looks up 1-based text indices in the lines that SplitInfoTextTable cuts from
 * the bytes after the payload. WriteRecord goes the other way, always in the version-4 layout,
 * numbering non-empty texts as it appends them and quoting them through JoinInfoTextTable.
 * CopyInfo and InfoEqual cover the same record fields, and Assign and IsEqual add the same state
 * fields on top.
 */
#include "shared/target_info/target_system.h"

#include <cstdio>

#include "shared/base/byte_order.h"

namespace surpio::shared {

namespace {

// Payload sizes by version of the header form.
std::size_t PayloadSize(std::uint16_t version) noexcept {
  // Any version above 2 gets the largest layout, so records newer than the writer's version 4
  // still parse with the version-3/4 fields.
  if (version <= 1) return 56;
  if (version == 2) return 68;
  return 76;
}

bool HasHeader(std::span<const std::uint8_t> record) noexcept {
  return record.size() >= 2 && record[0] == 'D' && record[1] == 'I';
}

// A field inside a span that was length-checked by the caller; bytes past the
// end read as 0 all the same.
std::uint32_t Le(std::span<const std::uint8_t> bytes, std::size_t offset,
                 std::size_t size) noexcept {
  // Offsets at or past the end return 0 before subspan is called, because subspan with an offset
  // beyond the size is undefined.
  if (offset >= bytes.size()) return 0;
  return static_cast<std::uint32_t>(LoadLe(bytes.subspan(offset), size));
}

// Reads four consecutive little-endian 32-bit words, lowest into Words[0]; at offset 24 it covers
// payload bytes 24 to 39.
TValue128 Value128At(std::span<const std::uint8_t> bytes, std::size_t offset) noexcept {
  TValue128 value{};
  for (std::size_t w = 0; w < 4; ++w) value.Words[w] = Le(bytes, offset + 4 * w, 4);
  return value;
}

// The caller must keep offset plus size within out; WriteRecord sizes out to the table start, so
// its highest write, 4 bytes at 8 + 72, ends exactly at 84.
void PutLe(std::vector<std::uint8_t>& out, std::size_t offset, std::uint32_t value,
           std::size_t size) {
  StoreLe(value, size, std::span(out).subspan(offset));
}

// Indices are 1-based, so 0 means no text; an index past the table, as with an empty table, also
// yields an empty string instead of failing.
std::string LineAt(const std::vector<std::string>& lines, std::uint32_t number) {
  if (number == 0 || number > lines.size()) return {};
  return lines[number - 1];
}

}  // namespace

bool IsTargetInfoRecord(std::span<const std::uint8_t> record) noexcept {
  // Without the header only the length is checked: 28 bytes cover the 4 leading bytes that Parse
  // skips plus its 24-byte payload.
  if (!HasHeader(record)) return record.size() >= kHeaderlessTableStart;
  // The version at bytes 2 and 3 can only be read once four bytes are present; "DI" followed by
  // one byte is rejected.
  if (record.size() < 4) return false;
  const auto version = static_cast<std::uint16_t>(Le(record, 2, 2));
  // For example, "DI" with version 2 needs 8 + 68 = 76 bytes; anything longer passes, and the rest
  // is the text table.
  return record.size() >= kInfoHeaderSize + PayloadSize(version);
}

std::vector<std::string> SplitInfoTextTable(std::span<const std::uint8_t> table) {
  std::vector<std::string> lines;
  // An empty table gives no lines, whereas a single LF gives two empty lines.
  if (table.empty()) return lines;
  std::size_t pos = 0;
  for (;;) {
    std::string line;
    // Example: the bytes a LF "b""c"x LF give the lines a, b"c and an empty last line; the x after
    // the closing quote is dropped.
    if (pos < table.size() && table[pos] == '"') {
      ++pos;
      // A missing closing quote makes the rest of the table, LF bytes included, part of this one
      // text.
      while (pos < table.size()) {
        const char c = static_cast<char>(table[pos]);
        if (c == '"') {
          if (pos + 1 < table.size() && table[pos + 1] == '"') {
            line.push_back('"');
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        line.push_back(c);
        ++pos;
      }
      // Anything between the closing quote and the line end is not part of the text.
      while (pos < table.size() && table[pos] != '\n') ++pos;
    } else {
      while (pos < table.size() && table[pos] != '\n')
        line.push_back(static_cast<char>(table[pos++]));
    }
    lines.push_back(std::move(line));
    if (pos >= table.size()) break;
    ++pos;  // the LF; a table ending in LF has an empty last line
  }
  return lines;
}

std::string JoinInfoTextTable(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    const std::string& text = lines[i];
    // The three-character string_view keeps the NUL in the search set, where a plain C string
    // literal would end before it; texts with none of the three characters are written bare.
    if (text.find_first_of(std::string_view("\"\n\0", 3)) == std::string::npos) {
      out += text;
      continue;
    }
    // Doubling each quote lets SplitInfoTextTable restore the text exactly, and an LF inside the
    // quotes stays part of the text there.
    out.push_back('"');
    for (const char c : text) {
      if (c == '"') out.push_back('"');
      out.push_back(c);
    }
    out.push_back('"');
  }
  return out;
}

// Returns to the constructor's start values: mode 1, SystemID -1 and no connection, codec or login
// data; ClearInfo(false) then also drops the debug-information range.
void TTargetSystem::Clear() {
  TargetMode = 1;
  AppCodecId.clear();
  AppCodecConfig.clear();
  LoginPassword.clear();
  LoginUser.clear();
  DebugInfoValid = false;
  ConnectionLost = false;
  Connected = false;
  DebugInfoData.clear();
  ReconnectCountdown = 0;
  SystemID = -1;
  DeviceCommandWord = 0;
  ClearInfo(false);
}

// Unlike Clear, leaves TargetMode, SystemID, the connection and login fields, the codec texts,
// DebugInfoData and DebugInfoValid untouched.
void TTargetSystem::ClearInfo(bool keepDebugInfoRange) {
  Value128Clear(Ident1);
  Value128Clear(Ident2);
  AppEndAddress = 0;
  AppStartAddress = 0;
  BaseAddress = 0;
  Features = 0;
  SubsystemCount = 0;
  InfoVersion = 0;
  VerMajor = 0;
  VerMinor = 0;
  VerMajorBL = 0;
  VerMinorBL = 0;
  Description.clear();
  InfoSignature.clear();
  Name.clear();
  VerText.clear();
  VerTextBL.clear();
  if (!keepDebugInfoRange) {
    DebugInfoAddress = 0;
    DebugInfoSize = 0;
    DebugInfoCRC = 0;
  }
  LastOperationOk = false;
  TargetInfoRead = false;
  TargetLoggedOn = false;
  TargetValid = false;
}

void TTargetSystem::Assign(const TTargetSystem& source) {
  if (&source == this) return;
  TargetMode = source.TargetMode;
  DebugInfoData = source.DebugInfoData;
  DebugInfoValid = source.DebugInfoValid;
  ConnectionLost = source.ConnectionLost;
  SystemID = source.SystemID;
  Connected = source.Connected;
  TargetInfoRead = source.TargetInfoRead;
  TargetLoggedOn = source.TargetLoggedOn;
  LoginPassword = source.LoginPassword;
  LoginUser = source.LoginUser;
  TargetValid = source.TargetValid;
  CopyInfo(source);
}

// Copies record fields only, the debug-information range included; the state flags and
// DebugInfoData stay as they are.
void TTargetSystem::CopyInfo(const TTargetSystem& source) {
  AppEndAddress = source.AppEndAddress;
  AppStartAddress = source.AppStartAddress;
  BaseAddress = source.BaseAddress;
  Description = source.Description;
  DebugInfoAddress = source.DebugInfoAddress;
  DebugInfoSize = source.DebugInfoSize;
  DebugInfoCRC = source.DebugInfoCRC;
  Features = source.Features;
  InfoSignature = source.InfoSignature;
  InfoVersion = source.InfoVersion;
  Name = source.Name;
  SubsystemCount = source.SubsystemCount;
  Ident1 = source.Ident1;
  Ident2 = source.Ident2;
  VerMajor = source.VerMajor;
  VerMajorBL = source.VerMajorBL;
  VerMinor = source.VerMinor;
  VerMinorBL = source.VerMinorBL;
  VerText = source.VerText;
  VerTextBL = source.VerTextBL;
}

// Checks exactly the state fields Assign copies, then InfoEqual checks exactly the fields CopyInfo
// copies.
bool TTargetSystem::IsEqual(const TTargetSystem& other) const {
  return TargetMode == other.TargetMode && DebugInfoData == other.DebugInfoData &&
         DebugInfoValid == other.DebugInfoValid && ConnectionLost == other.ConnectionLost &&
         SystemID == other.SystemID && Connected == other.Connected &&
         TargetInfoRead == other.TargetInfoRead && TargetLoggedOn == other.TargetLoggedOn &&
         LoginPassword == other.LoginPassword && LoginUser == other.LoginUser &&
         TargetValid == other.TargetValid && InfoEqual(other);
}

bool TTargetSystem::InfoEqual(const TTargetSystem& other) const {
  return AppEndAddress == other.AppEndAddress && AppStartAddress == other.AppStartAddress &&
         BaseAddress == other.BaseAddress && Description == other.Description &&
         DebugInfoAddress == other.DebugInfoAddress && DebugInfoSize == other.DebugInfoSize &&
         DebugInfoCRC == other.DebugInfoCRC && Features == other.Features &&
         InfoSignature == other.InfoSignature && InfoVersion == other.InfoVersion &&
         Name == other.Name && SubsystemCount == other.SubsystemCount &&
         Value128Equal(Ident1, other.Ident1) && Value128Equal(Ident2, other.Ident2) &&
         VerMajor == other.VerMajor && VerMajorBL == other.VerMajorBL &&
         VerMinor == other.VerMinor && VerMinorBL == other.VerMinorBL && VerText == other.VerText &&
         VerTextBL == other.VerTextBL;
}

// These are the three values DdpFileName formats, so targets with the same range produce the same
// file name.
bool TTargetSystem::SameDebugInfoRange(const TTargetSystem& other) const noexcept {
  return DebugInfoAddress == other.DebugInfoAddress && DebugInfoCRC == other.DebugInfoCRC &&
         DebugInfoSize == other.DebugInfoSize;
}

bool TTargetSystem::HasDebugInfo() const noexcept {
  return DebugInfoSize > 0 && DebugInfoSize < 0x100000;
}

void TTargetSystem::Parse(std::span<const std::uint8_t> record) {
  Clear();
  if (!IsTargetInfoRecord(record)) return;
  // Headerless records skip 4 leading bytes and keep InfoVersion 0, so their 24-byte payload takes
  // the version-0 branch below.
  std::size_t payloadStart = 4;
  std::size_t tableStart = kHeaderlessTableStart;
  if (HasHeader(record)) {
    InfoSignature = "DI";
    InfoVersion = static_cast<std::uint16_t>(Le(record, 2, 2));
    SubsystemCount = Le(record, 4, 4);
    payloadStart = kInfoHeaderSize;
    tableStart = kInfoHeaderSize + PayloadSize(InfoVersion);
  }
  // IsTargetInfoRecord has already ensured record.size() >= tableStart, so both subspans are in
  // range and the payload is at least 24 bytes.
  const auto payload = record.subspan(payloadStart, tableStart - payloadStart);
  const std::vector<std::string> lines = SplitInfoTextTable(record.subspan(tableStart));

  VerMajor = payload[0];
  VerMinor = payload[1];
  // Each text field is a 2-byte line number: 3 selects the third line of the table, 0 an empty
  // text.
  VerText = LineAt(lines, Le(payload, 2, 2));
  VerMajorBL = payload[4];
  VerMinorBL = payload[5];
  VerTextBL = LineAt(lines, Le(payload, 6, 2));
  Name = LineAt(lines, Le(payload, 8, 2));
  Description = LineAt(lines, Le(payload, 10, 2));
  DeviceCommandWord = Le(payload, 12, 4);
  Features = Le(payload, 16, 4);

  // Version 0 has only the first word of Ident1, at payload offset 20; the other three words stay
  // 0 from Clear.
  if (InfoVersion == 0) {
    Ident1.Words[0] = Le(payload, 20, 4);
  } else if (InfoVersion == 1) {
    BaseAddress = Le(payload, 20, 4);
    Ident1 = Value128At(payload, 24);
    Ident2 = Value128At(payload, 40);
  } else {
    DebugInfoAddress = Le(payload, 20, 4);
    DebugInfoSize = Le(payload, 24, 4);
    DebugInfoCRC = Le(payload, 28, 4);
    Ident1 = Value128At(payload, 32);
    Ident2 = Value128At(payload, 48);
    BaseAddress = Le(payload, 64, 4);
    if (InfoVersion == 2) {
      // Version 2 has no application-range fields, so the end address is taken from the
      // debug-information address and the start stays 0.
      AppEndAddress = DebugInfoAddress;
    } else {
      AppStartAddress = Le(payload, 68, 4);
      AppEndAddress = Le(payload, 72, 4);
    }
  }
}

std::vector<std::uint8_t> TTargetSystem::WriteRecord() const {
  // Zeroed to 84 bytes so that every payload byte not set below reads as 0; the text table is
  // appended after it.
  std::vector<std::uint8_t> out(kInfoWriterTableStart, 0);
  out[0] = 'D';
  out[1] = 'I';
  // The version is fixed at 4 regardless of InfoVersion, and InfoSignature is not consulted.
  PutLe(out, 2, kInfoWriterVersion, 2);
  PutLe(out, 4, SubsystemCount, 4);
  constexpr std::size_t p = kInfoHeaderSize;

  std::vector<std::string> lines;
  const auto lineOf = [&lines](const std::string& text) -> std::uint32_t {
    if (text.empty()) return 0;
    lines.push_back(text);
    return static_cast<std::uint32_t>(lines.size());
  };
  out[p + 0] = static_cast<std::uint8_t>(VerMajor);
  out[p + 1] = static_cast<std::uint8_t>(VerMinor);
  PutLe(out, p + 2, lineOf(VerText), 2);
  out[p + 4] = static_cast<std::uint8_t>(VerMajorBL);
  out[p + 5] = static_cast<std::uint8_t>(VerMinorBL);
  PutLe(out, p + 6, lineOf(VerTextBL), 2);
  PutLe(out, p + 8, lineOf(Name), 2);
  PutLe(out, p + 10, lineOf(Description), 2);
  PutLe(out, p + 12, DeviceCommandWord, 4);
  PutLe(out, p + 16, Features, 4);
  PutLe(out, p + 20, DebugInfoAddress, 4);
  PutLe(out, p + 24, DebugInfoSize, 4);
  PutLe(out, p + 28, DebugInfoCRC, 4);
  for (std::size_t w = 0; w < 4; ++w) {
    PutLe(out, p + 32 + 4 * w, Ident1.Words[w], 4);
    PutLe(out, p + 48 + 4 * w, Ident2.Words[w], 4);
  }
  PutLe(out, p + 64, BaseAddress, 4);
  PutLe(out, p + 68, AppStartAddress, 4);
  PutLe(out, p + 72, AppEndAddress, 4);

  // No LF follows the last text, so splitting yields exactly the numbered lines; with no texts the
  // record ends at byte 84.
  const std::string table = JoinInfoTextTable(lines);
  out.insert(out.end(), table.begin(), table.end());
  return out;
}

std::string TTargetSystem::DdpFileName() const {
  // Three 8-digit fields, two underscores and the extension take 30 characters plus the
  // terminator; address 0x1000, size 0x200 and CRC 0xABCD give 00001000_00000200_0000abcd.ddp.
  char text[40];
  std::snprintf(text, sizeof text, "%.8x_%.8x_%.8x.ddp", DebugInfoAddress, DebugInfoSize,
                DebugInfoCRC);
  return text;
}

}  // namespace surpio::shared
