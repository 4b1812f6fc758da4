#pragma once
// One variable of the device's firmware as the runtime sees it: the symbol that
// names it, where it lies, how its values are shown and bounded, and the raw
// bytes of the samples last received for it.
//
// Values are raw: Value, Values and their integer forms are the numbers as they
// lie in target memory (target byte order). Multiplier and Offset apply only
// where a number becomes text or text becomes a number.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/model/base_object.h"
#include "runtime/model/item_number.h"
#include "runtime/model/item_owner.h"
#include "runtime/model/value_alias.h"
#include "shared/base/address_value.h"
#include "shared/base/item_names.h"

namespace surpio::shared {
class TXmlNode;
}

namespace surpio::runtime {

class TDataItem : public TBaseObject {
 public:
  // Set by the owning list when the item is added.
  using TChangeHook =
      std::function<void(TDataItem& sender, bool settingsChanged, bool displayChanged,
                         bool valueChanged, bool minMaxChanged)>;
  using TDataItemEvent = std::function<void(TDataItem& sender)>;

  // Largest element count an item takes; symbols of longer arrays are cut.
  static constexpr std::int32_t kMaxCount = 1 << 20;
  // Largest number of samples an item keeps.
  static constexpr std::int32_t kMaxSampleCount = 1 << 16;

  // Bits of ResetSettings.
  static constexpr std::uint32_t kResetTitle = 0x1;
  static constexpr std::uint32_t kResetUsage = 0x2;
  static constexpr std::uint32_t kResetSymbol = 0x4;
  static constexpr std::uint32_t kResetCount = 0x8;
  static constexpr std::uint32_t kResetDataType = 0x10;
  static constexpr std::uint32_t kResetFormat = 0x20;
  static constexpr std::uint32_t kResetAddress = 0x40;
  static constexpr std::uint32_t kResetAddressOffset = 0x80;
  static constexpr std::uint32_t kResetMultiplier = 0x100;
  static constexpr std::uint32_t kResetOffset = 0x200;
  static constexpr std::uint32_t kResetDigits = 0x400;
  static constexpr std::uint32_t kResetMinimum = 0x800;
  static constexpr std::uint32_t kResetMaximum = 0x1000;
  static constexpr std::uint32_t kResetRetyped = 0x2000;
  static constexpr std::uint32_t kResetValues = 0x4000;
  static constexpr std::uint32_t kResetUnits = 0x8000;
  static constexpr std::uint32_t kResetVisible = 0x10000;

  // A new item: a new identifier, no owning list, the defaults, one
  // zero-filled sample of TotalSize bytes and one sample time.
  TDataItem();
  ~TDataItem() override;

  // ---- Life and ownership ------------------------------------------------

  // Copies the settings and values of another TDataItem through the setters,
  // inside one update bracket; any other source is ignored.
  void Assign(const TBaseObject& source) override;
  // Every setting back to its default (without notification); keeps the id,
  // DataReceived, ValueModified, the owning list, WriteDelayMS, the events and
  // the leading bytes of sample 0.
  void SetDefaults();
  // Calls the setter of every setting whose bit is set with its default, in
  // one update bracket; kResetValues (element values to 0) comes last.
  void ResetSettings(std::uint32_t mask);

  // Makes list (may be null) the owning list. Called by the list when it adds
  // (with itself) and removes or extracts (with null) the item. When another
  // list still holds the item, that list's ExtractItem takes it out first;
  // InvalidArgument when that list keeps it.
  void SetList(TItemOwner* list);
  [[nodiscard]] TItemOwner* GetOwningList() const noexcept { return FOwningList; }
  // The owning list's project; null without one.
  [[nodiscard]] TItemProject* GetProject() const;
  // Position in the owning list; -1 without one.
  [[nodiscard]] int GetIndexInList() const;

  [[nodiscard]] const std::string& GetItemId() const noexcept { return FItemId; }
  // Stores the text in identifier form; no notification, no undo.
  void SetItemId(std::string_view text);
  [[nodiscard]] const std::string& GetDisplayName() const noexcept { return FTitle; }

