/*
 * Converts Intel HEX record lines into address segments and segments back into record lines.
 * TSegmentReader takes lines from a TLineSplitter through Text and EndLine, checks each line's
 * shape and hex pairs, then checks the record's checksum and passes it to TRecords. TRecords
 * gathers contiguous data bytes in a pending buffer and cuts them into segments in the shared
 * TSegmentList. The first line failure, record failure or budget failure is kept, and Finish
 * reports them in that order before it closes the last run. WriteSegments walks every byte of
 * every segment into data records with extended address records between them, and WriteRecord
 * formats each record line.
 */
#include "plugins/appcodeckq_kqf/intel_hex.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string>

#include "plugins/appcodeckq_kqf/line_splitter.h"
#include "shared/base/byte_order.h"
#include "shared/base/error.h"
#include "shared/base/integer_text.h"
#include "shared/plugin/plugin_interface.h"

namespace surpio::codec::IntelHex {

namespace {

// Bytes of a record besides its data: length, two address bytes, type, checksum.
constexpr std::size_t kRecordOverhead = 5;

}  // namespace

// The reader's state while it walks the records.
class TSegmentReader::TRecords {
 public:
  TRecords(std::uint32_t segmentSize, TSegmentList& segments)
      : FSegmentSize(segmentSize), FSegments(segments) {}

  // One record whose size and checksum were checked; false for a format error.
  bool Take(std::span<const std::uint8_t> record) {
    // EndLine has already checked that the size is n + 5, so the data span from index 4 stays
    // inside the record and leaves out the final checksum byte.
    const std::uint8_t n = record[0];
    const std::uint8_t type = record[3];
    const std::span<const std::uint8_t> data = record.subspan(4, n);
    switch (type) {
      case kRecordData: {
        const auto offset =
            static_cast<std::uint32_t>(shared::LoadUnsigned(record.subspan(1), 2, true));
        // A data record that does not start at the next address ends the run. Otherwise one full
        // segment is closed once the pending bytes reach the segment size, so every segment but
        // the last of a run is exactly FSegmentSize bytes. Example with size 16: records of 16
        // bytes at 0x0000 and 0x0010 close one segment at address 0 when the second arrives.
        if (Pending() > 0 && offset != FNextAddress) {
          FlushAll();
        } else if (Pending() > 0 && Pending() >= FSegmentSize) {
          FlushSegment();
        }
        // This can pass 0xFFFF. For example, 16 bytes at offset 0xFFF0 give 0x10000, so a record
        // at offset 0 that follows no longer matches and starts a new run.
        FNextAddress = offset + n;
        FPending.insert(FPending.end(), data.begin(), data.end());
        FDataBytes += n;
        return true;
      }
      // The pending bytes are flushed before FBase changes, because FlushSegment works out their
      // address from the current base. The base is two big-endian bytes; type 2 scales it by 16
      // and type 4 by 65536.
      case kRecordExtendedSegment:
      case kRecordExtendedLinear:
        if (n != 2) return false;
        FlushAll();
        FBase = static_cast<std::uint32_t>(shared::LoadUnsigned(data, 2, true));
        FMultiplier = type == kRecordExtendedSegment ? 16u : 65536u;
        return true;
      default:
        return true;  // end of file and unknown types carry nothing we use
    }
  }

  // This closes the last run, which can still throw the budget error. It then trims the list's
  // array to its count.
  void Finish() {
    FlushAll();
    FSegments.Trim();
  }

 private:
  [[nodiscard]] std::size_t Pending() const noexcept { return FPending.size() - FHead; }

  // Closes one segment from the front of the pending bytes. The pending bytes
  // always end at the next address, which gives the address of their first.
  void FlushSegment() {
    const std::size_t pending = Pending();
    const std::size_t length = std::min<std::size_t>(FSegmentSize, pending);
    // Example: a type 2 base of 0x1000 gives 0x10000. With FNextAddress 0x20 and 32 pending bytes,
    // the first pending byte lands at 0x10000.
    const std::uint32_t address =
        FBase * FMultiplier + FNextAddress -
        static_cast<std::uint32_t>(pending);  // 32-bit wrap as the device sees it
    FSegments.Add(address, std::span<const std::uint8_t>(FPending).subspan(FHead, length));
    FHead += length;
    // Consumed bytes are erased only once they are more than half the buffer, so long runs do not
    // shift the vector after every segment.
    if (FHead == FPending.size()) {
      FPending.clear();
      FHead = 0;
    } else if (FHead > FPending.size() / 2) {
      FPending.erase(FPending.begin(), FPending.begin() + static_cast<std::ptrdiff_t>(FHead));
      FHead = 0;
    }
  }

