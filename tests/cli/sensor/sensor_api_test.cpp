// SPDX-License-Identifier: MIT
// The Sensor API source over fake COM sensors (ISensor and ISensorDataReport
// with the few methods the source calls): what each kind of report gives,
// the gates, the device followed, every reference given back. Then, where
// no sensor exists (Wine, most desktops), mirrowen.exe itself: publish
// --once refuses in one line and writes nothing; run --service refuses
// outside the service manager, and under it runs until its stop control.
#include <gtest/gtest.h>
#include <windows.h>
#include <sensors.h>
#include <sensorsapi.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli/sensor/sources/ambient_light_win32.h"
#include "hive_writer.h"
#include "scratch_directory.h"
#include "settings/settings_keys.h"

namespace {

using mirrowen_cli::DeviceReport;
using mirrowen_cli::HeldSensor;
using mirrowen_cli::SourceScan;

// The newer drivers' data fields (Windows SDK, sensorsdef.h).
constexpr GUID kFields = {
    0xc458f8a7, 0x4ae8, 0x4777, {0x96, 0x07, 0x2e, 0x9b, 0xdd, 0x65, 0x11, 0x0a}};
constexpr PROPERTYKEY kIsValid = {kFields, 3};
constexpr PROPERTYKEY kLux = {kFields, 60};
constexpr PROPERTYKEY kKelvins = {kFields, 61};
constexpr PROPERTYKEY kX = {kFields, 62};
constexpr PROPERTYKEY kY = {kFields, 63};

bool SameKey(const PROPERTYKEY& a, const PROPERTYKEY& b) {
    return IsEqualGUID(a.fmtid, b.fmtid) && a.pid == b.pid;
}

// One value of a fake report.
struct FakeValue {
    PROPERTYKEY key;
    VARTYPE type;  // VT_R4, VT_R8, VT_BOOL or VT_VECTOR | VT_UI1
    double number = 0.0;
    std::vector<std::uint8_t> bytes;
};

FakeValue R4(const PROPERTYKEY& key, double number) { return {key, VT_R4, number, {}}; }

// A vector of 4-byte reals serialised as bytes, as the older chromaticity
// field is.
FakeValue Floats(const PROPERTYKEY& key, std::vector<float> floats) {
    std::vector<std::uint8_t> bytes(floats.size() * sizeof(float));
    std::memcpy(bytes.data(), floats.data(), bytes.size());
    return {key, VT_VECTOR | VT_UI1, 0.0, bytes};
}

// IUnknown for the fakes, with the count of references left to look at.
template <typename Interface>
class Counted : public Interface {
public:
    explicit Counted(const IID& iid) : iid_(iid) {}
    virtual ~Counted() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, iid_)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    // The references held, the caller's own among them.
    ULONG References() const { return references_; }

private:
    IID iid_;
    ULONG references_ = 1;
};

class FakeReport : public Counted<ISensorDataReport> {
public:
    explicit FakeReport(std::vector<FakeValue> values)
        : Counted(IID_ISensorDataReport), values_(std::move(values)) {}