  void SetChangeHook(TChangeHook hook) { FChangeHook = std::move(hook); }
  void SetOnValueChange(TDataItemEvent event) { FOnValueChange = std::move(event); }
  [[nodiscard]] const TDataItemEvent& GetOnValueChange() const noexcept { return FOnValueChange; }

  // ---- Settings ----------------------------------------------------------
  // Every setter compares first and does nothing for an equal value.

  [[nodiscard]] const std::string& GetTitle() const noexcept { return FTitle; }
  void SetTitle(const std::string& value);
  [[nodiscard]] const std::string& GetSymbol() const noexcept { return FSymbol; }
  void SetSymbol(const std::string& value);
  [[nodiscard]] const std::string& GetCompileUnit() const noexcept { return FCompileUnit; }
  void SetCompileUnit(const std::string& value);
  // "unit@path", or the path alone without a unit.
  [[nodiscard]] std::string GetFullSymbol() const;
  // Splits at the first "@" into CompileUnit and Symbol.
  void SetFullSymbol(const std::string& value);
  [[nodiscard]] shared::TItemUsage GetUsage() const noexcept { return FUsage; }
  void SetUsage(shared::TItemUsage value);
  [[nodiscard]] shared::TItemDataType GetDataType() const noexcept { return FDataType; }
  void SetDataType(shared::TItemDataType value);
  // Storage type of a bit field.
  [[nodiscard]] shared::TItemDataType GetBaseType() const noexcept { return FBaseType; }
  void SetBaseType(shared::TItemDataType value);
  [[nodiscard]] std::int32_t GetCount() const noexcept { return FCount; }
  // Throws InvalidArgument outside 0..kMaxCount.
  void SetCount(std::int32_t value);
  [[nodiscard]] shared::TItemFormat GetFormat() const noexcept { return FFormat; }
  void SetFormat(shared::TItemFormat value);
  [[nodiscard]] std::int32_t GetDigits() const noexcept { return FDigits; }
  void SetDigits(std::int32_t value);

  [[nodiscard]] shared::TAddressValue GetAddress() const noexcept { return FAddress; }
  void SetAddress(shared::TAddressValue value);
  [[nodiscard]] std::uint32_t GetAddressValue() const noexcept;
  [[nodiscard]] std::int32_t GetAddressBitPos() const noexcept;
  [[nodiscard]] std::int32_t GetAddressBitWidth() const noexcept;
  // Each replaces one part of the address value (its low 32 or 8 bits).
  void SetAddressValue(std::uint32_t value);
  void SetAddressBitPos(std::int32_t value);
  void SetAddressBitWidth(std::int32_t value);
  [[nodiscard]] std::int32_t GetAddressOffset() const noexcept { return FAddressOffset; }
  void SetAddressOffset(std::int32_t value);

  // text value = raw value x Multiplier + Offset.
  [[nodiscard]] double GetMultiplier() const noexcept { return FMultiplier; }
  // Refuses 0, infinities and NaN: the multiplier stays (a text could not be
  // read back through a multiplier of 0).
  void SetMultiplier(double value);
  [[nodiscard]] double GetOffset() const noexcept { return FOffset; }
  // Refuses infinities and NaN: the offset stays.
  void SetOffset(double value);
  // A factor kept for the host; never 0.
  [[nodiscard]] double GetScale() const noexcept { return FScale; }
  // Refuses 0, infinities and NaN: the scale stays.
  void SetScale(double value);

  [[nodiscard]] const TItemNumber& GetMinimumNumber() const noexcept { return FMinimum; }
  [[nodiscard]] const TItemNumber& GetMaximumNumber() const noexcept { return FMaximum; }
  void SetMinimumNumber(const TItemNumber& value);
  void SetMaximumNumber(const TItemNumber& value);
  [[nodiscard]] double GetMinimum() const noexcept { return FMinimum.AsFloat(); }
  [[nodiscard]] double GetMaximum() const noexcept { return FMaximum.AsFloat(); }
  [[nodiscard]] std::int64_t GetMinimumAsInt() const noexcept { return FMinimum.AsInt(); }
  [[nodiscard]] std::int64_t GetMaximumAsInt() const noexcept { return FMaximum.AsInt(); }
  void SetMinimum(double value);
  void SetMaximum(double value);
  void SetMinimumAsInt(std::int64_t value);
  void SetMaximumAsInt(std::int64_t value);
  // Parameters are clamped into Minimum..Maximum. Plain assignment.
  [[nodiscard]] bool GetMinMaxCheck() const noexcept { return FMinMaxCheck; }
  void SetMinMaxCheck(bool value) noexcept { FMinMaxCheck = value; }

