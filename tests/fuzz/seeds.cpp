// Writes a seed corpus for every fuzz target into <folder>/<target>/, made
// from the test fixtures by the project's own writers, so that each target
// starts from well-formed input of its kind.
//   surpio_fuzz_seeds <folder>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/appcodeckq_kqf/codec_settings.h"
#include "plugins/appcodeckq_kqf/firmware_package.h"
#include "plugins/appcodeckq_kqf/intel_hex.h"
#include "plugins/dbgsym_elf/loader.h"
#include "runtime/api/message_table.h"
#include "runtime/model/blob_item.h"
#include "runtime/model/com_profile.h"
#include "runtime/model/data_item.h"
#include "runtime/model/file_list.h"
#include "runtime/model/settings.h"
#include "runtime/model/user.h"
#include "runtime/model/window_item_list.h"
#include "shared/pack/pack.h"
#include "shared/target_info/target_system.h"
#include "shared/xml/xml.h"
#include "tools/dbgblob/debug_info_blob_writer.h"

namespace {

using namespace surpio;
using TBytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

const std::string kFixtures = SURPIO_TEST_DATA_DIR "/dbgsym";
// A fixture the loader rejects still gives its raw ELF seed but no payload or packed seeds.
const std::vector<std::string> kFirmware = {"meter_dwarf2.elf", "meter_dwarf3.elf",
                                            "meter_dwarf4.elf", "meter_dwarf5.elf",
                                            "meter_mixed_dwarf4_5.elf"};

// Writes each seed as root/target/seedN. One counter serves every target, so names never collide
// during a run, but numbers within one folder have gaps: seed0 goes to elf_load_fuzz, then seed1
// and seed2 go to debug_info_blob_fuzz.
class TSeeds {
 public:
  explicit TSeeds(fs::path root) : FRoot(std::move(root)) {}

