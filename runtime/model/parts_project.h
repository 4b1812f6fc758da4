#pragma once
// What a project's window items, their binary contents, its file lists and
// its resource storage need of the project, as one small interface: the
// project implements it, tests use a fake.

#include <cstdint>
#include <string>

namespace surpio::runtime {

class TWindowItemList;

class TPartsProject {
 public:
  virtual ~TPartsProject() = default;

  // The project's path; its directory part is the project folder. Empty for a
  // project that has no file yet.
  [[nodiscard]] virtual std::string GetFileName() const = 0;
  // The directory part of GetFileName(), ending with "/"; empty when it has none.
  [[nodiscard]] virtual std::string GetDirectory() const = 0;
  // The project's list of window items of kind: 4 tables, 5 charts,
  // 6 desktops, 9 scripts; null for every other kind. Owned by the project.
  [[nodiscard]] virtual TWindowItemList* WindowListOfKind(std::uint8_t kind) = 0;
  // The project group's progress step; nothing while the project has no group.
  virtual void ProgressStep(const std::string& caption, std::uint8_t kind, std::int32_t value) = 0;
};

}  // namespace surpio::runtime