  [[nodiscard]] const std::string& GetUnits() const noexcept { return FUnits; }
  void SetUnits(const std::string& value);
  [[nodiscard]] bool GetRetyped() const noexcept { return FRetyped; }
  void SetRetyped(bool value);
  [[nodiscard]] bool GetVisible() const noexcept { return FVisible; }
  void SetVisible(bool value);
  // Delay passed with a direct write of an element. Plain assignment.
  [[nodiscard]] std::int32_t GetWriteDelayMS() const noexcept { return FWriteDelayMS; }
  void SetWriteDelayMS(std::int32_t value) noexcept { FWriteDelayMS = value; }

  // Names of an enumeration's values.
  [[nodiscard]] const TValueAliases& GetAliases() const noexcept { return FAliases; }
  void SetAliases(const TValueAliases& value);

  // What symbol resolution reported.
  [[nodiscard]] bool GetSymbolExists() const noexcept { return FSymbolExists; }
  [[nodiscard]] std::int32_t GetSymbolArrayCount() const noexcept { return FSymbolArrayCount; }
  [[nodiscard]] shared::TItemDataType GetSymbolDataType() const noexcept { return FSymbolDataType; }
  [[nodiscard]] std::uint32_t GetPointerSize() const noexcept { return FPointerSize; }

  [[nodiscard]] bool GetDataReceived() const noexcept { return FDataReceived; }
  [[nodiscard]] bool GetValueModified() const noexcept { return FValueModified; }

  // ---- Settings as text (the XML form) -----------------------------------
  // Integer texts read by the integer rule of the XML reader, float texts
  // accept "." and ","; a text that does not convert keeps the setting.

  // The bit suffix only for a bit field.
  [[nodiscard]] std::string GetAddressText() const;
  void SetAddressText(std::string_view text);
  [[nodiscard]] std::string GetAddressOffsetText() const;
  void SetAddressOffsetText(std::string_view text);
  [[nodiscard]] std::string GetCountText() const;
  // A count outside 0..kMaxCount keeps the count too.
  void SetCountText(std::string_view text);
  [[nodiscard]] std::string GetDigitsText() const;
  void SetDigitsText(std::string_view text);
  // "0" or "1"; reading takes the low byte of the integer.
  [[nodiscard]] std::string GetRetypedText() const;
  void SetRetypedText(std::string_view text);
  // General format, 15 digits, always "." as the decimal separator.
  [[nodiscard]] std::string GetMultiplierText() const;
  void SetMultiplierText(std::string_view text);
  [[nodiscard]] std::string GetOffsetText() const;
  void SetOffsetText(std::string_view text);
  [[nodiscard]] std::string GetScaleText() const;
  void SetScaleText(std::string_view text);
  // The bound as value text, with "." as the decimal separator on every
  // locale; "-" (and setting does nothing) in ifAscii. A text that is no
  // value keeps the bound.
  [[nodiscard]] std::string GetMinimumText() const;
  void SetMinimumText(std::string_view text);
  [[nodiscard]] std::string GetMaximumText() const;
  void SetMaximumText(std::string_view text);
  // XML names; an unknown name gives the first enumerator.
  [[nodiscard]] std::string GetUsageXmlName() const;
  [[nodiscard]] std::string GetDataTypeXmlName() const;
  [[nodiscard]] std::string GetBaseTypeXmlName() const;
  [[nodiscard]] std::string GetFormatXmlName() const;
  void SetUsageText(std::string_view text);
  void SetDataTypeText(std::string_view text);
  void SetBaseTypeText(std::string_view text);
  void SetFormatText(std::string_view text);
  // Display names.
  [[nodiscard]] std::string GetUsageName() const;
  [[nodiscard]] std::string GetDataTypeName() const;
  [[nodiscard]] std::string GetFormatName() const;

