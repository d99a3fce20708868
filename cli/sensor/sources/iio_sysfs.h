// SPDX-License-Identifier: MIT
// The sysfs side of the IIO devices: the folder's iio:deviceN entries in
// the order of their numbers, a device's attribute files read the bounded,
// non-blocking way (never through a link or from a FIFO), and a channel's
// value from its raw count, offset and scale.
#ifndef MIRROWEN_CLI_SENSOR_SOURCES_IIO_SYSFS_H
#define MIRROWEN_CLI_SENSOR_SOURCES_IIO_SYSFS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirrowen_cli {

// At most this many devices are looked at, the lowest numbers first.
constexpr std::size_t kMaxIioDevices = 64;
// An attribute file longer than this is not read: IIO's are a line.
constexpr std::size_t kMaxAttributeBytes = 256;

struct IioEntry {
    std::string name;  // "iio:device3"
    std::uint32_t number = 0;
};

// The iio:deviceN entries of `root` by number, at most kMaxIioDevices.
// False when `root` cannot be read, with `error` saying why ("" when it
// does not exist, which is no fault: no device has been seen yet).
bool ListIioDevices(const std::string& root, std::vector<IioEntry>* entries, std::string* error);

// What reading one attribute file gave.
struct IioAttribute {
    enum class State { kAbsent, kUnreadable, kRead };
    State state = State::kAbsent;
    std::string text;  // kRead: the content without its line end
};

// A device's folder, opened through its entry (a link to the device in
// real sysfs); its attribute files are then opened within it.
class IioDevice {
public:
    IioDevice(const std::string& root, const std::string& entry);
    ~IioDevice();
    IioDevice(const IioDevice&) = delete;
    IioDevice& operator=(const IioDevice&) = delete;

    // False when the entry was gone or is no folder.
    bool IsOpen() const { return folder_ >= 0; }
    // The file `name` of the folder: a regular file of at most
    // kMaxAttributeBytes, or kUnreadable (a link, a FIFO, too long, a read
    // error such as a sensor that does not answer).
    IioAttribute Read(const std::string& name) const;
    // The same in its scan_elements folder.
    IioAttribute ReadScanElement(const std::string& name) const;

private:
    int folder_ = -1;
    int scanElements_ = -1;
};

// One channel, such as chromaticity_x of the type chromaticity.
struct IioChannel {
    bool present = false;    // in_<channel>_input or in_<channel>_raw is there
    bool readable = false;   // and gave a number
    bool processed = false;  // the value is in_<channel>_input, already scaled
    bool hasRaw = false;     // `raw` holds in_<channel>_raw
    std::int64_t raw = 0;
    // in_<channel>_input, or (raw + offset) x scale with the channel's own
    // offset and scale, or where it has none its type's.
    double value = 0.0;
    std::string scale;       // the scale as written, "" when there is none
    bool saturated = false;  // the raw count at the full scale of its type
    std::string rawFile;     // "in_chromaticity_x_raw"
};
IioChannel ReadIioChannel(const IioDevice& device, const std::string& channel,
                          const std::string& type);

// Whether the device has the channel at all (its _input or _raw file).
bool HasIioChannel(const IioDevice& device, const std::string& channel);

// Numbers as sysfs writes them: "-12", "0.000244140", with spaces around.
// No exponents, at most 18 digits.
bool ParseSysfsInteger(std::string_view text, std::int64_t* value);
bool ParseSysfsDecimal(std::string_view text, double* value);

// The largest raw count of a scan element's type ("le:u16/16>>0" gives
// 65535, "be:s12/16>>4" 2047); false for a text of another form.
bool FullScaleOfType(std::string_view type, std::uint64_t* fullScale);

}  // namespace mirrowen_cli

#endif
