#pragma once
// Writing files that hold secrets (passwords, scrambled log-in data): only
// the owner may read them.

#include <string>
#include <string_view>

namespace surpio::runtime {

// Replaces fileName by text, readable and writable by the owner only (0600),
// also when the file existed with wider rights. The text goes to a new file
// beside it first, which then takes the name, so a failed write leaves the
// old file as it was. Throws IoError on failure.
void WriteOwnerOnlyFile(const std::string& fileName, std::string_view text);

}  // namespace surpio::runtime