  // ---- Choice lists ------------------------------------------------------

  [[nodiscard]] int GetUsageChoiceCount() const noexcept { return 3; }
  [[nodiscard]] int GetUsageChoice() const noexcept { return FUsage; }
  [[nodiscard]] std::string GetUsageChoiceName(int index) const;
  void SetUsageChoice(int index);
  // 13, or 0 for a caption.
  [[nodiscard]] int GetDataTypeChoiceCount() const noexcept;
  [[nodiscard]] int GetDataTypeChoice() const noexcept;
  [[nodiscard]] std::string GetDataTypeChoiceName(int index) const;
  void SetDataTypeChoice(int index);
  // The formats the data type allows; 0 for a caption.
  [[nodiscard]] int GetFormatChoiceCount() const noexcept;
  [[nodiscard]] int GetFormatChoice() const noexcept;
  [[nodiscard]] std::string GetFormatChoiceName(int index) const;
  void SetFormatChoice(int index);

  // ---- Type facts --------------------------------------------------------

  [[nodiscard]] std::int32_t GetElementSize() const;
  [[nodiscard]] std::int32_t GetTotalSize() const;
  [[nodiscard]] TItemNumber GetTypeMinimum() const;
  [[nodiscard]] TItemNumber GetTypeMaximum() const;
  [[nodiscard]] bool GetIsSigned() const;
  [[nodiscard]] bool GetIsInteger() const noexcept;
  [[nodiscard]] bool GetIsFloat() const noexcept { return !GetIsInteger(); }
  // Multiplier or Offset (at single precision) differ from 1 and 0 by more than 5e-5.
  [[nodiscard]] bool GetIsScaled() const noexcept;
  // Bytes that hold every alias value: 1, 2 or 4.
  [[nodiscard]] std::int32_t GetEnumSize() const;
  // Largest and smallest alias value (-2147483647 and 2147483647 without aliases).
  [[nodiscard]] std::int32_t GetEnumMaximum() const;
  [[nodiscard]] std::int32_t GetEnumMinimum() const;
  // Byte width inside an idtOther element: PointerSize, else the project's
  // address width, else 1.
  [[nodiscard]] std::int32_t GetOtherWidth() const;
  // The bytes an idtOther element really reads and writes: OtherWidth when it
  // is 1, 2 or 3, else 4.
  [[nodiscard]] std::int32_t GetOtherBytes() const;
  [[nodiscard]] std::int32_t GetBytesPerAddress() const;
  [[nodiscard]] bool GetBigEndian() const;
  [[nodiscard]] bool GetConnected() const;
  // Not a caption, in a project, and placed by address or by a symbol that
  // exists in loaded debug information.
  [[nodiscard]] bool GetCanRead() const;
  [[nodiscard]] bool GetCanWrite() const { return GetCanRead(); }
  // Symbol empty or resolved.
  [[nodiscard]] bool SymbolValid() const noexcept { return FSymbol.empty() || FSymbolExists; }

  // Resolves the symbol through the project's debug information and brings
  // type, count, address, format and bounds into line; true when anything
  // that matters to the host changed. No undo, no notification.
  bool ResolveSymbol();

  // The widest value text in characters.
  [[nodiscard]] std::int32_t GetTextWidth() const;

  // ---- Raw bytes and numbers ---------------------------------------------

  [[nodiscard]] std::uint16_t Swap16(std::uint16_t value) const;
  [[nodiscard]] std::uint32_t Swap24(std::uint32_t value) const;
  [[nodiscard]] std::uint32_t Swap32(std::uint32_t value) const;
  [[nodiscard]] std::uint64_t Swap64(std::uint64_t value) const;
  [[nodiscard]] float RawToF32(std::uint32_t raw) const;
  [[nodiscard]] std::uint32_t F32ToRaw(float value) const;
  [[nodiscard]] double RawToF64(std::uint64_t raw) const;
  [[nodiscard]] std::uint64_t F64ToRaw(double value) const;

