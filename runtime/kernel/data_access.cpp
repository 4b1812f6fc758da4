/*
 * Row access with no store behind it. Connected is always false, so Connect answers false,
 * Disconnect answers true, TableNames is empty and TableExists is false. Locate never finds a row,
 * Append reports success, Post does nothing and FieldByName gives null. As a result, every typed
 * getter falls back to false, 0 or an empty string, and every setter is dropped. The getters and
 * setters reach fields only through FieldByName.
 */
#include "runtime/kernel/data_access.h"

#include <algorithm>

#include "shared/base/ascii_case.h"

namespace surpio::runtime {

// Only a changed name is stored. Because Connected is always false here, the reconnect branch does
// not run.
void TDataAccess::SetDatabaseName(std::string_view name) {
  if (name == FDatabaseName) return;
  FDatabaseName.assign(name);
  if (Connected()) {
    Disconnect();
    Connect();
  }
}

bool TDataAccess::Connected() const noexcept { return false; }  // no database to hold

bool TDataAccess::Connect() noexcept { return Connected(); }

bool TDataAccess::Disconnect() noexcept { return !Connected(); }

std::vector<std::string> TDataAccess::TableNames() const { return {}; }

// Only ASCII letters are compared without case, so "Users" matches "USERS".
bool TDataAccess::TableExists() const {
  const std::vector<std::string> names = TableNames();
  return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
    return shared::SameTextIgnoreAsciiCase(name, FTableName);
  });
}

bool TDataAccess::Locate(std::string_view /*fieldName*/, std::string_view /*value*/) {
  return false;
}

bool TDataAccess::Append() { return true; }

void TDataAccess::Post() {}

TDataField* TDataAccess::FieldByName(std::string_view /*fieldName*/) { return nullptr; }

bool TDataAccess::GetFieldAsBoolean(std::string_view fieldName) {
  const TDataField* field = FieldByName(fieldName);
  return field != nullptr && field->AsBoolean();
}

void TDataAccess::SetFieldAsBoolean(std::string_view fieldName, bool value) {
  if (TDataField* field = FieldByName(fieldName)) field->SetAsBoolean(value);
}

std::int32_t TDataAccess::GetFieldAsInteger(std::string_view fieldName) {
  const TDataField* field = FieldByName(fieldName);
  return field != nullptr ? field->AsInteger() : 0;
}

void TDataAccess::SetFieldAsInteger(std::string_view fieldName, std::int32_t value) {
  if (TDataField* field = FieldByName(fieldName)) field->SetAsInteger(value);
}

std::int64_t TDataAccess::GetFieldAsLargeInt(std::string_view fieldName) {
  const TDataField* field = FieldByName(fieldName);
  return field != nullptr ? field->AsLargeInt() : 0;
}

void TDataAccess::SetFieldAsLargeInt(std::string_view fieldName, std::int64_t value) {
  if (TDataField* field = FieldByName(fieldName)) field->SetAsLargeInt(value);
}

std::string TDataAccess::GetFieldAsString(std::string_view fieldName) {
  const TDataField* field = FieldByName(fieldName);
  return field != nullptr ? field->AsString() : std::string();
}

void TDataAccess::SetFieldAsString(std::string_view fieldName, std::string_view value) {
  if (TDataField* field = FieldByName(fieldName)) field->SetAsString(value);
}

}  // namespace surpio::runtime
