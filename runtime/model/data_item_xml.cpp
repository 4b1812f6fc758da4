// The XML form of a data item: one child element per setting, written only
// where the setting differs from its default, read back through the setters.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/model/data_item.h"
#include "runtime/model/flag_guard.h"
#include "shared/base/ascii_case.h"
#include "shared/base/error.h"
#include "shared/base/integer_text.h"
#include "shared/xml/xml.h"

namespace surpio::runtime {

namespace {

// Names of the root element, the numbered alias children and the numbered value children.
constexpr std::string_view kItemElement = "item";
constexpr std::string_view kValueAlias = "value_alias";
constexpr std::string_view kValue = "value";

// The child called name, or null.
const shared::TXmlNode* Child(const shared::TXmlNode& node, std::string_view name) {
  // Looks the child up by name among the direct children only.
  return node.Children().NodeByName(name);
}

// Runs set with the child's text when the child exists; a missing element
// keeps the setting (reading a setting back from its own text could move it).
template <class Set>
void ReadText(const shared::TXmlNode& node, std::string_view name, Set&& set) {
  if (const shared::TXmlNode* child = Child(node, name)) set(child->GetValue());
}

// The index of a "value<i>" element name, or -1.
int ValueIndex(std::string_view name) {
  // The prefix is matched without regard to ASCII case, and at least one character must follow it.
  // For example, "Value12" gives 12, while "value" and "value1a" give -1.
  if (name.size() <= kValue.size() ||
      !shared::SameTextIgnoreAsciiCase(name.substr(0, kValue.size()), kValue)) {
    return -1;
  }
  const std::string_view digits = name.substr(kValue.size());
  // At most 9 digits keeps std::stoi below 2^31, so it cannot overflow.
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return -1;
  }
  return std::stoi(std::string(digits));
}

bool IsZero(const TItemNumber& number) {
  return number.IsInt ? number.Int == 0 : number.Float == 0.0;
}

}  // namespace

void TDataItem::SaveToXml(shared::TXmlNode& node, bool withId) const {
  // All texts below are produced while this guard holds FXmlFlag.
  const TFlagGuard xml(FXmlFlag);
  shared::TXmlNodeList& out = node.Children();
  if (withId) out.Add("item_id").SetValue(FItemId);
  if (!FTitle.empty()) out.Add("name").SetValue(FTitle);
  if (!FSymbol.empty()) out.Add("var_name").SetValue(FSymbol);
  if (!FCompileUnit.empty()) out.Add("compile_unit").SetValue(FCompileUnit);
  out.Add("usage").SetValue(GetUsageXmlName());
  // A caption stores only its identity and usage.
  if (FUsage == shared::iuCaption) return;

  // Defaults are left out: count 1, base type idtU8, offset 0, multiplier 1, digits -1, scale 1,
  // visible true and symbol type idtI16.
  if (FCount != 1) out.Add("array_count").SetAsInteger(FCount);
  out.Add("data_type").SetValue(GetDataTypeXmlName());
  out.Add("format").SetValue(GetFormatXmlName());
  out.Add("address").SetValue(GetAddressText());
  if (FBaseType != shared::idtU8) out.Add("bitfield_base_type").SetValue(GetBaseTypeXmlName());
  if (FAddressOffset != 0) out.Add("address_offset").SetValue(GetAddressOffsetText());
  if (FMultiplier != 1.0) out.Add("multiplier").SetValue(GetMultiplierText());
  if (FOffset != 0.0) out.Add("offset").SetValue(GetOffsetText());
  if (FDigits != -1) out.Add("digits").SetValue(GetDigitsText());
  // Any bound other than 0 is kept, also one between -1 and 1.
  if (!IsZero(FMinimum)) out.Add("min").SetValue(GetMinimumText());
  if (!IsZero(FMaximum)) out.Add("max").SetValue(GetMaximumText());
  if (FRetyped) out.Add("retyped").SetValue("1");
  if (FScale != 1.0) out.Add("scale").SetAsFloat(FScale);
  if (!FUnits.empty()) out.Add("units").SetValue(FUnits);
  if (!FVisible) out.Add("visible").SetAsBoolean(false);
  if (FSymbolExists) out.Add("symbol_exists").SetAsBoolean(true);
  if (FSymbolArrayCount != 1) out.Add("symbol_array_count").SetAsInteger(FSymbolArrayCount);
  if (FSymbolDataType != shared::idtI16) {
    out.Add("symbol_data_type").SetValue(shared::DataTypeToXmlName(FSymbolDataType));
  }
  // Values are always written, even when they are all zero.
  out.Add("values").SetValue(GetAllValuesAsText());
  if (!FAliases.Empty()) {
    shared::TXmlNodeList& aliases = out.Add("value_aliases").Children();
    int k = 0;
    for (const TValueAlias& alias : FAliases) {
      // Aliases are numbered from value_alias0 upward with no gaps, each with its value in a "key"
      // attribute and its text as the element's value.
      shared::TXmlNode& element = aliases.Add(std::string(kValueAlias) + std::to_string(k++));
      element.Attributes().Add("key", std::to_string(alias.Value()));
      element.SetValue(alias.Text());
    }
  }
}