  // Element i of buffer; 0 of the item's kind when i or the buffer's length
  // does not hold the element.
  [[nodiscard]] TItemNumber GetRawNumber(std::span<const std::uint8_t> buffer, int i) const;
  // Encodes number into element i; false when i is out of range. An integer
  // element takes the number clamped into the range its bytes hold, a bit
  // field its low bits. Throws InvalidArgument for a number the element
  // cannot take at all (a NaN into an integer element, a Float outside the
  // 64-bit range into a bit field, a value beyond Single into an idtF32
  // element).
  bool SetRawNumber(std::span<std::uint8_t> buffer, int i, const TItemNumber& number) const;
  // Sets every bit of element i that a write of it changes; false when out of range.
  bool SetRawMask(std::span<std::uint8_t> buffer, int i) const;

  // ---- Element values (element i of sample 0) ----------------------------

  [[nodiscard]] TItemNumber GetNumber(int i) const;
  [[nodiscard]] double GetValues(int i) const { return GetNumber(i).AsFloat(); }
  [[nodiscard]] std::int64_t GetValuesAsInt(int i) const { return GetNumber(i).AsInt(); }
  [[nodiscard]] std::string GetValuesAsText(int i) const { return NumberToText(GetNumber(i)); }
  // The local change of element i: stores, clamps a parameter or widens the
  // range of a value, and announces a change.
  void SetNumber(int i, const TItemNumber& number);
  void SetValues(int i, double value) { SetNumber(i, TItemNumber::OfFloat(value)); }
  void SetValuesAsInt(int i, std::int64_t value) { SetNumber(i, TItemNumber::OfInt(value)); }
  // Throws InvalidArgument for a text that holds no value (TextToRaw); an
  // index that is no element changes nothing and reads no text.
  void SetValuesAsText(int i, std::string_view text);

  [[nodiscard]] TItemNumber GetValueNumber() const { return GetNumber(0); }
  [[nodiscard]] double GetValue() const { return GetValues(0); }
  [[nodiscard]] std::int64_t GetValueAsInt() const { return GetValuesAsInt(0); }
  [[nodiscard]] std::string GetValueAsText() const { return GetValuesAsText(0); }
  void SetValueNumber(const TItemNumber& number) { SetNumber(0, number); }
  void SetValue(double value) { SetValues(0, value); }
  void SetValueAsInt(std::int64_t value) { SetValuesAsInt(0, value); }
  void SetValueAsText(std::string_view text) { SetValuesAsText(0, text); }

  // All elements as one ";"-delimited text (an 8-bit ascii array outside the
  // XML form: its zero-terminated string).
  [[nodiscard]] std::string GetAllValuesAsText() const;
  // All elements from one such text. Every item is converted before any
  // element changes, so a text that fails changes nothing.
  void SetAllValuesAsText(std::string_view text);

  // ---- Numbers and text ---------------------------------------------------

  [[nodiscard]] std::string NumberToText(const TItemNumber& number) const;
  // Throws InvalidArgument for a text that holds no value of the item's type
  // and format, and for a result beyond the float range.
  [[nodiscard]] TItemNumber TextToRaw(std::string_view text) const;
  // (the text as a float - Offset) / Multiplier. Throws InvalidArgument for a
  // text that is no number and for a result beyond the Double range.
  [[nodiscard]] double TextToNumber(std::string_view text) const;
  // x x Multiplier + Offset as text: general format with precision digits,
  // or fixed with Digits decimals when Digits >= 0. The locale's decimal
  // separator, "." while the XML mode is set.
  [[nodiscard]] std::string ScaledToText(int precision, double x) const;

  // ---- Bounds -------------------------------------------------------------

  // Clamps element i of buffer (every element for i outside 0..Count-1) into
  // Minimum..Maximum when MinMaxCheck is on and the format is not ifAscii;
  // true when an element changed.
  bool CheckMinMax(std::span<std::uint8_t> buffer, int i) const;
  // Widens Minimum and Maximum to the current values; true when a bound moved.
  bool WidenMinMax();

  // ---- Samples -------------------------------------------------------------

