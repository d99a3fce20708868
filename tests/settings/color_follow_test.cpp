// SPDX-License-Identifier: MIT
// GetTemperFollowValue over hives prepared through the platform's writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <locale>
#include <ostream>
#include <string>
#include <vector>

#include "hive_writer.h"
#include "mirrowen.h"
#include "reg_text.h"
#include "settings/settings_keys.h"

namespace mirrowen_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Prepares stored settings and checks what one GetTemperFollowValue call makes of them. A test
// lists Setting values, Apply writes them through a HiveWriter, and the call's result, colour
// setting and three factors are compared with the expected ones. ColorFollowTest does this for a
// table of cases; the tests after it cover null pointers, repeated calls and the global locale.
// Outputs start at 7, a value no table row expects, so an output the call leaves alone is noticed.
// Settings have to be applied before the call, which reads them as it runs.
const std::u16string kColorFollowKey = mirrowen::kColorFollowKey;
const std::u16string kPrinterKey = mirrowen::kPrinterKey;
constexpr const char16_t* kRed = mirrowen::kRedFactorValue;
constexpr const char16_t* kGreen = mirrowen::kGreenFactorValue;
constexpr const char16_t* kBlue = mirrowen::kBlueFactorValue;

// Every letter in the other case.
std::u16string OtherCase(std::u16string text) {
    // Only ASCII letters change; digits and backslashes pass through. The arithmetic is done in
    // int, hence the casts: u'a' is 0x61, and 0x61 - 0x61 + 0x41 gives 0x41, u'A'.
    for (char16_t& c : text) {
        c = c >= u'a' && c <= u'z'   ? static_cast<char16_t>(c - u'a' + u'A')
            : c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a')
                                     : c;
    }
    return text;
}

// Registry type numbers for Raw. They label the bytes without deciding how a factor is read: the
// row that stores "0.5" as kTypeBinary still expects 0.5.
constexpr std::uint32_t kTypeString = 1;
constexpr std::uint32_t kTypeBinary = 3;
constexpr std::uint32_t kTypeDword = 4;
constexpr std::uint32_t kTypeQword = 11;

// One value to put into a hive before the call.
struct Setting {
    // Selects the fields Apply reads: number for kDword, text for kString, type and data for kRaw.
    // The remaining ones hold zero or empty fillers.
    enum Kind { kDword, kString, kRaw } kind;
    Hive hive;
    std::u16string key;
    std::u16string name;
    std::uint32_t number;
    std::u16string text;
    std::uint32_t type;
    // A number's bytes go lowest first: {0x34, 0x12} is expected back as 0x1234. An empty list
    // still makes a value that exists: as manual setting it counts as 0 and means off, whereas a
    // missing one is an error.
    Bytes data;
};

Setting Dword(Hive hive, const std::u16string& key, const std::u16string& name,
              std::uint32_t number) {
    // The initialiser goes by position, here and in Raw and Text, so a change to the order of
    // Setting's fields has to be made in all three.
    return {Setting::kDword, hive, key, name, number, {}, 0, {}};
}
// Stores exactly the bytes given, with no closing zero added. That is how 128 characters fit into
// the 256 bytes offered for a factor, while the same text through Factor does not fit and gives 0.
Setting Raw(Hive hive, const std::u16string& key, const std::u16string& name, std::uint32_t type,
            const Bytes& data) {
    return {Setting::kRaw, hive, key, name, 0, {}, type, data};
}
// Also serves for a number stored as text: the mode u"2" is read as the character code 0x32, which
// is 50, so it selects automatic mode and not manual mode 2.
Setting Text(Hive hive, const std::u16string& key, const std::u16string& name,
             const std::u16string& text) {
    return {Setting::kString, hive, key, name, 0, text, 0, {}};
}
// In the rows below 0 is off, 2 is manual, and other numbers that can be read, such as 1 or 7, are
// automatic.
Setting Mode(std::uint32_t mode) {
    return Dword(Hive::kCurrentUser, kColorFollowKey, mirrowen::kModeValue, mode);
}
Setting Manual(std::uint32_t cct) {
    return Dword(Hive::kCurrentUser, kColorFollowKey, mirrowen::kManualCctValue, cct);
}
// Counts only in automatic mode: with Mode(2), Manual(4000) and Sensor(6500) the expected setting
// is 4000.
Setting Sensor(std::uint32_t cct) {
    return Dword(Hive::kLocalMachine, kPrinterKey, mirrowen::kSensorCctValue, cct);
}
// Factors are stored as text and limited to 0 through 1 when read: "1.5" gives 1 and "-0.2" gives
// 0.
Setting Factor(const std::u16string& name, const std::u16string& text) {
    return Text(Hive::kLocalMachine, kPrinterKey, name, text);
}