  // Ends a run: closes all pending bytes.
  void FlushAll() {
    if (Pending() == 0) return;
    // The run is rejected only when it passes both limits. Example: 5000 runs over 100000 data
    // bytes are allowed, since 100000 / 16 = 6250.
    ++FRuns;
    if (FRuns > kFreeRuns && FRuns > FDataBytes / kBytesPerRun) {
      throw shared::FormatError(
          "Intel HEX text holds " + std::to_string(FRuns) + " separate runs for " +
          std::to_string(FDataBytes) + " data bytes so far; at most " + std::to_string(kFreeRuns) +
          " runs, or one per " + std::to_string(kBytesPerRun) + " data bytes, are accepted");
    }
    while (Pending() > 0) FlushSegment();
  }

  std::uint32_t FSegmentSize;
  TSegmentList& FSegments;
  std::uint32_t FBase = 0;
  // A multiplier of 0 means data before any extended address record is placed by its 16-bit offset
  // alone.
  std::uint32_t FMultiplier = 0;
  // Offset of the last data record plus its length; may exceed 16 bits.
  std::uint32_t FNextAddress = 0;
  std::vector<std::uint8_t> FPending;
  std::size_t FHead = 0;  // bytes before this index have left the pending bytes
  std::size_t FRuns = 0;
  std::size_t FDataBytes = 0;
};

namespace {

// Only the low nibble is used, so a caller can pass a whole byte to get its low digit.
char HexUpper(unsigned nibble) noexcept { return "0123456789ABCDEF"[nibble & 0xFu]; }

}  // namespace

// A line under 3 characters yields no bytes and true; EndLine then rejects it for holding fewer
// than five bytes. Pair i is read from characters 1 + 2i and 2 + 2i.
bool ReadHexPairs(std::string_view line, std::vector<std::uint8_t>& bytes) {
  if (line.size() < 3) return true;
  const std::size_t pairs = (line.size() - 1) / 2;
  for (std::size_t i = 0; i < pairs; ++i) {
    const int high = shared::HexDigitValue(line[1 + 2 * i]);
    const int low = shared::HexDigitValue(line[2 + 2 * i]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return true;
}

// Finish on the splitter ends a last line that has no line break before the reader gives its
// result.
std::int32_t ReadSegments(std::string_view text, std::int32_t segmentSize, TSegmentList& segments) {
  TSegmentReader reader(segmentSize, segments);
  TLineSplitter lines(reader);
  lines.Feed(text);
  lines.Finish();
  return reader.Finish();
}

// A segment size below 1 is replaced here, so TRecords always gets at least 1.
TSegmentReader::TSegmentReader(std::int32_t segmentSize, TSegmentList& segments)
    : FSegments(segments),
      FRecords(std::make_unique<TRecords>(
          segmentSize < 1 ? kFallbackSegmentSize : static_cast<std::uint32_t>(segmentSize),
          segments)) {
  FSegments.Clear();
  FLine.reserve(kLongestLine + 1);
}

TSegmentReader::~TSegmentReader() = default;

void TSegmentReader::Text(std::string_view part) {
  // After the first line that is no record, later text is dropped and Finish reports that line.
  if (FLineResult != 0) return;
  // One character beyond the longest record keeps a longer line what it is.
  const std::size_t room = kLongestLine + 1 - std::min(FLine.size(), kLongestLine + 1);
  FLine.append(part.substr(0, room));
}

void TSegmentReader::EndLine() {
  if (FLineResult != 0) return;
  const std::string_view line = FLine;
  // Every line must be a record before any record counts.
  if (line.empty()) {
    FLineResult = shared::kCodecError;
  } else if (line.front() != ':') {
    FLineResult = shared::kCodecFormatError;
  } else {
    FBytes.clear();
    // A record must hold exactly what its length byte announces.
    if (!ReadHexPairs(line, FBytes) || FBytes.size() < kRecordOverhead ||
        FBytes.size() != FBytes[0] + kRecordOverhead) {
      FLineResult = shared::kCodecFormatError;
    }
  }
  FLine.clear();
  if (FLineResult != 0) {
    FSegments.Clear();
    return;
  }
  // Lines are still checked after a record or budget failure, so a later line that is no record
  // still settles the result, as Finish checks FLineResult first.
  if (FRecordResult == 0 && !FBudget) Take(FBytes);
}

void TSegmentReader::Take(std::span<const std::uint8_t> record) {
  // A record is valid when all its bytes, checksum included, sum to 0 modulo 256. For example, 01
  // + FF in ":00000001FF" gives 0x100.
  std::uint8_t sum = 0;
  for (const std::uint8_t b : record) sum = static_cast<std::uint8_t>(sum + b);
  try {
    if (sum != 0) {
      FRecordResult = shared::kCodecChecksumError;
    } else if (!FRecords->Take(record)) {
      FRecordResult = shared::kCodecFormatError;
    }
  } catch (const shared::FormatError&) {
    FBudget = std::current_exception();
  } catch (...) {
    FSegments.Clear();
    throw;
  }
  if (FRecordResult != 0 || FBudget) FSegments.Clear();
}

std::int32_t TSegmentReader::Finish() {
  if (FLineResult != 0) return FLineResult;
  if (FBudget) std::rethrow_exception(FBudget);
  if (FRecordResult != 0) return FRecordResult;
  try {
    FRecords->Finish();
  } catch (...) {
    FSegments.Clear();
    throw;
  }
  return shared::kCodecOk;
}

std::int32_t WriteSegments(std::vector<std::string>& lines, std::int32_t recordSize,
                           TAddressMode mode, const shared::TAppSegments& segments) {
  if (segments.Count == 0 || segments.Segments == nullptr) return shared::kCodecError;
  const std::span<const shared::TAppSegment> list(segments.Segments, segments.Count);
  for (const shared::TAppSegment& segment : list) {
    if (segment.Length > 0 && segment.Data == nullptr)
      throw shared::InvalidArgument("segment without data");
    // The sum is taken in 64 bits so that Address + Length cannot wrap. All segments are checked
    // before anything is written.
    if (std::uint64_t{segment.Address} + segment.Length > std::uint64_t{1} << 32) {
      throw shared::InvalidArgument("segment runs past the 32-bit address space");
    }
  }

  const std::size_t maxRecord = static_cast<std::size_t>(std::clamp(recordSize, 1, kMaxRecordSize));
  // Lines are gathered in a local vector and appended only on success, so a throw leaves the
  // caller's lines as they were.
  std::vector<std::string> out;
  std::vector<std::uint8_t> buffer;
  buffer.reserve(maxRecord);
  std::uint32_t previous = 0;
  std::uint32_t recordStart = 0;
  bool first = true;
  for (const shared::TAppSegment& segment : list) {
    for (std::uint32_t i = 0; i < segment.Length; ++i) {
      const std::uint32_t address = segment.Address + i;
      // For the first byte, previous is 0 and means nothing; the first flag forces the extended
      // address record anyway.
      const bool upperChanges = (address >> 16) != (previous >> 16);
      if (first) recordStart = address;
      // The open data record is written before any extended address record, so it keeps the base
      // it was gathered under.
      if (!buffer.empty() &&
          (buffer.size() >= maxRecord || address != previous + 1 || upperChanges)) {
        WriteRecord(out, kRecordData, static_cast<std::uint16_t>(recordStart), buffer.data(),
                    buffer.size());
        buffer.clear();
        recordStart = address;
      }
      if (first || upperChanges) {
        std::uint8_t value[2];
        // Type 2 can only carry address bits 16-19, so addresses from 0x100000 on always use type
        // 4. Example in segmented mode: 0x23456 gives base 0x2000; the reader computes 0x2000 * 16
        // + 0x3456 = 0x23456.
        if (mode == kAddressModeLinear || address >= 0x100000u) {
          shared::StoreUnsigned(address >> 16, 2, true, value);
          WriteRecord(out, kRecordExtendedLinear, 0, value, 2);
        } else {
          // The 64 KiB base divided by 16: address bits 16-19 in bits 12-15.
          const std::uint16_t base = static_cast<std::uint16_t>(((address >> 16) & 0xFu) << 12);
          shared::StoreUnsigned(base, 2, true, value);
          WriteRecord(out, kRecordExtendedSegment, 0, value, 2);
        }
      }
      first = false;
      buffer.push_back(segment.Data[i]);
      previous = address;
    }
  }
  if (!buffer.empty()) {
    WriteRecord(out, kRecordData, static_cast<std::uint16_t>(recordStart), buffer.data(),
                buffer.size());
  }
  // The end-of-file record is written even when every segment has length 0.
  WriteRecord(out, kRecordEndOfFile, 0, nullptr, 0);

  lines.insert(lines.end(), std::make_move_iterator(out.begin()),
               std::make_move_iterator(out.end()));
  return shared::kCodecOk;
}

void WriteRecord(std::vector<std::string>& lines, std::uint8_t type, std::uint16_t address,
                 const std::uint8_t* data, std::size_t count) {
  if (count > std::numeric_limits<std::uint8_t>::max())
    throw shared::InvalidArgument("record too long");
  std::string line;
  line.reserve(1 + 2 * (count + kRecordOverhead));
  line.push_back(':');
  std::uint8_t sum = 0;
  const auto put = [&](std::uint8_t b) {
    sum = static_cast<std::uint8_t>(sum + b);
    line.push_back(HexUpper(b >> 4));
    line.push_back(HexUpper(b));
  };
  put(static_cast<std::uint8_t>(count));
  put(static_cast<std::uint8_t>(address >> 8));
  put(static_cast<std::uint8_t>(address));
  put(type);
  for (std::size_t i = 0; i < count; ++i) put(data != nullptr ? data[i] : 0);
  // The checksum is the two's complement of the sum, so the whole record sums to 0 as Take
  // requires. For example, the end-of-file record sums to 01 and gets FF.
  put(static_cast<std::uint8_t>(-sum));
  lines.push_back(std::move(line));
}

}  // namespace surpio::codec::IntelHex
