#pragma once
// Names of enumeration values: one alias and the owning list of them that an
// enumeration data item holds.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/model/base_object.h"
#include "runtime/model/base_object_list.h"

namespace surpio::runtime {

// One enumeration value and its name.
class TValueAlias : public TBaseObject {
 public:
  TValueAlias() = default;
  TValueAlias(std::int32_t value, std::string text) : FValue(value), FText(std::move(text)) {}

  // Copies Value and Text from another TValueAlias; any other source is ignored.
  void Assign(const TBaseObject& source) override;

  [[nodiscard]] std::int32_t Value() const noexcept { return FValue; }
  [[nodiscard]] const std::string& Text() const noexcept { return FText; }
  void SetValue(std::int32_t value);
  void SetText(std::string text);

 protected:
  void DoChanged() override {}  // an alias reports no change

 private:
  std::int32_t FValue = 0;
  std::string FText;
};

// Aliases in the order they were added; values and texts may repeat.
class TValueAliases : public TBaseObjectList<TValueAlias> {
 public:
  TValueAliases() = default;
  ~TValueAliases() override;

  // True when both lists hold, position by position, equal values and
  // texts (letter case counts).
  [[nodiscard]] virtual bool IsEqual(const TValueAliases& other) const;
  // Value of the first alias whose text equals text exactly; 0 when none does.
  [[nodiscard]] std::int32_t TextToValue(std::string_view text) const;
  // Text of the first alias with value; "(value)" in decimal when none has it.
  [[nodiscard]] std::string ValueToText(std::int32_t value) const;

 protected:
  void DoChanged() override {}  // the owning item reports alias changes itself
};

}  // namespace surpio::runtime