void TDataItem::LoadFromXml(const shared::TXmlNode& node) {
  // Setters run inside one update, so they do not notify one by one; EndUpdate runs on both the
  // normal and the exception path.
  BeginUpdate();
  try {
    {
      const TFlagGuard xml(FXmlFlag);
      ReadText(node, "item_id", [&](const std::string& t) { SetItemId(t); });
      ReadText(node, "name", [&](const std::string& t) { SetTitle(t); });
      ReadText(node, "var_name", [&](const std::string& t) { SetSymbol(t); });
      ReadText(node, "compile_unit", [&](const std::string& t) { SetCompileUnit(t); });
      ReadText(node, "usage", [&](const std::string& t) { SetUsageText(t); });
      ReadText(node, "array_count", [&](const std::string& t) { SetCountText(t); });
      // The base type is read before the data type, so a bit field's size uses its base type from
      // the start.
      ReadText(node, "bitfield_base_type", [&](const std::string& t) { SetBaseTypeText(t); });
      ReadText(node, "data_type", [&](const std::string& t) { SetDataTypeText(t); });
      ReadText(node, "format", [&](const std::string& t) { SetFormatText(t); });
      ReadText(node, "address", [&](const std::string& t) { SetAddressText(t); });
      ReadText(node, "address_offset", [&](const std::string& t) { SetAddressOffsetText(t); });
      ReadText(node, "multiplier", [&](const std::string& t) { SetMultiplierText(t); });
      ReadText(node, "offset", [&](const std::string& t) { SetOffsetText(t); });
      ReadText(node, "digits", [&](const std::string& t) { SetDigitsText(t); });

      // Before the bounds: an enumeration's bounds are read through its aliases.
      if (const shared::TXmlNode* aliases = Child(node, "value_aliases")) {
        // Existing aliases are replaced only when the XML has an alias list.
        FAliases.Clear();
        // Reading stops at the first missing number; for example, with value_alias0, value_alias1
        // and value_alias3, the third is never read.
        for (int k = 0;; ++k) {
          const shared::TXmlNode* element =
              Child(*aliases, std::string(kValueAlias) + std::to_string(k));
          if (element == nullptr) break;
          std::int32_t value = k;
          // The first attribute, whatever its name, gives the value; a missing attribute or text
          // that is not a number falls back to the index k.
          if (element->Attributes().Count() > 0) {
            value = shared::TextToInt32(element->Attributes().Get(0).GetValue()).value_or(k);
          }
          FAliases.Add(std::make_unique<TValueAlias>(value, element->GetValue()));
        }
        FitSampleSizes();  // an enumeration's element size follows its aliases
      }

      ReadText(node, "min", [&](const std::string& t) { SetMinimumText(t); });
      ReadText(node, "max", [&](const std::string& t) { SetMaximumText(t); });
      ReadText(node, "retyped", [&](const std::string& t) { SetRetypedText(t); });
      ReadText(node, "scale", [&](const std::string& t) { SetScaleText(t); });
      ReadText(node, "units", [&](const std::string& t) { SetUnits(t); });
      // The current value serves as the default, so a missing element keeps the setting.
      SetVisible(node.ReadBool("visible", FVisible));
      FSymbolExists = node.ReadBool("symbol_exists", FSymbolExists);
      // A count outside 0..kMaxCount is ignored.
      if (const std::int32_t count = node.ReadInteger("symbol_array_count", FSymbolArrayCount);
          count >= 0 && count <= kMaxCount) {
        FSymbolArrayCount = count;
      }
      ReadText(node, "symbol_data_type", [&](const std::string& t) {
        FSymbolDataType = shared::DataTypeFromXmlName(t);
      });

      // Values last, in the type, count and format just read. A value text
      // that does not convert keeps that value.
      if (const shared::TXmlNode* values = Child(node, "values")) {
        // Values come either as one text for all elements or as numbered "value<i>" children.
        if (values->HasNoChildren()) {
          try {
            SetAllValuesAsText(values->GetValue());
          } catch (const shared::Error&) {
          }
        } else {
          std::vector<bool> done(static_cast<std::size_t>(FCount), false);
          for (const shared::TXmlNode& element : values->Children()) {
            const int i = ValueIndex(element.Name());
            // Names that are not numbered values, indexes beyond the count, and repeated indexes
            // are skipped.
            if (i < 0 || i >= FCount || done[static_cast<std::size_t>(i)]) continue;
            done[static_cast<std::size_t>(i)] = true;  // the first of a name counts
            try {
              SetValuesAsText(i, element.GetValue());
            } catch (const shared::Error&) {
            }
          }
        }
      }
    }
    // The XML mode ends before the change is processed: listeners must see
    // the item's ordinary texts.
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

std::string TDataItem::SaveToXmlText() const {
  shared::TXml document;
  SaveToXml(document.Nodes().Add(kItemElement), true);
  return document.GetText();
}

void TDataItem::LoadFromXmlText(std::string_view text) {
  shared::TXml document;
  document.SetText(text);
  // An empty document or a root with another name changes nothing, not even the defaults.
  if (document.Nodes().Count() == 0) return;
  const shared::TXmlNode& first = document.Nodes().GetNode(0);
  if (!shared::SameTextIgnoreAsciiCase(first.Name(), kItemElement)) return;
  // Defaults come first, so settings absent from the XML take their defaults instead of keeping
  // the item's old values.
  SetDefaults();
  LoadFromXml(first);
}

}  // namespace surpio::runtime
