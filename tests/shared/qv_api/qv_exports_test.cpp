/*
 * Compares the export manifest macro SURPIO_QV_EXPORTS with a golden text file that lists every
 * export and its parameter types in interface order. ManifestExports expands the macro with a
 * stringizing callback, and TypesOf strips the parameter names so both lists share one form.
 * Further tests check conventions of the shapes: Create takes only an out-handle, other exports
 * start with one handle, and every text buffer is followed by its length. They also check that the
 * event setters sit in event-table order, and that a C translation unit expands the same names and
 * tag.
 */
#include "shared/qv_api/qv_exports.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// These three functions are defined in qv_exports_c.c, which expands the manifest as plain C.
extern "C" int SurpioQvCExportCount(void);
extern "C" const char* SurpioQvCExportName(int index);
extern "C" const char* SurpioQvCInterfaceTag(void);

namespace surpio::shared::qv {
namespace {

// One export as a name and its parameter types, joined by ", " with no names.
struct TExportLine {
  std::string Name;
  std::string Types;  // "void*, int32_t, double*"
};

// The parameter list with the names taken off: "(void* item, int32_t index)"
// gives "void*, int32_t".
std::string TypesOf(std::string_view params) {
  // The stringized list keeps its parentheses, so the first and last characters are dropped.
  params.remove_prefix(1);
  params.remove_suffix(1);
  std::string types;
  std::size_t start = 0;
  // The `<=` lets the text after the last comma count as a parameter, and an empty "()" yields one
  // empty type, so the result is "".
  while (start <= params.size()) {
    std::size_t end = params.find(',', start);
    if (end == std::string_view::npos) end = params.size();
    std::string_view param = params.substr(start, end - start);
    while (!param.empty() && param.front() == ' ') param.remove_prefix(1);
    std::size_t nameStart = param.size();
    // Walks back over identifier characters to drop the name: "int32_t index" stops at 8, leaving
    // "int32_t " and then "int32_t".
    while (nameStart > 0 && (std::isalnum(static_cast<unsigned char>(param[nameStart - 1])) ||
                             param[nameStart - 1] == '_')) {
      --nameStart;
    }
    std::string_view type = param.substr(0, nameStart);
    while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
    if (!types.empty()) types += ", ";
    types += type;
    // After the last parameter end equals size, so start passes the size and the loop stops.
    start = end + 1;
  }
  return types;
}

std::vector<TExportLine> ManifestExports() {
  std::vector<TExportLine> lines;
// #params stringizes the whole parenthesized list, so TypesOf receives text such as "(void* item,
// int32_t index)".
#define SURPIO_TEST_LINE(name, params) lines.push_back({#name, TypesOf(#params)});
  SURPIO_QV_EXPORTS(SURPIO_TEST_LINE)
#undef SURPIO_TEST_LINE
  return lines;
}

// The list as the interface's documents give it, with the parameter types
// each family's table names.
std::vector<TExportLine> GoldenExports() {
  // If the file cannot be opened the vector stays empty, and the size assertion below then fails.
  std::ifstream in(SURPIO_TEST_DATA_DIR "/qv_api/qv_exports.txt");
  std::vector<TExportLine> lines;
  std::string line;
  while (std::getline(in, line)) {
    // Blank lines and lines that start with '#' are skipped.
    if (line.empty() || line.front() == '#') continue;
    const std::size_t open = line.find('(');
    // A line "Name(void*, int32_t)" yields the text before '(' as the name and the text between
    // the parentheses as the types.
    lines.push_back({line.substr(0, open), line.substr(open + 1, line.size() - open - 2)});
  }
  return lines;
}

TEST(QvExports, NamesOrderAndSignaturesFollowTheInterface) {
  const std::vector<TExportLine> golden = GoldenExports();
  const std::vector<TExportLine> manifest = ManifestExports();
  // The count of 214 is fixed, so an export added or removed shows here before the per-position
  // checks run.
  ASSERT_EQ(golden.size(), 214u);
  ASSERT_EQ(manifest.size(), golden.size());
  for (std::size_t i = 0; i < golden.size(); ++i) {
    EXPECT_EQ(manifest[i].Name, golden[i].Name) << "position " << i;
    EXPECT_EQ(manifest[i].Types, golden[i].Types) << manifest[i].Name;
    // kExportNames must match the macro expansion at the same index.
    EXPECT_EQ(kExportNames[i], manifest[i].Name);
  }
}

TEST(QvExports, ConventionsOfTheShapes) {
  for (const TExportLine& e : ManifestExports()) {
    const std::string_view name = e.Name;
    // Create takes only the out-handle, while every other export starts with exactly one void*
    // handle.
    if (name.ends_with("Create")) {
      EXPECT_EQ(e.Types, "void**") << name;
    } else {
      EXPECT_TRUE(e.Types.starts_with("void*")) << name;
      EXPECT_FALSE(e.Types.starts_with("void**")) << name;
    }
    if (name.ends_with("Destroy")) {
      EXPECT_EQ(e.Types, "void*") << name;
    }
    // A text result is always the buffer followed by its length.
    std::vector<std::string> types;
    std::stringstream list(e.Types);
    // Splits on commas and removes the single blank that TypesOf puts after each one.
    for (std::string type; std::getline(list, type, ',');) {
      types.push_back(type.starts_with(' ') ? type.substr(1) : type);
    }
    for (std::size_t i = 0; i < types.size(); ++i) {
      if (types[i] != "char*") continue;
      // A char* in last place would have no length after it, and the ASSERT ends the test there.
      ASSERT_LT(i + 1, types.size()) << name;
      EXPECT_EQ(types[i + 1], "int32_t*") << name;
    }
  }
}

TEST(QvExports, EventSettersFollowTheEventTable) {
  ASSERT_EQ(kEventCount, 16u);
  EXPECT_EQ(kEventNames[0], "OnCmdConnect");
  EXPECT_EQ(kEventNames[15], "OnTargetLoginRequest");
  for (std::size_t i = 0; i < kEventCount; ++i) {
    // The 16 setters take export positions 11 to 26, each named by the prefix plus the event name
    // at the same index.
    EXPECT_EQ(std::string(kExportNames[11 + i]),
              std::string(kEventSetterPrefix) + std::string(kEventNames[i]));
  }
}

TEST(QvExports, CSeesTheSameList) {
  ASSERT_EQ(SurpioQvCExportCount(), static_cast<int>(kExportCount));
  for (int i = 0; i < SurpioQvCExportCount(); ++i) {
    EXPECT_EQ(SurpioQvCExportName(i), kExportNames[i]);
  }
  // The C side must return the same tag text as the C++ constant, compared both as strings and
  // against kInterfaceTag.
  EXPECT_STREQ(SurpioQvCInterfaceTag(), "F3C093C0-035B-4C33-BB28-C1FDE270D3B5");
  EXPECT_EQ(kInterfaceTag, SurpioQvCInterfaceTag());
}

}  // namespace
}  // namespace surpio::shared::qv