  void Add(const std::string& target, std::span<const std::uint8_t> bytes) {
    const fs::path folder = FRoot / target;
    // Called for every seed, so no target needs its folder set up first; the call does nothing if
    // the folder exists.
    fs::create_directories(folder);
    std::ofstream out(folder / ("seed" + std::to_string(FCount++)), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  void Add(const std::string& target, std::string_view text) {
    Add(target, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  // A selector byte, then the text.
  void Add(const std::string& target, std::uint8_t selector, std::string_view text) {
    // The selector becomes byte 0, which the mode-picking targets read first;
    // model_documents_fuzz, for example, takes it modulo 6.
    std::string bytes(1, static_cast<char>(selector));
    bytes += text;
    Add(target, std::string_view(bytes));
  }

 private:
  fs::path FRoot;
  int FCount = 0;
};

TBytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The callback writes into a "document" root element. model_documents_fuzz hands each top-level
// node to LoadFromXml, so the node it loads is the one SaveToXml filled here.
std::string DocumentText(const std::function<void(shared::TXmlNode&)>& save) {
  shared::TXml doc;
  shared::TXmlNode& root = doc.Nodes().Add("document");
  save(root);
  return doc.GetText();
}

// Two segment lists in the boundary layout, over the bytes of data.
struct TSampleSegments {
  // The two records use 200 + 90 = 290 of the 300 bytes. Each byte is i*7+3 mod 256; for example,
  // i=40 gives 283-256=27, so the data is not one repeated value.
  TBytes Data = TBytes(300);
  std::vector<shared::TAppSegment> Records;
  shared::TAppSegments List{};
  TSampleSegments() {
    for (std::size_t i = 0; i < Data.size(); ++i) Data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // The records hold raw pointers into Data, so List stays valid only while this object lives
    // and Data keeps its storage.
    Records = {{0xFFC0, 200, 0, Data.data()}, {0x80000000, 90, 0, Data.data() + 200}};
    List = {static_cast<std::uint32_t>(Records.size()), Records.data()};
  }
};

void DebugInformation(TSeeds& seeds) {
  for (const std::string& name : kFirmware) {
    const TBytes image = ReadFile(kFixtures + "/" + name);
    // The raw image is seeded before the load is tried.
    seeds.Add("elf_load_fuzz", image);
    dbgsym::TLoader loader;
    if (loader.LoadImage(image) != shared::kDebugInfoLoadOk) continue;
    // Each payload version is seeded both as a bare payload, which debug_info_blob_fuzz parses
    // directly once it sees the payload tag, and as a packed blob, which goes through unpacking
    // first.
    for (const std::uint32_t version : {1u, 2u}) {
      const TBytes payload = dbgblob::WriteDebugInfoPayload(*loader.Tables(), version, 1);
      seeds.Add("debug_info_blob_fuzz", payload);
      seeds.Add("debug_info_blob_fuzz", dbgblob::PackDebugInfoBlob(payload));
    }
    // One folder per pack method, matching the unpack targets built once per method.
    for (const auto& [method, target] : {std::pair{shared::kPackLzma, "unpack_lzma_fuzz"},
                                         {shared::kPackHashLz, "unpack_hash_lz_fuzz"},
                                         {shared::kPackLzo, "unpack_lzo_fuzz"},
                                         {shared::kPackZlib, "unpack_zlib_fuzz"}}) {
      const TBytes payload = dbgblob::WriteDebugInfoPayload(*loader.Tables(), 2, 1);
      seeds.Add(target, shared::Pack(payload, method));
      // A second complete stream, packed from only the first 200 bytes.
      seeds.Add(target, shared::Pack(std::span(payload).first(200), method));
    }
  }
  // Covers a file-qualified name before "@", nested members, multi-dimensional indices and a ":3"
  // suffix.
  for (const std::string_view symbol :
       {"../src/meter.c@sPhase[1].aHarm[2].iImag", "aiMatrix[2][3]", "eMeterMode", "kCurve[7]",
        "sPhase[0].sFlags.wCode:3", "auSamples[1].abBytes[3]", "pActive", "aRows[1]",
        "../src/control.c@sOutputs[2].eState", "uSample.sWords.wLow"}) {
    // Selectors 0 and 1 become one and two bytes per address unit through (data[0] & 1) + 1.
    seeds.Add("symbol_path_fuzz", 0, symbol);
    seeds.Add("symbol_path_fuzz", 1, symbol);
  }
}

void Packages(TSeeds& seeds) {
  TSampleSegments sample;
  // Both sizes stay within the 128-byte limit that package_decode_fuzz enforces on every segment.
  for (const std::int32_t segmentSize : {32, 128}) {
    codec::TSettings settings;
    settings.segment_size = segmentSize;
    settings.expected_firmware_code = "KQ200";
    std::vector<std::uint8_t> image;
    if (codec::FirmwarePackage::EncodeImage(settings, sample.List, image) == shared::kCodecOk)
      seeds.Add("package_decode_fuzz", image);
    std::vector<std::string> lines;
    // If writing the hex fails, that size gives no hex seeds, though its package seed may already
    // have been added.
    if (codec::IntelHex::WriteSegments(lines, segmentSize, codec::IntelHex::kAddressModeSegmented,
                                       sample.List) != shared::kCodecOk) {
      continue;
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    // With selector 16, intel_hex_fuzz allows segments of at most 16 bytes; 0 is below 1, so it
    // uses kFallbackSegmentSize.
    seeds.Add("intel_hex_fuzz", static_cast<std::uint8_t>(16), text);
    seeds.Add("intel_hex_fuzz", static_cast<std::uint8_t>(0), text);
  }
}

void Documents(TSeeds& seeds) {
  runtime::TSettings settings;
  const std::string settingsText =
      DocumentText([&](shared::TXmlNode& root) { settings.SaveToXml(root); });
  runtime::TUserAdministration users;
  auto admin = std::make_unique<runtime::TUser>();
  admin->SetName("admin");
  admin->SetAdministrator(true);
  // A child under the administrator makes the seed a nested user tree.
  auto child = std::make_unique<runtime::TUser>();
  child->SetName("service");
  admin->Children().Add(std::move(child));
  users.UserList().Add(std::move(admin));
  const std::string usersText =
      DocumentText([&](shared::TXmlNode& root) { users.UserList().SaveToXml(root); });
  runtime::TComProfile profile;
  const std::string profileText =
      DocumentText([&](shared::TXmlNode& root) { profile.SaveToXml(root); });
  // Selectors 0 to 2 pick the settings, users and profile cases of the model_documents_fuzz
  // switch.
  seeds.Add("model_documents_fuzz", 0, settingsText);
  seeds.Add("model_documents_fuzz", 1, usersText);
  seeds.Add("model_documents_fuzz", 2, profileText);

  // Tables: one with packed inline contents and a desktop, one folder.
  runtime::TWindowItemList tables(runtime::kWindowKindTable);
  auto table = std::make_unique<runtime::TWindowItem>();
  table->SetKind(runtime::kWindowKindTable);
  table->Contents().Children().Add("columns").SetValue("3");
  table->Desktop().Children().Add("left").SetValue("10");
  table->SetSaveBlobContents(true);
  table->Blob().SetPackFormat(runtime::kBlobPackLzo);
  // 64 bytes of 0x5A become blob contents saved inline in LZO form, because of the two calls
  // above.
  table->Blob().Contents().Write(TBytes(64, 0x5A));
  tables.Add(std::move(table));
  auto folder = std::make_unique<runtime::TWindowItem>();
  folder->SetKind(runtime::kWindowKindTable);
  folder->SetFolder(true);
  folder->Children().Add(std::make_unique<runtime::TWindowItem>());
  tables.Add(std::move(folder));
  seeds.Add("model_documents_fuzz", 3, DocumentText([&](shared::TXmlNode& root) {
              tables.SaveToXml(&root, "");
              tables.SaveDesktopToXml(&root);
            }));

  runtime::TFileList files(&runtime::TFileList::CreateAs<runtime::TDebugInfoFileEntry>);
  for (const char* path : {"/fw/a.elf", "/fw/b.elf"}) {
    files.Add(files.ItemClass()());
    files[files.Count() - 1].SetFilePath(path);
  }
  files.SetDefaultFile(1);
  // 4 % 6 matches no case label, so selector 4 reaches the file-list default branch.
  seeds.Add("model_documents_fuzz", 4,
            DocumentText([&](shared::TXmlNode& root) { files.SaveToXml(&root); }));

  // Data items: a parameter array with aliases and a bit field.
  runtime::TDataItem parameter;
  parameter.SetTitle("Limits");
  parameter.SetUsage(shared::iuParam);
  parameter.SetDataType(shared::idtI32);
  // Three elements; SetValuesAsInt(1, 1234) sets the one at index 1.
  parameter.SetCount(3);
  parameter.SetMultiplier(0.1);
  parameter.SetMaximumAsInt(5000);
  parameter.SetValuesAsInt(1, 1234);
  auto alias = std::make_unique<runtime::TValueAlias>(2, "two");
  runtime::TValueAliases aliases;
  aliases.Add(std::move(alias));
  parameter.SetAliases(aliases);
  seeds.Add("model_documents_fuzz", 5,
            DocumentText([&](shared::TXmlNode& root) { parameter.SaveToXml(root, true); }));
  runtime::TDataItem bits;
  bits.SetDataType(shared::idtBitField);
  bits.SetAddress(shared::MakeAddress(0x2000, 3, 4));
  // This seed and the one above pass both values of SaveToXml's second argument.
  seeds.Add("model_documents_fuzz", 5,
            DocumentText([&](shared::TXmlNode& root) { bits.SaveToXml(root, false); }));

  const std::string localization = runtime::TMessageTable::Runtime().LocalizationSave();
  // Variants 0 to 2 reach all three XML variants through data[0] % 3.
  for (std::uint8_t variant = 0; variant < 3; ++variant) {
    seeds.Add("xml_fuzz", variant, settingsText);
    seeds.Add("xml_fuzz", variant, usersText);
    seeds.Add("xml_fuzz", variant, codec::SaveSettings(codec::TSettings{}));
    seeds.Add("xml_fuzz", variant, localization);
  }
  // No selector byte is added, because pascal_format_fuzz reads its whole input as the format.
  for (std::size_t id = 0; id < runtime::res::kResStringCount; ++id) {
    seeds.Add("pascal_format_fuzz",
              runtime::TMessageTable::BuiltInText(static_cast<runtime::res::TResString>(id)));
  }
  // Adds an argument index, a left-justified width, star width and precision, and a doubled
  // percent that the built-in texts may not contain.
  seeds.Add("pascal_format_fuzz", "%1:s %0:-8d|%*.*f|%.3x %u %e %g %n %%");
}

void TargetInformation(TSeeds& seeds) {
  shared::TTargetSystem target;
  target.Name = "Surpio Tesk";
  target.Description = "surplus power controller";
  target.VerText = "1.4.2";
  target.VerTextBL = "boot 1.0";
  target.Features = shared::kFeatureRead | shared::kFeatureBootLoader;
  target.BaseAddress = 0x08000000;
  target.AppStartAddress = 0x08004000;
  // The application range ends one byte below DebugInfoAddress 0x08040000.
  target.AppEndAddress = 0x0803FFFF;
  target.DebugInfoAddress = 0x08040000;
  target.DebugInfoSize = 9000;
  target.DebugInfoCRC = 0xBEEF;
  const TBytes record = target.WriteRecord();
  seeds.Add("target_info_fuzz", record);
  // The header-less form: the record from its version field on.
  seeds.Add("target_info_fuzz", std::span(record).subspan(4));
}

}  // namespace

// Exits with 2 on a wrong argument count and 1 if any step throws, keeping the seeds written
// before that point; otherwise it exits with 0.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  try {
    // One TSeeds object serves all four steps, so its counter keeps file names unique across
    // targets.
    TSeeds seeds{fs::path(argv[1])};
    DebugInformation(seeds);
    Packages(seeds);
    Documents(seeds);
    TargetInformation(seeds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
