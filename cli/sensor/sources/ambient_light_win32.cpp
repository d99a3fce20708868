// SPDX-License-Identifier: MIT
// The Sensor API's ambient light sensors as a source: the sensor manager's
// sensors of the ambient light type, each one's latest data report read
// for chromaticity (turned into a colour temperature by Robertson's
// method), its colour temperature and its illuminance, under the data-type
// keys of the first Sensor API and the keys of the newer drivers.
#include "cli/sensor/sources/ambient_light_win32.h"

#include <propidl.h>
#include <sensors.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "cli/common/output_format.h"
#include "cli/common/printable.h"
#include "cli/platform/wide_text_win32.h"
#include "color/robertson_cct.h"

namespace mirrowen_cli {

namespace {

// The newer drivers' data fields, which mingw-w64's headers lack: the
// values that Microsoft publishes in the Windows SDK's sensorsdef.h, the
// data-field set {C458F8A7-4AE8-4777-9607-2E9BDD65110A}: IsValid is PID 3,
// the light sensor's fields PIDs 60 (lux), 61 (kelvins), 62 and 63
// (chromaticity x and y), each a VT_R4 but IsValid, a VT_BOOL.
constexpr GUID kSensorDataFields = {
    0xc458f8a7, 0x4ae8, 0x4777, {0x96, 0x07, 0x2e, 0x9b, 0xdd, 0x65, 0x11, 0x0a}};
constexpr PROPERTYKEY kIsValid = {kSensorDataFields, 3};
constexpr PROPERTYKEY kLightLevelLux = {kSensorDataFields, 60};
constexpr PROPERTYKEY kLightTemperatureKelvins = {kSensorDataFields, 61};
constexpr PROPERTYKEY kLightChromaticityX = {kSensorDataFields, 62};
constexpr PROPERTYKEY kLightChromaticityY = {kSensorDataFields, 63};

// More sensors than any machine has: the rest are not looked at.
constexpr ULONG kMostSensors = 16;

std::string LuxText(double lux) { return FormatFixed(lux, lux < kDarknessLux ? 1 : 0) + " lux"; }

// An HRESULT in words, with its number.
std::string ErrorText(HRESULT result) {
    char number[16];
    std::snprintf(number, sizeof number, "0x%08lX", static_cast<unsigned long>(result));
    const std::string words = SystemMessage(static_cast<DWORD>(result));
    return words.rfind("Windows error ", 0) == 0 ? std::string(number)
                                                 : words + " (" + number + ")";
}

// A report's value as a number, when it holds a finite one.
std::optional<double> NumberOf(const PROPVARIANT& value) {
    double number = 0.0;
    switch (value.vt) {
        case VT_R4: number = value.fltVal; break;
        case VT_R8: number = value.dblVal; break;
        case VT_I4: number = value.lVal; break;
        case VT_UI4: number = value.ulVal; break;
        case VT_I2: number = value.iVal; break;
        case VT_UI2: number = value.uiVal; break;
        default: return std::nullopt;
    }
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

// The first two numbers of a vector of 4-byte reals: serialised as bytes
// (VT_VECTOR | VT_UI1, as the older chromaticity field is) or as reals.
std::optional<std::pair<double, double>> PairOf(const PROPVARIANT& value) {
    float two[2] = {};
    if (value.vt == (VT_VECTOR | VT_UI1) && value.caub.pElems != nullptr &&
        value.caub.cElems >= sizeof two) {
        std::memcpy(two, value.caub.pElems, sizeof two);
    } else if (value.vt == (VT_VECTOR | VT_R4) && value.caflt.pElems != nullptr &&
               value.caflt.cElems >= 2) {
        two[0] = value.caflt.pElems[0];
        two[1] = value.caflt.pElems[1];
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(two[0]) || !std::isfinite(two[1])) {
        return std::nullopt;
    }
    return std::make_pair(static_cast<double>(two[0]), static_cast<double>(two[1]));
}

// Hands `take` the report's value of `key`, if it has one, and clears it.
template <typename Take>
void WithValue(ISensorDataReport* report, const PROPERTYKEY& key, Take take) {
    PROPVARIANT value;
    PropVariantInit(&value);
    if (SUCCEEDED(report->GetSensorValue(key, &value))) {
        take(value);
    }
    PropVariantClear(&value);
}

std::optional<double> Number(ISensorDataReport* report, const PROPERTYKEY& key) {
    std::optional<double> number;
    WithValue(report, key, [&number](const PROPVARIANT& value) { number = NumberOf(value); });
    return number;
}

// The first of the keys that the report has a value for.
std::optional<double> FirstNumber(ISensorDataReport* report, const PROPERTYKEY& newer,
                                  const PROPERTYKEY& older) {
    const std::optional<double> number = Number(report, newer);
    return number ? number : Number(report, older);
}

std::string StateText(SensorState state) {
    switch (state) {
        case SENSOR_STATE_NOT_AVAILABLE: return "not available";
        case SENSOR_STATE_NO_DATA: return "no reading yet";
        case SENSOR_STATE_INITIALIZING: return "starting";
        case SENSOR_STATE_ACCESS_DENIED: return "access denied";
        case SENSOR_STATE_ERROR: return "in error";
        default: return "";
    }
}

std::string ReadsText(const SensorApiValues& values) {
    std::string reads;
    auto add = [&reads](const std::string& part) { reads += (reads.empty() ? "" : "; ") + part; };
    if (values.x && values.y) {
        add("chromaticity x " + FormatFixed(*values.x, 4) + ", y " + FormatFixed(*values.y, 4));
    }
    if (values.kelvin) {
        add("colour temperature " + FormatFixed(*values.kelvin, 0) + " K");
    }
    if (values.lux) {
        add(LuxText(*values.lux));
    }
    if (values.markedInvalid) {
        add("marked not valid");
    }
    return reads.empty() ? "no light values" : reads;
}

bool Inside(double value, double low, double high) { return value > low && value < high; }

// The kelvin that the values give, or why they give none.
LightSample SampleOf(const SensorApiValues& values) {
    LightSample sample;
    if (!values.trouble.empty()) {
        sample.reason = values.trouble;
        return sample;
    }
    if (values.markedInvalid) {
        sample.reason = "the sensor marks its sample not valid (covered?)";
        return sample;
    }
    if (values.lux && *values.lux < kDarknessLux) {
        sample.reason = "darkness (" + LuxText(*values.lux) + ")";
        return sample;
    }
    double kelvin = 0.0;
    if (values.x && values.y) {
        const double x = *values.x;
        const double y = *values.y;
        double duv = 0.0;
        if (!Inside(x, kLowestXy, kHighestXy) ||
            !Inside(y, kLowestXy, kHighestXy)) {
            sample.reason = "chromaticity out of range";
            return sample;
        }
        if (!mirrowen::ChromaticityToCct(x, y, &kelvin, &duv)) {
            sample.reason = "no colour temperature for this chromaticity";
            return sample;
        }
        if (!(std::fabs(duv) <= kLargestDuv)) {
            sample.reason = "light far from white (Duv " + FormatFixed(duv, 3) + ")";
            return sample;
        }
    } else if (values.kelvin) {
        kelvin = *values.kelvin;
    } else {
        sample.reason = "no colour value in its report";
        return sample;
    }
    if (!(kelvin >= kLowestKelvin && kelvin <= kHighestKelvin)) {
        sample.reason = "colour temperature " + FormatFixed(kelvin, 0) + " K out of range";
        return sample;
    }
    sample.valid = true;
    sample.kelvin = kelvin;
    return sample;
}

// How well a sensor measures colour: chromaticity best, a colour
// temperature next, nothing last.
int Rank(const SensorApiValues& values) {
    return values.chromaticityField ? 2 : values.kelvinField ? 1 : 0;
}

// COM on the calling thread for as long as this lives: a single-threaded
// apartment, as the Sensor API's objects are apartment objects; a thread
// already in the multithreaded apartment is used as it is.
class ComApartment {
public:
    ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_)) {
            CoUninitialize();
        }
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    bool Usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
    HRESULT Result() const { return result_; }

private:
    HRESULT result_;
};

// The sensor manager's ambient light sensors.
std::vector<HeldSensor> ManagerSensors(std::string* absent) {
    ISensorManager* manager = nullptr;
    HRESULT result = CoCreateInstance(CLSID_SensorManager, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_ISensorManager, reinterpret_cast<void**>(&manager));
    if (FAILED(result) || manager == nullptr) {
        *absent = result == REGDB_E_CLASSNOTREG
                      ? "no ambient light sensor (this system has no Sensor API)"
                      : "no ambient light sensor (no sensor manager: " + ErrorText(result) + ")";
        return {};
    }
    const std::unique_ptr<ISensorManager, ComRelease> heldManager(manager);
    ISensorCollection* collection = nullptr;
    result = manager->GetSensorsByType(SENSOR_TYPE_AMBIENT_LIGHT, &collection);
    if (FAILED(result) || collection == nullptr) {
        *absent = result == HRESULT_FROM_WIN32(ERROR_NOT_FOUND)
                      ? "no ambient light sensor"
                      : "no ambient light sensor (the sensor manager says: " +
                            ErrorText(result) + ")";
        return {};
    }
    const std::unique_ptr<ISensorCollection, ComRelease> heldCollection(collection);
    ULONG count = 0;
    if (FAILED(collection->GetCount(&count))) {
        count = 0;
    }
    std::vector<HeldSensor> sensors;
    for (ULONG i = 0; i < std::min(count, kMostSensors); ++i) {
        ISensor* sensor = nullptr;
        if (SUCCEEDED(collection->GetAt(i, &sensor)) && sensor != nullptr) {
            sensors.emplace_back(sensor);
        }
    }
    if (sensors.empty()) {
        *absent = "no ambient light sensor";
    }
    return sensors;
}

class SensorApiSource : public LightSource {
public:
    explicit SensorApiSource(SensorFinder find) : find_(std::move(find)) {}

