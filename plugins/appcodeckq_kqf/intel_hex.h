#pragma once
// Intel HEX text <-> address segments, as firmware packages carry it.
//
// Reading cuts each contiguous run of data into segments of segmentSize
// bytes (the last of a run holds the rest); a gap, an extended address record
// or the end of the text ends a run. Record types 0 (data), 1 (end of file,
// ignored when read), 2 (extended segment address) and 4 (extended linear
// address) are understood; others are skipped, also after an end-of-file
// record.
//
// Writing produces data records of at most recordSize (clamped to 1..128)
// bytes and an extended address record for the first byte and wherever the
// upper 16 address bits change, then the end-of-file record.
//
// Results are the codec's codes (shared::TAppCodecResult): 0 ok, 2 an empty
// line or an empty list to write, 5 a format error, 6 a checksum error.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/appcodeckq_kqf/segment_list.h"
#include "shared/base/app_segments.h"

namespace surpio::codec::IntelHex {

inline constexpr std::uint8_t kRecordData = 0;
inline constexpr std::uint8_t kRecordEndOfFile = 1;
inline constexpr std::uint8_t kRecordExtendedSegment = 2;
inline constexpr std::uint8_t kRecordExtendedLinear = 4;

// Largest number of data bytes per written record.
inline constexpr std::int32_t kMaxRecordSize = 128;
// Segment size used when the configured one is below 1 (which could never
// close a segment).
inline constexpr std::int32_t kFallbackSegmentSize = 16;
// Budget of runs (data between gaps and extended address records; each may
// end in a segment shorter than the segment size): kFreeRuns, or one per
// kBytesPerRun data bytes when that is more. Real images hold a handful of
// runs; a text of one-byte records at scattered or repeated addresses would
// otherwise make a 20-byte record and a block for every byte it holds.
inline constexpr std::size_t kFreeRuns = 4096;
inline constexpr std::size_t kBytesPerRun = 16;
// Longest line that can be a record: ":", 255 data bytes and the five others
// as pairs, and a trailing single character (ignored). A longer line is a
// format error whatever it holds.
inline constexpr std::size_t kLongestLine = 1 + 2 * (255 + 5) + 1;

// Which extended address records the writer uses.
enum TAddressMode : int {
  // Type 2 below 1 MiB, type 4 from 1 MiB on.
  kAddressModeSegmented = 0,
  // Type 4 always.
  kAddressModeLinear = 1,
};

// Reads the hexadecimal pairs of a line from its second character on:
// (length - 1) / 2 pairs (a trailing single character is ignored; the first
// character is not examined), digits in either case. False when a pair is not
// hexadecimal; bytes then holds what came before it.
[[nodiscard]] bool ReadHexPairs(std::string_view line, std::vector<std::uint8_t>& bytes);

// Reads the record lines of text (split as TLineSplitter does) into segments.
// Every line is converted before any record is used. A line that does not
// begin with ":", has a pair that is not hexadecimal, holds fewer than the
// five fixed bytes or other than the data bytes its length byte announces,
// and an extended address record without exactly two data bytes give 5; an
// empty line gives 2; then a record whose bytes do not sum to 0 modulo 256
// gives 6. A segmentSize below 1 reads as kFallbackSegmentSize. On 0,
// segments holds the list (array trimmed to its count); on any other result
// it is empty. Throws shared::FormatError, with segments empty, when the
// records break the run budget (kFreeRuns).
[[nodiscard]] std::int32_t ReadSegments(std::string_view text, std::int32_t segmentSize,
                                        TSegmentList& segments);

// ReadSegments for text that arrives in parts, as a TLineSplitter consumer:
// the same results, but each line is taken as it comes and only one line is
// held. A line can only settle the result of the lines after it by the order
// above, so the records stop being used at the first checksum, record or
// budget failure (the list is freed then), and the lines stop being read at
// the first line that is no record.
class TSegmentReader {
 public:
  // segments is emptied here and stays empty unless Finish gives 0.
  TSegmentReader(std::int32_t segmentSize, TSegmentList& segments);
  TSegmentReader(const TSegmentReader&) = delete;
  TSegmentReader& operator=(const TSegmentReader&) = delete;
  ~TSegmentReader();

  void Text(std::string_view part);
  void EndLine();
  // The result after the last line; throws the budget's FormatError as
  // ReadSegments does.
  [[nodiscard]] std::int32_t Finish();

 private:
  class TRecords;

  void Take(std::span<const std::uint8_t> record);

  TSegmentList& FSegments;
  std::unique_ptr<TRecords> FRecords;
  std::string FLine;                 // the line so far, cut after kLongestLine
  std::vector<std::uint8_t> FBytes;  // the record bytes of the line
  std::int32_t FLineResult = 0;      // the first line that is no record: 2 or 5
  std::int32_t FRecordResult = 0;    // the first record that fails: 5 or 6
  std::exception_ptr FBudget;        // the run budget broke (before any FRecordResult)
};

// Appends the lines of the segments (in list order) to lines. An empty list
// (count 0 or no array) gives 2 and appends nothing. Throws InvalidArgument
// for a segment without data for its length or one that runs past the
// 32-bit address space.
[[nodiscard]] std::int32_t WriteSegments(std::vector<std::string>& lines, std::int32_t recordSize,
                                         TAddressMode mode, const shared::TAppSegments& segments);

// Appends one record line: ":" and two upper-case hex digits per byte for
// count, address (high byte first), type, the data bytes (zeros when data is
// null) and the checksum. count must not exceed 255.
void WriteRecord(std::vector<std::string>& lines, std::uint8_t type, std::uint16_t address,
                 const std::uint8_t* data, std::size_t count);

}  // namespace surpio::codec::IntelHex
