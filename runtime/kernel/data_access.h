#pragma once
// Row-based table access for the user administration's table form: find a
// row by a field value, start a new row, read and write named fields of the
// current row, post it.
//
// No database stands behind this layer: it never connects, finds no row and
// no field, appends and posts without storing. Field reads of a missing field
// give false, 0 or an empty text and writes are dropped, so a caller that
// saves by "locate, else append, then write fields" runs to its end. Nothing
// here throws or reports.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/kernel/data_field.h"

namespace surpio::runtime {

class TDataAccess {
 public:
  TDataAccess() = default;

  [[nodiscard]] const std::string& DatabaseName() const noexcept { return FDatabaseName; }
  // Storing a different name (case-sensitive compare) moves a live connection
  // to the new database at once.
  void SetDatabaseName(std::string_view name);

  // Position of the current row; no operation of this layer moves it.
  [[nodiscard]] std::int32_t RecordIndex() const noexcept { return FRecordIndex; }

  [[nodiscard]] const std::string& TableName() const noexcept { return FTableName; }
  void SetTableName(std::string_view name) { FTableName.assign(name); }

  [[nodiscard]] bool Connected() const noexcept;
  // Both answer whether the wanted state holds afterwards.
  bool Connect() noexcept;
  bool Disconnect() noexcept;

  // TableName among the database's tables, ASCII letters compared without case.
  [[nodiscard]] bool TableExists() const;

  // Makes the first row whose field holds value current; false when none does.
  bool Locate(std::string_view fieldName, std::string_view value);
  // Makes a new, empty row current.
  bool Append();
  // Stores the current row.
  void Post();
  // The field of the current row with that name; null when there is none.
  [[nodiscard]] TDataField* FieldByName(std::string_view fieldName);

  [[nodiscard]] bool GetFieldAsBoolean(std::string_view fieldName);
  void SetFieldAsBoolean(std::string_view fieldName, bool value);
  [[nodiscard]] std::int32_t GetFieldAsInteger(std::string_view fieldName);
  void SetFieldAsInteger(std::string_view fieldName, std::int32_t value);
  [[nodiscard]] std::int64_t GetFieldAsLargeInt(std::string_view fieldName);
  void SetFieldAsLargeInt(std::string_view fieldName, std::int64_t value);
  [[nodiscard]] std::string GetFieldAsString(std::string_view fieldName);
  void SetFieldAsString(std::string_view fieldName, std::string_view value);

 private:
  // The database's table names; with no database behind the layer, none.
  [[nodiscard]] std::vector<std::string> TableNames() const;

  std::string FDatabaseName;
  std::int32_t FRecordIndex = 0;
  std::string FTableName;
};

}  // namespace surpio::runtime
