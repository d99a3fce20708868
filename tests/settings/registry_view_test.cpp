// SPDX-License-Identifier: MIT
// On 64-bit Windows HKEY_LOCAL_MACHINE\SOFTWARE has a 64-bit and a 32-bit
// view (SOFTWARE\WOW6432Node). The library reads the machine-wide key through
// its own process's view, as every program does: the x64 DLL the 64-bit
// view, the x86 DLL the 32-bit one.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "hive_writer.h"
#include "mirrowen.h"
#include "settings/settings_keys.h"

namespace mirrowen_test {
namespace {

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// The sensor setting in one view of the machine's printer key.
void WriteSensorCct(REGSAM view, DWORD cct) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, Wide(mirrowen::kPrinterKey), 0,
                              nullptr, 0, KEY_SET_VALUE | view, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, Wide(mirrowen::kSensorCctValue), 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&cct), sizeof cct),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST(RegistryViewTest, MachineKeyIsReadThroughTheProcessesView) {
    // The writer removes the test keys from both views before and after.
    const std::unique_ptr<HiveWriter> writer = MakeHiveWriter();
    writer->SetDword(Hive::kCurrentUser, mirrowen::kColorFollowKey, mirrowen::kModeValue,
                     mirrowen::kModeAutomatic);
    // On 32-bit Windows both writes reach the one key, the second one last.
    WriteSensorCct(KEY_WOW64_64KEY, 6464);
    WriteSensorCct(KEY_WOW64_32KEY, 3232);
    RgbTriple factors = {7, 7, 7};
    std::int32_t cct = 7;
    ASSERT_EQ(GetTemperFollowValue(&factors, &cct), 0);
    EXPECT_EQ(cct, sizeof(void*) == 8 ? 6464 : 3232);
}

}  // namespace
}  // namespace mirrowen_test