  [[nodiscard]] std::int32_t GetSampleCount() const noexcept { return FSampleCount; }
  // No notification. Throws InvalidArgument outside 0..kMaxSampleCount.
  void SetSampleCount(std::int32_t value);
  // SampleCount arrays of TotalSize bytes and SampleCount times.
  void ResizeSamples();
  // Every sample to TotalSize bytes, keeping its leading bytes.
  void FitSampleSizes();
  // Sample i itself; null when out of range. Valid until the samples change.
  [[nodiscard]] std::vector<std::uint8_t>* GetSampleBytes(int i);
  [[nodiscard]] std::vector<std::uint8_t> GetSampleBytesCopy(int i) const;
  // Reception time (days since 1899-12-30); now when i is out of range.
  [[nodiscard]] double GetSampleTime(int i) const;
  void SetSampleTime(int i, double time);
  // Element j of sample i, unscaled.
  [[nodiscard]] double GetSampleValue(int i, int j) const;
  // Stores x into element j of sample i, without test or clamp, and announces it.
  void SetSampleValue(int i, int j, double x);

  // ---- Reading through the owning list's collection ---------------------

  // The next collection data are taken into the values and announced:
  // ReadRequested := ReadRequested or not flag or the item is a parameter.
  void TriggerRead(bool flag);
  [[nodiscard]] bool GetReadRequested() const noexcept { return FReadRequested; }
  // Adds the item's whole elements to the owning list's read collection;
  // nothing while updating, for an item that cannot be read, or without a
  // thread or a collection of that id.
  void AddToReadCollection();
  // Takes the data that read collection index holds for the item (the
  // project's periodic step). Values and parameters with a read request take
  // them into their samples and announce them (a value also when only its
  // bytes changed); other parameters keep their own values and only mark
  // the data received. Nothing without the read right.
  void UpdateFromCollection(int index);
  void ResetDataReceived() noexcept { FDataReceived = false; }
  // Announces the value as changed (a refresh the host asks for).
  void ForceUpdate();

  // ---- Writing ------------------------------------------------------------
  // A parameter takes the number into its own values (clamped, announced)
  // and reaches the device with its list's parameter write; any other item
  // queues a masked write of the element through the project at once and
  // keeps its bytes until the next read. A write that cannot be made is
  // reported through the owning list, never thrown: an item that cannot be
  // written (caption, no project, unresolved symbol), or a value write
  // without connection or write right.

  // Element i; an index that is no element does nothing.
  void WriteElement(int i, const TItemNumber& number);
  void SetValuesToWrite(int i, double value) { WriteElement(i, TItemNumber::OfFloat(value)); }
  void SetValuesToWriteAsInt(int i, std::int64_t value) {
    WriteElement(i, TItemNumber::OfInt(value));
  }
  // Throws InvalidArgument for a text that holds no value.
  void SetValuesToWriteAsText(int i, std::string_view text);
  void SetValueToWrite(double value) { SetValuesToWrite(0, value); }
  void SetValueToWriteAsInt(std::int64_t value) { SetValuesToWriteAsInt(0, value); }
  void SetValueToWriteAsText(std::string_view text) { SetValuesToWriteAsText(0, text); }
  // Writes text into an 8-bit ascii array (format ifAscii, type idtI8 or
  // idtU8), padded with code 0; a value item sends the whole array in one
  // write. Any other item: nothing.
  void WriteValue(std::string_view text);
  // A level-1 message through the owning list; nothing without one.
  void ReportError(const std::string& text) const;

  // ---- XML form -----------------------------------------------------------

  // Appends the item's settings to node as child elements ("item_id" only
  // with withId); a caption writes its identity and usage only.
  void SaveToXml(shared::TXmlNode& node, bool withId) const;
  // Reads the settings back; missing or unreadable elements keep the
  // current setting. One change processing follows when anything changed.
  void LoadFromXml(const shared::TXmlNode& node);
  // A document with one element "item", saved with the id.
  [[nodiscard]] std::string SaveToXmlText() const;
  // Resets to the defaults and loads when the text's first element is
  // "item"; any other document changes nothing. Throws FormatError for a
  // text that is no XML document.
  void LoadFromXmlText(std::string_view text);