// Writes in list order and leaves earlier values in place, so a second Apply on the same writer
// changes only the values it names.
void Apply(HiveWriter& writer, const std::vector<Setting>& settings) {
    for (const Setting& s : settings) {
        switch (s.kind) {
            case Setting::kDword:
                writer.SetDword(s.hive, s.key, s.name, s.number);
                break;
            case Setting::kString:
                writer.SetString(s.hive, s.key, s.name, s.text);
                break;
            case Setting::kRaw:
                writer.SetRaw(s.hive, s.key, s.name, s.type, s.data);
                break;
        }
    }
}

// One row: the values stored beforehand, then the result and both outputs expected from a single
// call. The name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
struct FollowCase {
    const char* name;
    std::vector<Setting> settings;
    std::int32_t expectedResult;
    std::int32_t expectedCct;
    RgbTriple expectedFactors;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the object's
// raw bytes.
void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

// Compares exactly, without a tolerance: a factor read from the text "0.9" has to be the same
// number as the literal 0.9.
void ExpectTriple(const RgbTriple& actual, const RgbTriple& expected) {
    EXPECT_EQ(actual.red, expected.red);
    EXPECT_EQ(actual.green, expected.green);
    EXPECT_EQ(actual.blue, expected.blue);
}

// Factors expected together with the setting 5000 whenever the result is off or an error.
const RgbTriple kUnset = {1, 1, 1};
// Factors expected in manual mode, and in automatic mode when no factor can be read.
const RgbTriple kNone = {0, 0, 0};

class ColorFollowTest : public ::testing::TestWithParam<FollowCase> {};

TEST_P(ColorFollowTest, ReadsSettings) {
    const FollowCase& c = GetParam();
    const std::unique_ptr<HiveWriter> writer = MakeHiveWriter();
    Apply(*writer, c.settings);
    RgbTriple factors = {7, 7, 7};
    std::int32_t cct = 7;
    EXPECT_EQ(GetTemperFollowValue(&factors, &cct), c.expectedResult);
    EXPECT_EQ(cct, c.expectedCct);
    ExpectTriple(factors, c.expectedFactors);
}

// A text of `length` characters: "0.5" and then zeros.
std::u16string LongFactor(std::size_t length) { return u"0.5" + std::u16string(length - 3, u'0'); }

const Hive kUser = Hive::kCurrentUser;
const Hive kMachine = Hive::kLocalMachine;

// The rows show that the two modes treat trouble differently. In manual mode a missing or
// oversized setting is returned as an error, with 5000 and kUnset as outputs, and a setting of 0
// means off. In automatic mode the result stays 0 and whatever is missing or unreadable becomes 0:
// without a red factor, "0.5" and "0.25" give {0, 0.5, 0.25}. A mode that is missing or eight
// bytes long counts as manual, so Manual(100) alone gives 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorFollowTest,
    ::testing::Values(
        FollowCase{"no_user_key", {}, MIRROWEN_ERROR_FILE_NOT_FOUND, 5000, kUnset},
        FollowCase{"no_mode_means_manual", {Manual(100)}, 0, 100, kNone},
        FollowCase{
            "manual_without_manual_cct", {Mode(2)}, MIRROWEN_ERROR_FILE_NOT_FOUND, 5000, kUnset},
        FollowCase{
            "off_whatever_manual_holds", {Mode(0), Manual(100)}, MIRROWEN_FOLLOW_OFF, 5000, kUnset},
        FollowCase{"manual_zero_is_not_following",
                   {Mode(2), Manual(0)},
                   MIRROWEN_FOLLOW_OFF,
                   5000,
                   kUnset},
        FollowCase{"manual_all_ones_is_minus_one",
                   {Mode(2), Raw(kUser, kColorFollowKey, mirrowen::kManualCctValue, kTypeDword,
                                 {0xFF, 0xFF, 0xFF, 0xFF})},
                   0,
                   -1,
                   kNone},
        FollowCase{"manual_ignores_machine_values",
                   {Mode(2), Manual(4000), Sensor(6500), Factor(kRed, u"0.5")},
                   0,
                   4000,
                   kNone},
        FollowCase{"automatic_reads_sensor_and_factors",
                   {Mode(1), Manual(4000), Sensor(6500), Factor(kRed, u"0.9"),
                    Factor(kGreen, u"0.95"), Factor(kBlue, u"1")},
                   0,
                   6500,
                   {0.9, 0.95, 1}},
        FollowCase{"any_other_mode_is_automatic",
                   {Mode(7), Sensor(6500), Factor(kRed, u"0.9"), Factor(kGreen, u"0.95"),
                    Factor(kBlue, u"1")},
                   0,
                   6500,
                   {0.9, 0.95, 1}},
        FollowCase{"automatic_sensor_zero_is_a_result", {Mode(1), Sensor(0)}, 0, 0, kNone},
        FollowCase{"automatic_without_machine_key", {Mode(1)}, 0, 0, kNone},
        FollowCase{"automatic_missing_red",
                   {Mode(1), Sensor(3000), Factor(kGreen, u"0.5"), Factor(kBlue, u"0.25")},
                   0,
                   3000,
                   {0, 0.5, 0.25}},
        FollowCase{
            "factors_clamped_and_spaced",
            {Mode(1), Factor(kRed, u"1.5"), Factor(kGreen, u"-0.2"), Factor(kBlue, u"  0.75  ")},
            0,
            0,
            {1, 0, 0.75}},
        FollowCase{
            "factor_text_after_number_ignored",
            {Mode(1), Factor(kRed, u"2 words"), Factor(kGreen, u"0,9"), Factor(kBlue, u"0.5;x")},
            0,
            0,
            {1, 0, 0.5}},
        FollowCase{"factor_no_number_is_zero",
                   {Mode(1), Factor(kRed, u""), Factor(kGreen, u"x0.5"), Factor(kBlue, u"\t0.25")},
                   0,
                   0,
                   {0, 0, 0.25}},
        // 256 bytes are offered: 127 characters and the zero fit, 128 do not.
        FollowCase{"factor_text_length_limit",
                   {Mode(1), Factor(kRed, LongFactor(127)), Factor(kGreen, LongFactor(128)),
                    Raw(kMachine, kPrinterKey, kBlue, kTypeString, Utf16Bytes(LongFactor(128)))},
                   0,
                   0,
                   {0.5, 0, 0.5}},
        // The type is not examined: a number's bytes read as text, and back.
        FollowCase{"factor_type_not_examined",
                   {Mode(1), Dword(kMachine, kPrinterKey, kRed, 0x31),
                    Raw(kMachine, kPrinterKey, kGreen, kTypeBinary, Utf16Bytes(u"0.5")),
                    Raw(kMachine, kPrinterKey, kBlue, kTypeString,
                        Utf16Bytes(std::u16string(u"0.25\0"
                                                  u"9",
                                                  6)))},
                   0,
                   0,
                   {1, 0.5, 0.25}},
        FollowCase{
            "mode_as_text_is_its_character_code",
            {Text(kUser, kColorFollowKey, mirrowen::kModeValue, u"2"), Manual(100), Sensor(6500)},
            0,
            6500,
            kNone},
        FollowCase{"eight_byte_mode_means_manual",
                   {Raw(kUser, kColorFollowKey, mirrowen::kModeValue, kTypeQword,
                        {0, 0, 0, 0, 0, 0, 0, 0}),
                    Manual(100)},
                   0,
                   100,
                   kNone},
        FollowCase{"eight_byte_manual_cannot_be_read",
                   {Mode(2), Raw(kUser, kColorFollowKey, mirrowen::kManualCctValue, kTypeQword,
                                 {100, 0, 0, 0, 0, 0, 0, 0})},
                   MIRROWEN_ERROR_MORE_DATA,
                   5000,
                   kUnset},
        FollowCase{"eight_byte_sensor_is_zero",
                   {Mode(1),
                    Raw(kMachine, kPrinterKey, mirrowen::kSensorCctValue, kTypeQword,
                        {100, 0, 0, 0, 0, 0, 0, 0}),
                    Factor(kRed, u"0.5")},
                   0,
                   0,
                   {0.5, 0, 0}},
        // Bytes a shorter value does not deliver stay 0.
        FollowCase{
            "short_numbers_fill_low_bytes",
            {Raw(kUser, kColorFollowKey, mirrowen::kModeValue, kTypeBinary, {2}),
             Raw(kUser, kColorFollowKey, mirrowen::kManualCctValue, kTypeBinary, {0x34, 0x12})},
            0,
            0x1234,
            kNone},
        FollowCase{
            "empty_manual_is_zero",
            {Mode(2), Raw(kUser, kColorFollowKey, mirrowen::kManualCctValue, kTypeBinary, {})},
            MIRROWEN_FOLLOW_OFF,
            5000,
            kUnset},
        FollowCase{
            "names_without_case",
            {Dword(kUser, OtherCase(kColorFollowKey), OtherCase(mirrowen::kModeValue), 2),
             Dword(kUser, OtherCase(kColorFollowKey), OtherCase(mirrowen::kManualCctValue), 4321)},
            0,
            4321,
            kNone},
        FollowCase{"values_of_other_keys_ignored",
                   {Dword(kUser, kColorFollowKey + u"\\Sub", mirrowen::kManualCctValue, 100),
                    Dword(kMachine, kColorFollowKey, mirrowen::kManualCctValue, 100),
                    Dword(kUser, kPrinterKey, mirrowen::kManualCctValue, 100)},
                   2,
                   5000,
                   kUnset}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The stored values would give 100, so 5000 shows that the default is written before the null
// factors end the call.
TEST(ColorFollowCallTest, NullFactorsFailAfterTheDefaultSetting) {
    const std::unique_ptr<HiveWriter> writer = MakeHiveWriter();
    Apply(*writer, {Mode(2), Manual(100)});
    std::int32_t cct = 7;
    EXPECT_EQ(GetTemperFollowValue(nullptr, &cct), -1);
    EXPECT_EQ(cct, 5000);
}

// With no place for the setting the call fails before it touches the factors, which therefore keep
// their 7s.
TEST(ColorFollowCallTest, NullSettingWritesNothing) {
    const std::unique_ptr<HiveWriter> writer = MakeHiveWriter();
    Apply(*writer, {Mode(2), Manual(100)});
    RgbTriple factors = {7, 7, 7};
    EXPECT_EQ(GetTemperFollowValue(&factors, nullptr), -1);
    ExpectTriple(factors, {7, 7, 7});
    EXPECT_EQ(GetTemperFollowValue(nullptr, nullptr), -1);
}

TEST(ColorFollowCallTest, EveryCallReadsAfresh) {
    const std::unique_ptr<HiveWriter> writer = MakeHiveWriter();
    Apply(*writer, {Mode(2), Manual(100)});
    RgbTriple factors = {7, 7, 7};
    std::int32_t cct = 7;
    EXPECT_EQ(GetTemperFollowValue(&factors, &cct), 0);
    EXPECT_EQ(cct, 100);
    // Mode 1 replaces mode 2 while the manual 100 stays stored, so 6500 can only come from the
    // sensor value.
    Apply(*writer, {Mode(1), Sensor(6500), Factor(kRed, u"0.5")});
    EXPECT_EQ(GetTemperFollowValue(&factors, &cct), 0);
    EXPECT_EQ(cct, 6500);
    ExpectTriple(factors, {0.5, 0, 0});
    // The machine's values remain, yet without the user's key the call reports an error. The
    // outputs still hold 6500 and 0.5 from the previous call, so the checks below also prove that
    // the defaults overwrite them.
    writer->DeleteKey(kUser, kColorFollowKey);
    EXPECT_EQ(GetTemperFollowValue(&factors, &cct), MIRROWEN_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(cct, 5000);
    ExpectTriple(factors, kUnset);
}

// A locale that writes numbers as 1.234,5.
class CommaDecimalPoint : public std::numpunct<wchar_t> {
protected:
    wchar_t do_decimal_point() const override { return L','; }
    wchar_t do_thousands_sep() const override { return L'.'; }
    // Each character's numeric value is a group size, so "\3" means groups of three digits; the
    // character '3' would mean 51.
    std::string do_grouping() const override { return "\3"; }
};

// Green tells the locales apart: "0,25" is 0 with a decimal point and would be 0.25 with a decimal
// comma. Blue stops at the comma and gives 1.
TEST(ColorFollowCallTest, FactorsIgnoreTheGlobalLocale) {
    const std::unique_ptr<HiveWriter> writer = MakeHiveWriter();
    Apply(*writer,
          {Mode(1), Factor(kRed, u"0.5"), Factor(kGreen, u"0,25"), Factor(kBlue, u"1.000,5")});
    // The settings are already written, so the changed locale is in force only around the call
    // under test. The new locale owns the facet and deletes it, so no delete is needed here.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimalPoint));
    RgbTriple factors = {7, 7, 7};
    std::int32_t cct = 7;
    const std::int32_t result = GetTemperFollowValue(&factors, &cct);
    // Put back before the expectations, so that their messages and later tests run under the
    // earlier locale.
    std::locale::global(previous);
    EXPECT_EQ(result, 0);
    ExpectTriple(factors, {0.5, 0, 1});
}

}  // namespace
}  // namespace mirrowen_test