    std::string Title() const override { return "ambient light sensors (Sensor API)"; }

    SourceScan Scan() override {
        SourceScan scan;
        const ComApartment com;
        if (!com.Usable()) {
            scan.absent = "no ambient light sensor (COM does not start: " +
                          ErrorText(com.Result()) + ")";
            return scan;
        }
        std::vector<std::pair<int, DeviceReport>> found;
        {
            // Every sensor released here, while COM is still up.
            const std::vector<HeldSensor> sensors = find_(&scan.absent);
            for (const HeldSensor& sensor : sensors) {
                const SensorApiValues values = ReadSensorValues(sensor.get());
                found.emplace_back(Rank(values), ReportOfSensorValues(values));
            }
        }
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            return a.second.name < b.second.name;
        });
        int best = 0;
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (found[i].first > best) {
                best = found[i].first;
                scan.chosen = static_cast<int>(i);
            }
            scan.devices.push_back(std::move(found[i].second));
        }
        if (scan.chosen >= 0) {
            scan.absent.clear();
        } else if (!scan.devices.empty()) {
            scan.absent = "no ambient light sensor measures colour";
        } else if (scan.absent.empty()) {
            scan.absent = "no ambient light sensor";
        }
        return scan;
    }

private:
    SensorFinder find_;
};

}  // namespace

