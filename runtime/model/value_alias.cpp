/*
 * Alias setters store a value and call Changed only when it differs from the current one. The
 * list's lookups scan the aliases in order and return on the first match, so for repeated texts or
 * values the earliest alias wins.
 */
#include "runtime/model/value_alias.h"

#include <utility>

namespace surpio::runtime {

void TValueAlias::Assign(const TBaseObject& source) {
  const auto* alias = dynamic_cast<const TValueAlias*>(&source);
  // A source that is not a TValueAlias, or is this alias itself, is ignored; otherwise both
  // setters run inside one update bracket.
  if (alias == nullptr || alias == this) return;
  WithUpdate([&] {
    SetValue(alias->FValue);
    SetText(alias->FText);
  });
}

void TValueAlias::SetValue(std::int32_t value) {
  if (value == FValue) return;
  FValue = value;
  Changed();
}

void TValueAlias::SetText(std::string text) {
  if (text == FText) return;
  FText = std::move(text);
  Changed();
}

TValueAliases::~TValueAliases() { DestroyItems(); }

bool TValueAliases::IsEqual(const TValueAliases& other) const {
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i) {
    const TValueAlias& a = (*this)[i];
    const TValueAlias& b = other[i];
    if (a.Value() != b.Value() || a.Text() != b.Text()) return false;
  }
  return true;
}

std::int32_t TValueAliases::TextToValue(std::string_view text) const {
  for (const TValueAlias& alias : *this) {
    if (alias.Text() == text) return alias.Value();
  }
  return 0;
}

std::string TValueAliases::ValueToText(std::int32_t value) const {
  for (const TValueAlias& alias : *this) {
    if (alias.Value() == value) return alias.Text();
  }
  // A value with no alias falls back to its decimal form in brackets: 7 gives "(7)" and -3 gives
  // "(-3)".
  return "(" + std::to_string(value) + ")";
}

}  // namespace surpio::runtime