    HRESULT STDMETHODCALLTYPE GetTimestamp(SYSTEMTIME*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSensorValues(IPortableDeviceKeyCollection*,
                                              IPortableDeviceValues**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetSensorValue(REFPROPERTYKEY key, PROPVARIANT* value) override {
        PropVariantInit(value);
        for (const FakeValue& v : values_) {
            if (!SameKey(v.key, key)) {
                continue;
            }
            value->vt = v.type;
            if (v.type == VT_R4) {
                value->fltVal = static_cast<float>(v.number);
            } else if (v.type == VT_R8) {
                value->dblVal = v.number;
            } else if (v.type == VT_BOOL) {
                value->boolVal = v.number != 0.0 ? VARIANT_TRUE : VARIANT_FALSE;
            } else {
                // PropVariantClear frees it with CoTaskMemFree.
                value->caub.cElems = static_cast<ULONG>(v.bytes.size());
                value->caub.pElems = static_cast<UCHAR*>(CoTaskMemAlloc(v.bytes.size() + 1));
                std::memcpy(value->caub.pElems, v.bytes.data(), v.bytes.size());
            }
            return S_OK;
        }
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }

private:
    std::vector<FakeValue> values_;
};

// What a fake sensor is: its name, its report (or why it gives none), and
// the fields it says it supports beyond those of its report.
struct SensorSetup {
    SensorSetup(const wchar_t* name_, std::vector<FakeValue> values_, HRESULT dataResult_ = S_OK,
                SensorState state_ = SENSOR_STATE_READY,
                std::vector<PROPERTYKEY> alsoSupported_ = {})
        : name(name_), values(std::move(values_)), dataResult(dataResult_), state(state_),
          alsoSupported(std::move(alsoSupported_)) {}

    const wchar_t* name;  // null: it gives none
    std::vector<FakeValue> values;
    HRESULT dataResult;  // a failure: GetData gives no report
    SensorState state;
    std::vector<PROPERTYKEY> alsoSupported;
};

class FakeSensor : public Counted<ISensor> {
public:
    explicit FakeSensor(SensorSetup setup)
        : Counted(IID_ISensor), setup_(std::move(setup)), report_(new FakeReport(setup_.values)) {}
    ~FakeSensor() override { report_->Release(); }

    FakeReport* Report() const { return report_; }

    HRESULT STDMETHODCALLTYPE GetFriendlyName(BSTR* name) override {
        if (setup_.name == nullptr) {
            return E_FAIL;
        }
        *name = SysAllocString(setup_.name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SupportsDataField(REFPROPERTYKEY key,
                                                VARIANT_BOOL* supported) override {
        *supported = VARIANT_FALSE;
        for (const FakeValue& v : setup_.values) {
            *supported = SameKey(v.key, key) ? VARIANT_TRUE : *supported;
        }
        for (const PROPERTYKEY& k : setup_.alsoSupported) {
            *supported = SameKey(k, key) ? VARIANT_TRUE : *supported;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetState(SensorState* state) override {
        *state = setup_.state;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetData(ISensorDataReport** report) override {
        *report = nullptr;
        if (FAILED(setup_.dataResult)) {
            return setup_.dataResult;
        }
        report_->AddRef();
        *report = report_;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetID(SENSOR_ID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCategory(SENSOR_CATEGORY_ID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetType(SENSOR_TYPE_ID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetProperty(REFPROPERTYKEY, PROPVARIANT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetProperties(IPortableDeviceKeyCollection*,
                                            IPortableDeviceValues**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetSupportedDataFields(IPortableDeviceKeyCollection**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetProperties(IPortableDeviceValues*,
                                            IPortableDeviceValues**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SupportsEvent(REFGUID, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetEventInterest(GUID**, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetEventInterest(GUID*, ULONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetEventSink(ISensorEvents*) override { return E_NOTIMPL; }

private:
    SensorSetup setup_;
    FakeReport* report_;
};

// The source over fake sensors, which the test keeps a reference to.
class FakeSensors {
public:
    explicit FakeSensors(const std::vector<SensorSetup>& setups) {
        for (const SensorSetup& setup : setups) {
            sensors_.push_back(new FakeSensor(setup));
        }
    }
    ~FakeSensors() {
        for (FakeSensor* sensor : sensors_) {
            sensor->Release();
        }
    }

    SourceScan Scan() {
        const std::unique_ptr<mirrowen_cli::LightSource> source =
            mirrowen_cli::MakeSensorApiSource([this](std::string* absent) {
                std::vector<HeldSensor> held;
                for (FakeSensor* sensor : sensors_) {
                    sensor->AddRef();
                    held.emplace_back(sensor);
                }
                if (held.empty()) {
                    *absent = "no ambient light sensor";
                }
                return held;
            });
        return source->Scan();
    }

    // Every reference that the source took was given back.
    bool AllReleased() const {
        for (const FakeSensor* sensor : sensors_) {
            if (sensor->References() != 1 || sensor->Report()->References() != 1) {
                return false;
            }
        }
        return true;
    }

private:
    std::vector<FakeSensor*> sensors_;
};

struct ReportCase {
    const char* name;
    SensorSetup sensor;
    bool measuresColour;
    double kelvin;       // 0 when the sample gives no reading
    const char* reads;   // what the device reads, as printed
    const char* reason;  // the start of the reason, when there is no reading
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class SensorApiReportTest : public testing::TestWithParam<ReportCase> {};

TEST_P(SensorApiReportTest, TheReportGivesItsReadingOrWhyNot) {
    const ReportCase& c = GetParam();
    FakeSensors sensors({c.sensor});
    const SourceScan scan = sensors.Scan();
    EXPECT_TRUE(sensors.AllReleased());
    ASSERT_EQ(scan.devices.size(), 1u);
    const DeviceReport& device = scan.devices[0];
    EXPECT_EQ(device.measuresColour, c.measuresColour);
    EXPECT_EQ(scan.chosen, c.measuresColour ? 0 : -1);
    EXPECT_EQ(device.reads, c.reads);
    if (c.kelvin > 0.0) {
        ASSERT_TRUE(device.sample.valid) << device.sample.reason;
        // Robertson's method against the published CCTs of the illuminants.
        EXPECT_NEAR(device.sample.kelvin, c.kelvin, 15.0);
    } else {
        EXPECT_FALSE(device.sample.valid) << device.sample.kelvin;
        EXPECT_EQ(device.sample.reason.rfind(c.reason, 0), 0u) << device.sample.reason;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reports, SensorApiReportTest,
    testing::Values(
        ReportCase{"newer_chromaticity_d65",
                   {L"ALS", {R4(kX, 0.3127), R4(kY, 0.3290), R4(kLux, 320)}},
                   true, 6504, "chromaticity x 0.3127, y 0.3290; 320 lux", ""},
        ReportCase{"older_chromaticity_vector_illuminant_a",
                   {L"ALS",
                    {Floats(SENSOR_DATA_TYPE_LIGHT_CHROMACITY, {0.4476f, 0.4074f}),
                     R4(SENSOR_DATA_TYPE_LIGHT_LEVEL_LUX, 150)}},
                   true, 2856, "chromaticity x 0.4476, y 0.4074; 150 lux", ""},
        ReportCase{"chromaticity_before_the_sensors_own_kelvin",
                   {L"ALS", {R4(kKelvins, 9000), R4(kX, 0.3127), R4(kY, 0.3290)}},
                   true, 6504, "chromaticity x 0.3127, y 0.3290; colour temperature 9000 K",
                   ""},
        ReportCase{"older_kelvin",
                   {L"ALS",
                    {R4(SENSOR_DATA_TYPE_LIGHT_TEMPERATURE_KELVIN, 4000),
                     R4(SENSOR_DATA_TYPE_LIGHT_LEVEL_LUX, 55.4)}},
                   true, 4000, "colour temperature 4000 K; 55 lux", ""},
        ReportCase{"newer_kelvin_without_lux", {L"ALS", {R4(kKelvins, 5000)}}, true, 5000,
                   "colour temperature 5000 K", ""},
        ReportCase{"darkness",
                   {L"ALS", {R4(kKelvins, 5000), R4(kLux, 3.2)}},
                   true, 0, "colour temperature 5000 K; 3.2 lux", "darkness (3.2 lux)"},
        ReportCase{"marked_not_valid",
                   {L"ALS", {R4(kKelvins, 5000), R4(kLux, 300), {kIsValid, VT_BOOL, 0, {}}}},
                   true, 0, "colour temperature 5000 K; 300 lux; marked not valid",
                   "the sensor marks its sample not valid"},
        ReportCase{"far_from_white",
                   {L"ALS", {R4(kX, 0.32), R4(kY, 0.42), R4(kLux, 300)}},
                   true, 0, "chromaticity x 0.3200, y 0.4200; 300 lux",
                   "light far from white (Duv 0.04"},
        ReportCase{"chromaticity_out_of_range",
                   {L"ALS", {R4(kX, 0.05), R4(kY, 0.3)}},
                   true, 0, "chromaticity x 0.0500, y 0.3000", "chromaticity out of range"},
        ReportCase{"kelvin_out_of_range", {L"ALS", {R4(kKelvins, 40000)}}, true, 0,
                   "colour temperature 40000 K", "colour temperature 40000 K out of range"},
        ReportCase{"not_a_number", {L"ALS", {R4(kKelvins, NAN)}}, true, 0, "no light values",
                   "no colour value"},
        ReportCase{"short_chromaticity_vector",
                   {L"ALS", {Floats(SENSOR_DATA_TYPE_LIGHT_CHROMACITY, {0.31f})}},
                   true, 0, "no light values", "no colour value"},
        ReportCase{"lux_only", {L"ALS", {R4(kLux, 300)}}, false, 0, "300 lux",
                   "it measures no colour"},
        ReportCase{"no_data_access_denied",
                   {L"ALS", {}, E_ACCESSDENIED, SENSOR_STATE_ACCESS_DENIED, {kX, kY}},
                   true, 0, "no data: access denied", "no data: access denied"},
        ReportCase{"no_name", {nullptr, {R4(kKelvins, 5000)}}, true, 5000,
                   "colour temperature 5000 K", ""}),
    [](const testing::TestParamInfo<ReportCase>& p) { return p.param.name; });

TEST(SensorApiSource, FollowsTheSensorThatMeasuresChromaticityWhateverItsPlace) {
    FakeSensors sensors({{L"C lux", {R4(kLux, 300)}},
                         {L"B chromaticity", {R4(kX, 0.3127), R4(kY, 0.3290)}},
                         {L"A kelvin", {R4(kKelvins, 3000)}}});
    const SourceScan scan = sensors.Scan();
    EXPECT_TRUE(sensors.AllReleased());
    ASSERT_EQ(scan.devices.size(), 3u);
    // In the order of their names, whatever order the manager gave.
    EXPECT_EQ(scan.devices[0].name, "A kelvin");
    EXPECT_EQ(scan.devices[1].name, "B chromaticity");
    EXPECT_EQ(scan.devices[2].name, "C lux");
    EXPECT_EQ(scan.chosen, 1);
    EXPECT_EQ(scan.absent, "");
}

TEST(SensorApiSource, SaysWhyNothingMeasuresColour) {
    EXPECT_EQ(FakeSensors({}).Scan().absent, "no ambient light sensor");
    FakeSensors luxOnly({{L"ALS", {R4(kLux, 300)}}});
    const SourceScan scan = luxOnly.Scan();
    EXPECT_EQ(scan.chosen, -1);
    EXPECT_EQ(scan.absent, "no ambient light sensor measures colour");
}

// The sensor manager, with COM started and stopped on this thread, twice.
TEST(SensorApiSource, TheSensorManagerIsAskedAgainOnEveryScan) {
    const std::unique_ptr<mirrowen_cli::LightSource> source = mirrowen_cli::MakeSensorApiSource();
    const SourceScan first = source->Scan();
    const SourceScan second = source->Scan();
    EXPECT_EQ(first.devices.size(), second.devices.size());
    if (first.devices.empty()) {
        EXPECT_EQ(first.absent.rfind("no ambient light sensor", 0), 0u) << first.absent;
        EXPECT_EQ(first.absent.find('\n'), std::string::npos);
    }
    // COM is stopped again: this thread may still pick any apartment.
    const HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    EXPECT_EQ(result, S_OK);
    if (SUCCEEDED(result)) {
        CoUninitialize();
    }
}

// --- mirrowen.exe, where no ambient light sensor exists ---------------------

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(std::wstring(path, length)).parent_path().wstring();
}

std::wstring MirrowenExe() { return ProgramFolder() + L"\\mirrowen.exe"; }

// Runs mirrowen.exe with `arguments`; its exit code, and its standard error
// in `*err`. Bounded: a program still running after 20 s is ended.
DWORD RunMirrowenExe(const std::wstring& folder, const std::wstring& arguments,
                     std::string* err) {
    std::wstring line = L"\"" + MirrowenExe() + L"\" " + arguments;
    const std::wstring errFile = folder + L"\\stderr.txt";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE errHandle = CreateFileW(errFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                   CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = errHandle;
    startup.hStdError = errHandle;
    PROCESS_INFORMATION process = {};
    DWORD code = 9999;
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                       &startup, &process)) {
        if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
            TerminateProcess(process.hProcess, 9998);
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(errHandle);
    std::ifstream said(std::filesystem::path(errFile), std::ios::binary);
    *err = std::string(std::istreambuf_iterator<char>(said), std::istreambuf_iterator<char>());
    return code;
}

std::size_t Lines(const std::string& text) {
    std::size_t lines = 0;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

bool MachineHasAmbientLightSensor() {
    return mirrowen_cli::MakeSensorApiSource()->Scan().chosen >= 0;
}

TEST(SensorApiCommand, PublishOnceWithoutASensorSaysSoAndWritesNothing) {
    if (MachineHasAmbientLightSensor()) {
        GTEST_SKIP() << "this machine has an ambient light sensor";
    }
    const std::unique_ptr<mirrowen_test::HiveWriter> hives = mirrowen_test::MakeHiveWriter();
    mirrowen_test::ScratchDirectory scratch;
    const std::wstring folder = std::filesystem::path(scratch.Path()).wstring();
    std::string err;
    // Into a .reg file, then into the registry.
    EXPECT_EQ(RunMirrowenExe(folder, L"sensor publish --once --file store.reg", &err), 1u);
    EXPECT_EQ(Lines(err), 1u) << err;
    EXPECT_NE(err.find("no ambient light sensor"), std::string::npos) << err;
    EXPECT_NE(err.find("nothing was written"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder) / L"store.reg"));

    EXPECT_EQ(RunMirrowenExe(folder, L"sensor publish --once", &err), 1u);
    EXPECT_EQ(Lines(err), 1u) << err;
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            reinterpret_cast<const wchar_t*>(mirrowen::kPrinterKey), 0, KEY_READ,
                            &key),
              ERROR_FILE_NOT_FOUND);
    if (key != nullptr) {
        RegCloseKey(key);
    }
}

TEST(SensorApiCommand, TheServiceFormRefusesOutsideTheServiceManager) {
    mirrowen_test::ScratchDirectory scratch;
    std::string err;
    EXPECT_EQ(RunMirrowenExe(std::filesystem::path(scratch.Path()).wstring(),
                             L"sensor run --service --interval 0.25", &err),
              1u);
    EXPECT_EQ(Lines(err), 1u) << err;
    EXPECT_NE(err.find("--service is for the service manager"), std::string::npos) << err;
}

// A service made for the test, stopped and deleted whatever happens.
class TestService {
public:
    TestService(SC_HANDLE manager, const std::wstring& name, const std::wstring& command)
        : service_(CreateServiceW(manager, name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
                                  SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                                  SERVICE_ERROR_NORMAL, command.c_str(), nullptr, nullptr,
                                  nullptr, nullptr, nullptr)) {}
    ~TestService() {
        if (service_ != nullptr) {
            SERVICE_STATUS status = {};
            ControlService(service_, SERVICE_CONTROL_STOP, &status);
            WaitFor(SERVICE_STOPPED, 5.0);
            DeleteService(service_);
            CloseServiceHandle(service_);
        }
    }
    TestService(const TestService&) = delete;
    TestService& operator=(const TestService&) = delete;

    SC_HANDLE Handle() const { return service_; }

    // Polls until the service is in `state`, up to `seconds`; its status.
    SERVICE_STATUS WaitFor(DWORD state, double seconds) const {
        const auto start = std::chrono::steady_clock::now();
        SERVICE_STATUS status = {};
        while (QueryServiceStatus(service_, &status) && status.dwCurrentState != state &&
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
                   seconds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status;
    }

private:
    SC_HANDLE service_;
};

TEST(SensorApiService, RunsUnderTheServiceManagerUntilItsStopControl) {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (manager == nullptr) {
        GTEST_SKIP() << "the service manager cannot be opened to create a service (error "
                     << GetLastError() << "; it needs administrator rights)";
    }
    mirrowen_test::ScratchDirectory scratch;
    const std::wstring store = std::filesystem::path(scratch.File("store.reg")).wstring();
    const std::wstring name = L"MirrowenSensorTest" + std::to_wstring(GetCurrentProcessId());
    {
        const TestService service(manager, name,
                                  L"\"" + MirrowenExe() +
                                      L"\" sensor run --service --interval 0.1 --file \"" +
                                      store + L"\"");
        ASSERT_NE(service.Handle(), nullptr) << GetLastError();
        // A manager that is still starting its own services (a fresh Wine
        // prefix) refuses to start another for a while: tried for 60 s.
        DWORD startError = ERROR_SUCCESS;
        const auto asked = std::chrono::steady_clock::now();
        while (!StartServiceW(service.Handle(), 0, nullptr)) {
            startError = GetLastError();
            if (startError != ERROR_SERVICE_DATABASE_LOCKED ||
                std::chrono::steady_clock::now() - asked > std::chrono::seconds(60)) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            startError = ERROR_SUCCESS;
        }
        ASSERT_EQ(startError, static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(service.WaitFor(SERVICE_RUNNING, 10.0).dwCurrentState,
                  static_cast<DWORD>(SERVICE_RUNNING));
        // It keeps running, cycle after cycle, until it is asked to stop.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        SERVICE_STATUS status = {};
        ASSERT_TRUE(QueryServiceStatus(service.Handle(), &status));
        EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
        EXPECT_EQ(status.dwControlsAccepted,
                  static_cast<DWORD>(SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN));

        const auto start = std::chrono::steady_clock::now();
        ControlService(service.Handle(), SERVICE_CONTROL_STOP, &status);
        status = service.WaitFor(SERVICE_STOPPED, 5.0);
        EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  3.0);
        EXPECT_EQ(status.dwWin32ExitCode, static_cast<DWORD>(NO_ERROR));
        if (!MachineHasAmbientLightSensor()) {
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(store)));
        }
    }
    CloseServiceHandle(manager);
}

}  // namespace