SensorApiValues ReadSensorValues(ISensor* sensor) {
    SensorApiValues values;
    BSTR friendly = nullptr;
    if (SUCCEEDED(sensor->GetFriendlyName(&friendly)) && friendly != nullptr) {
        const std::size_t length = std::min<std::size_t>(SysStringLen(friendly), 256);
        values.name = Printable(Utf8FromWide(friendly, length), 80);
    }
    SysFreeString(friendly);
    if (values.name.empty()) {
        values.name = "ambient light sensor";
    }

    auto supports = [sensor](const PROPERTYKEY& key) {
        VARIANT_BOOL supported = VARIANT_FALSE;
        return SUCCEEDED(sensor->SupportsDataField(key, &supported)) &&
               supported != VARIANT_FALSE;
    };
    values.chromaticityField =
        (supports(kLightChromaticityX) && supports(kLightChromaticityY)) ||
        supports(SENSOR_DATA_TYPE_LIGHT_CHROMACITY);
    values.kelvinField =
        supports(kLightTemperatureKelvins) || supports(SENSOR_DATA_TYPE_LIGHT_TEMPERATURE_KELVIN);

    ISensorDataReport* report = nullptr;
    const HRESULT result = sensor->GetData(&report);
    if (FAILED(result) || report == nullptr) {
        SensorState state = SENSOR_STATE_READY;
        const std::string said =
            SUCCEEDED(sensor->GetState(&state)) ? StateText(state) : std::string();
        values.trouble = "no data: " + (said.empty() ? ErrorText(result) : said);
        return values;
    }
    const std::unique_ptr<ISensorDataReport, ComRelease> held(report);
    values.lux = FirstNumber(report, kLightLevelLux, SENSOR_DATA_TYPE_LIGHT_LEVEL_LUX);
    values.kelvin =
        FirstNumber(report, kLightTemperatureKelvins, SENSOR_DATA_TYPE_LIGHT_TEMPERATURE_KELVIN);
    values.x = Number(report, kLightChromaticityX);
    values.y = Number(report, kLightChromaticityY);
    if (!values.x || !values.y) {
        values.x.reset();
        values.y.reset();
        WithValue(report, SENSOR_DATA_TYPE_LIGHT_CHROMACITY, [&values](const PROPVARIANT& value) {
            if (const auto pair = PairOf(value)) {
                values.x = pair->first;
                values.y = pair->second;
            }
        });
    }
    WithValue(report, kIsValid, [&values](const PROPVARIANT& value) {
        values.markedInvalid = value.vt == VT_BOOL && value.boolVal == VARIANT_FALSE;
    });
    values.chromaticityField = values.chromaticityField || values.x.has_value();
    values.kelvinField = values.kelvinField || values.kelvin.has_value();
    return values;
}

DeviceReport ReportOfSensorValues(const SensorApiValues& values) {
    DeviceReport device;
    device.name = values.name;
    device.reads = values.trouble.empty() ? ReadsText(values) : values.trouble;
    device.measuresColour = Rank(values) > 0;
    if (device.measuresColour) {
        device.sample = SampleOf(values);
    } else {
        device.sample.reason = "it measures no colour";
    }
    return device;
}

std::unique_ptr<LightSource> MakeSensorApiSource() {
    return MakeSensorApiSource(ManagerSensors);
}

std::unique_ptr<LightSource> MakeSensorApiSource(SensorFinder find) {
    return std::make_unique<SensorApiSource>(std::move(find));
}

}  // namespace mirrowen_cli