  // Set while the item's XML form is written or read: 8-bit ascii values are
  // then hexadecimal texts, the whole-array text always ";"-delimited, the
  // separators ".", "/" and ":" whatever the locale, and numbers written
  // with the digits they need to read back unchanged.
  [[nodiscard]] bool GetXmlMode() const noexcept { return FXmlFlag; }
  void SetXmlMode(bool value) noexcept { FXmlFlag = value; }

 protected:
  // Change processing: runs when a change is delivered (TBaseObject).
  void DoChanged() override;
  void ProcessChange();
  // Set their flag, call Changed, then CommitUndo.
  void SettingsChanged();
  void DisplayChanged();
  // The value notification: the change hook, then OnValueChange.
  void DoValueChange(bool valueChanged, bool minMaxChanged);
  // The undo record of one settings change.
  void CaptureUndo();
  void CommitUndo();

 private:
  [[nodiscard]] bool IsAsciiArray8() const noexcept;
  // Where element i starts in a buffer; nullopt when i is no element or the
  // buffer does not hold it whole.
  [[nodiscard]] std::optional<std::size_t> ElementStart(std::size_t bufferSize, int i) const;
  // The decimal separator of value texts: the locale's, "." in the XML form.
  [[nodiscard]] std::string TextDecimalSeparator() const;
  [[nodiscard]] std::string ScaledText(int precision, double x, std::string_view separator) const;
  // The XML form of number (x its float value): general format with the
  // digits it needs to convert back to the same element value.
  [[nodiscard]] std::string ExactScaledText(const TItemNumber& number, int precision, double x,
                                            std::string_view separator) const;
  [[nodiscard]] std::string NumberText(const TItemNumber& number, std::string_view separator) const;
  [[nodiscard]] std::string IntegerToText(const TItemNumber& number,
                                          std::string_view separator) const;
  // A bound from its text; nullopt in ifAscii and for a text that is no value.
  [[nodiscard]] std::optional<TItemNumber> BoundFromText(std::string_view text) const;
  [[nodiscard]] std::int64_t FormatTextToInt(std::string_view text) const;
  [[nodiscard]] std::uint64_t BitFieldGet(std::span<const std::uint8_t> element) const;
  void BitFieldSet(std::uint64_t value, std::span<std::uint8_t> element) const;

  std::string FItemId;
  shared::TAddressValue FAddress = 0;
  std::int32_t FAddressOffset = 0;
  shared::TItemDataType FBaseType = shared::idtU8;
  std::int32_t FSampleCount = 1;
  std::string FCompileUnit;
  std::int32_t FCount = 1;
  bool FDataReceived = false;
  shared::TItemDataType FDataType = shared::idtI16;
  std::int32_t FDigits = -1;
  shared::TItemFormat FFormat = shared::ifDec;
  TItemNumber FMaximum;
  TItemNumber FMinimum;
  bool FMinMaxCheck = true;
  double FMultiplier = 1.0;
  double FOffset = 0.0;
  TItemOwner* FOwningList = nullptr;  // not owned
  bool FRetyped = false;
  double FScale = 1.0;
  std::string FSymbol;
  std::int32_t FSymbolArrayCount = 1;
  shared::TItemDataType FSymbolDataType = shared::idtI16;
  bool FSymbolExists = false;
  std::string FTitle;
  std::vector<double> FSampleTimes;
  std::vector<double> FSpareSampleTimes;
  std::string FUnits;
  shared::TItemUsage FUsage = shared::iuValue;
  TValueAliases FAliases;
  std::vector<std::vector<std::uint8_t>> FSamples;
  std::vector<std::vector<std::uint8_t>> FSpareSamples;
  bool FVisible = true;
  std::int32_t FWriteDelayMS = 0;
  TChangeHook FChangeHook;
  TDataItemEvent FOnValueChange;
  bool FDisplayChangedFlag = false;
  std::uint32_t FPointerSize = 0;
  bool FValueModified = false;
  bool FSettingsChangedFlag = false;
  std::string FUndoText;
  bool FReadRequested = false;
  bool FChangeGuard = false;
  mutable bool FXmlFlag = false;  // set while the const SaveToXml runs
};

}  // namespace surpio::runtime
