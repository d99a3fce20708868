// SPDX-License-Identifier: MIT
// The IIO source over fake sysfs trees: the CIE illuminants written as
// chromaticity, as a firmware colour temperature (also with the illuminance's
// scale on every channel, too small and too large) and as XYZ with scales of
// their own; the gates (darkness, saturation, stuck channels, light far from
// white) and unreadable files; which device is chosen among several, a
// device that goes and returns, and what the devices that measure no colour
// read; the numbers and types of sysfs as parsed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/sensor/sources/iio_sensors.h"
#include "cli/sensor/sources/iio_sysfs.h"
#include "scratch_directory.h"

namespace {

using mirrowen_cli::DeviceReport;
using mirrowen_cli::SourceScan;

using Attributes = std::vector<std::pair<std::string, std::string>>;

// A folder of IIO devices laid out as sysfs lays it out: each iio:deviceN
// entry a link to the device's folder elsewhere, holding attribute files
// (and scan_elements/ files).
class FakeIioTree {
public:
    FakeIioTree() { std::filesystem::create_directories(Root()); }

    std::string Root() const { return scratch_.File("bus/iio/devices"); }

    void AddDevice(int number, const Attributes& attributes) {
        const std::string folder = scratch_.File("devices/dev" + std::to_string(number));
        std::filesystem::create_directories(folder);
        for (const auto& [name, text] : attributes) {
            const std::filesystem::path path = folder + "/" + name;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << text << "\n";
        }
        std::filesystem::create_directory_symlink(folder, Entry(number));
    }

    void RemoveDevice(int number) {
        std::filesystem::remove(Entry(number));
        std::filesystem::remove_all(scratch_.File("devices/dev" + std::to_string(number)));
    }

    // The device's folder, for files of other kinds than text.
    std::string Folder(int number) const {
        return scratch_.File("devices/dev" + std::to_string(number));
    }

    SourceScan Scan() const { return mirrowen_cli::MakeIioSource(Root())->Scan(); }

private:
    std::string Entry(int number) const { return Root() + "/iio:device" + std::to_string(number); }

    mirrowen_test::ScratchDirectory scratch_;
};

std::string Integer(double value) { return std::to_string(std::llround(value)); }

struct Illuminant {
    const char* name;
    double x;
    double y;
    double kelvin;  // its correlated colour temperature as published
};

const Illuminant kIlluminants[] = {
    {"A", 0.44757, 0.40745, 2856.0},
    {"D50", 0.34567, 0.35850, 5003.0},
    {"D65", 0.31271, 0.32902, 6504.0},
    {"F11", 0.38052, 0.37713, 4000.0},
};

// One way a device reports an illuminant, and the note that it gives.
struct Form {
    const char* name;
    Attributes (*attributes)(const Illuminant&);
    const char* note;
};

const Form kForms[] = {
    {"chromaticity in 1e-4",
     [](const Illuminant& light) {
         return Attributes{{"in_chromaticity_x_raw", Integer(light.x * 10000)},
                           {"in_chromaticity_y_raw", Integer(light.y * 10000)},
                           {"in_chromaticity_scale", "0.000100000"},
                           {"in_illuminance_raw", "3200"},
                           {"in_illuminance_scale", "0.100000"}};
     },
     ""},
    {"chromaticity with the illuminance's scale",
     [](const Illuminant& light) {
         return Attributes{{"in_chromaticity_x_raw", Integer(light.x * 10000)},
                           {"in_chromaticity_y_raw", Integer(light.y * 10000)},
                           {"in_chromaticity_scale", "0.100000"},
                           {"in_illuminance_raw", "3200"},
                           {"in_illuminance_scale", "0.100000"}};
     },
     "chromaticity read as raw / 10 000: its scale (0.100000) is not these channels'"},
    {"chromaticity processed",
     [](const Illuminant& light) {
         return Attributes{{"in_chromaticity_x_input", std::to_string(light.x)},
                           {"in_chromaticity_y_input", std::to_string(light.y)}};
     },
     ""},
    {"firmware colour temperature",
     [](const Illuminant& light) {
         return Attributes{{"in_colortemp_input", Integer(light.kelvin)},
                           {"in_illuminance_input", "320"}};
     },
     ""},
    {"colour temperature with too small a scale",
     [](const Illuminant& light) {
         return Attributes{{"in_colortemp_raw", Integer(light.kelvin)},
                           {"in_colortemp_scale", "0.100000"},
                           {"in_illuminance_raw", "3200"},
                           {"in_illuminance_scale", "0.100000"}};
     },
     "colour temperature read as the raw number: its scale (0.100000) is not this channel's"},
    {"colour temperature with too large a scale",
     [](const Illuminant& light) {
         return Attributes{{"in_colortemp_raw", Integer(light.kelvin)},
                           {"in_colortemp_scale", "1000"},
                           {"in_illuminance_raw", "320"}};
     },
     "colour temperature read as the raw number: its scale (1000) is not this channel's"},
    {"colour temperature in millikelvin",
     [](const Illuminant& light) {
         return Attributes{{"in_colortemp_raw", Integer(light.kelvin * 1000)},
                           {"in_illuminance_raw", "320"}};
     },
     "colour temperature read as raw / 1000 (no scale given)"},
    {"XYZ with a scale and an offset per channel",
     [](const Illuminant& light) {
         // X, Y, Z = 100 x / y, 100, 100 (1 - x - y) / y. The type's scale
         // is not the channels': using it would give another colour.
         const double X = 100.0 * light.x / light.y;
         const double Z = 100.0 * (1.0 - light.x - light.y) / light.y;
         return Attributes{{"in_intensity_x_raw", Integer(X / 0.002)},
                           {"in_intensity_x_scale", "0.002"},
                           {"in_intensity_y_raw", Integer(100.0 / 0.003 - 500)},
                           {"in_intensity_y_offset", "500"},
                           {"in_intensity_y_scale", "0.003"},
                           {"in_intensity_z_raw", Integer(Z / 0.004)},
                           {"in_intensity_z_scale", "0.004"},
                           {"in_intensity_scale", "1"}};
     },
     ""},
};

TEST(IioSource, IlluminantsInEveryFormGiveTheirTemperature) {
    for (const Illuminant& light : kIlluminants) {
        for (const Form& form : kForms) {
            FakeIioTree tree;
            Attributes attributes = form.attributes(light);
            attributes.emplace_back("name", "als");
            tree.AddDevice(0, attributes);
            const SourceScan scan = tree.Scan();
            const std::string what = std::string(light.name) + " as " + form.name;
            ASSERT_EQ(scan.chosen, 0) << what << ": " << scan.absent;
            ASSERT_EQ(scan.devices.size(), 1u) << what;
            const DeviceReport& device = scan.devices[0];
            EXPECT_EQ(device.name, "iio:device0 'als'") << what;
            EXPECT_TRUE(device.measuresColour) << what;
            ASSERT_TRUE(device.sample.valid) << what << ": " << device.sample.reason;
            EXPECT_NEAR(device.sample.kelvin, light.kelvin, light.kelvin * 0.01) << what;
            EXPECT_EQ(device.note, form.note) << what;
        }
    }
}

TEST(IioSource, WhatADeviceReadsInWords) {
    struct Case {
        Attributes attributes;
        const char* reads;
    };
    const Case cases[] = {
        {{{"in_chromaticity_x_raw", "4476"},
          {"in_chromaticity_y_raw", "4074"},
          {"in_chromaticity_scale", "0.0001"},
          {"in_illuminance_input", "320"}},
         "chromaticity x 0.4476, y 0.4074; 320 lux"},
        {{{"in_colortemp_input", "4000"}}, "colour temperature 4000 K"},
        {{{"in_intensity_x_raw", "950"},
          {"in_intensity_y_raw", "1000"},
          {"in_intensity_z_raw", "1089"},
          {"in_intensity_scale", "0.1"}},
         "XYZ 95.0, 100.0, 108.9"},
        {{{"in_illuminance_raw", "320"}}, "illuminance only (320 lux)"},
        {{{"in_intensity_red_raw", "410"},
          {"in_intensity_green_raw", "520"},
          {"in_intensity_blue_raw", "300"},
          {"in_intensity_clear_raw", "1300"},
          {"in_illuminance_input", "320"}},
         "red, green, blue only: not used without a calibration matrix; 320 lux"},
        {{{"in_accel_x_raw", "12"}}, "no light channel"},
    };
    for (const Case& c : cases) {
        FakeIioTree tree;
        tree.AddDevice(0, c.attributes);
        const SourceScan scan = tree.Scan();
        ASSERT_EQ(scan.devices.size(), 1u) << c.reads;
        EXPECT_EQ(scan.devices[0].reads, c.reads);
        EXPECT_EQ(scan.devices[0].name, "iio:device0") << c.reads;
    }
}

// Readings that give no colour temperature, and the phrase that says why;
// and near misses that must still give one ("" for the reason).
TEST(IioSource, GatesAndTheirReasons) {
    const Attributes d65 = {{"in_chromaticity_x_raw", "3127"},
                            {"in_chromaticity_y_raw", "3290"},
                            {"in_chromaticity_scale", "0.0001"}};
    auto with = [](Attributes attributes, const Attributes& more) {
        attributes.insert(attributes.end(), more.begin(), more.end());
        return attributes;
    };
    struct Case {
        const char* name;
        Attributes attributes;
        const char* reason;
        const char* note;
    };
    const Case cases[] = {
        {"darkness", with(d65, {{"in_illuminance_input", "3"}}), "darkness (3 lux)", ""},
        {"just enough light", with(d65, {{"in_illuminance_input", "10"}}), "", ""},
        {"darkness with its chromaticity at 0",
         {{"in_chromaticity_x_raw", "0"},
          {"in_chromaticity_y_raw", "0"},
          {"in_illuminance_raw", "0"}},
         "darkness (0 lux)", ""},
        {"illuminance at the full scale of its type",
         with(d65, {{"in_illuminance_raw", "65535"},
                    {"scan_elements/in_illuminance_type", "le:u16/16>>0"}}),
         "saturated (in_illuminance_raw at 65535)", ""},
        {"illuminance at a common full scale, no type",
         with(d65, {{"in_illuminance_raw", "4294967295"}, {"in_illuminance_scale", "0.01"}}),
         "saturated (in_illuminance_raw at 4294967295)", ""},
        {"65535 of a 32-bit type is no full scale",
         with(d65, {{"in_illuminance_raw", "65535"},
                    {"scan_elements/in_illuminance_type", "le:u32/32>>0"}}),
         "", ""},
        {"XYZ channel at the full scale of 12 bits",
         {{"in_intensity_x_raw", "3800"},
          {"in_intensity_y_raw", "4095"},
          {"in_intensity_z_raw", "4000"},
          {"scan_elements/in_intensity_y_type", "be:u12/16>>4"}},
         "saturated (in_intensity_y_raw at 4095)", ""},
        {"stuck chromaticity",
         {{"in_chromaticity_x_raw", "0"},
          {"in_chromaticity_y_raw", "0"},
          {"in_illuminance_input", "320"}},
         "stuck chromaticity (0, 0)", ""},
        {"stuck chromaticity beside a colour temperature",
         {{"in_chromaticity_x_raw", "0"},
          {"in_chromaticity_y_raw", "0"},
          {"in_colortemp_raw", "4000"},
          {"in_illuminance_input", "320"}},
         "", "chromaticity stuck at 0, 0: colour temperature used instead"},
        {"stuck XYZ", {{"in_intensity_x_raw", "0"}, {"in_intensity_y_raw", "0"},
                       {"in_intensity_z_raw", "0"}},
         "stuck XYZ (all 0)", ""},
        {"green light",
         {{"in_chromaticity_x_raw", "3000"}, {"in_chromaticity_y_raw", "3800"},
          {"in_chromaticity_scale", "0.0001"}},
         "far from white (Duv 0.033)", ""},
        {"magenta light",
         {{"in_chromaticity_x_raw", "3300"}, {"in_chromaticity_y_raw", "3000"},
          {"in_chromaticity_scale", "0.0001"}},
         "far from white (Duv -0.022)", ""},
        {"warmer than the table",
         {{"in_chromaticity_x_raw", "5800"}, {"in_chromaticity_y_raw", "3900"},
          {"in_chromaticity_scale", "0.0001"}},
         "no colour temperature (x 0.5800, y 0.3900)", ""},
        {"colour temperature no scale makes plausible",
         {{"in_colortemp_raw", "123"}}, "implausible colour temperature (123 K)", ""},
        {"chromaticity no scale makes plausible",
         {{"in_chromaticity_x_raw", "95"}, {"in_chromaticity_y_raw", "90"},
          {"in_chromaticity_scale", "0.0001"}},
         "implausible chromaticity (x 0.0095, y 0.0090)", ""},
    };
    for (const Case& c : cases) {
        FakeIioTree tree;
        tree.AddDevice(0, c.attributes);
        const SourceScan scan = tree.Scan();
        ASSERT_EQ(scan.chosen, 0) << c.name;
        const DeviceReport& device = scan.devices[0];
        EXPECT_TRUE(device.measuresColour) << c.name;
        EXPECT_EQ(device.sample.valid, *c.reason == '\0') << c.name << ": "
                                                           << device.sample.reason;
        EXPECT_EQ(device.sample.reason, c.reason) << c.name;
        EXPECT_EQ(device.note, c.note) << c.name;
    }
}

// Files that are no plain attribute: a FIFO (which must not block the
// scan), a link, one too long to be an attribute, a folder.
TEST(IioSource, FilesThatAreNoAttributeAreUnreadable) {
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
        {"a link",
         [](const std::string& path) {
             std::ofstream(path + ".target") << "4000\n";
             std::filesystem::create_symlink(path + ".target", path);
         }},
        {"too long", [](const std::string& path) { std::ofstream(path) << std::string(300, '1'); }},
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
        {"not a number", [](const std::string& path) { std::ofstream(path) << "4000 K\n"; }},
    };
    for (const Case& c : cases) {
        FakeIioTree tree;
        tree.AddDevice(0, {{"name", "als"}, {"in_illuminance_input", "320"}});
        c.make(tree.Folder(0) + "/in_colortemp_raw");
        const SourceScan scan = tree.Scan();
        ASSERT_EQ(scan.chosen, 0) << c.name;
        EXPECT_FALSE(scan.devices[0].sample.valid) << c.name;
        EXPECT_EQ(scan.devices[0].sample.reason, "colour temperature unreadable") << c.name;
        EXPECT_EQ(scan.devices[0].reads, "colour temperature unreadable; 320 lux") << c.name;
    }
}

TEST(IioSource, TheDeviceThatMeasuresColourBestIsChosenWhateverItsNumber) {
    const Attributes luxOnly = {{"name", "als"}, {"in_illuminance_raw", "320"}};
    const Attributes xyz = {{"name", "as73211"},
                            {"in_intensity_x_raw", "950"},
                            {"in_intensity_y_raw", "1000"},
                            {"in_intensity_z_raw", "1089"}};
    const Attributes cct = {{"name", "als"}, {"in_colortemp_input", "5000"}};
    const Attributes chromaticity = {{"name", "als"},
                                     {"in_chromaticity_x_input", "0.4476"},
                                     {"in_chromaticity_y_input", "0.4074"}};
    struct Case {
        const char* name;
        std::vector<std::pair<int, Attributes>> devices;
        std::vector<std::string> order;  // the devices' names as listed
        int chosen;
    };
    const Case cases[] = {
        {"one of two als devices has colour",
         {{0, luxOnly}, {1, cct}},
         {"iio:device0 'als'", "iio:device1 'als'"},
         1},
        {"chromaticity before colour temperature before XYZ",
         {{0, xyz}, {1, cct}, {2, chromaticity}},
         {"iio:device0 'as73211'", "iio:device1 'als'", "iio:device2 'als'"},
         2},
        {"colour temperature before XYZ", {{3, cct}, {1, xyz}},
         {"iio:device1 'as73211'", "iio:device3 'als'"}, 1},
        {"the lowest number among equals, by number not by name",
         {{10, cct}, {2, cct}},
         {"iio:device2 'als'", "iio:device10 'als'"},
         0},
    };
    for (const Case& c : cases) {
        FakeIioTree tree;
        for (const auto& [number, attributes] : c.devices) {
            tree.AddDevice(number, attributes);
        }
        const SourceScan scan = tree.Scan();
        std::vector<std::string> order;
        for (const DeviceReport& device : scan.devices) {
            order.push_back(device.name);
        }
        EXPECT_EQ(order, c.order) << c.name;
        EXPECT_EQ(scan.chosen, c.chosen) << c.name;
    }
}

// A gated device stays chosen: the choice follows what devices can
// measure, not what they read at the moment.
TEST(IioSource, AGatedDeviceStaysChosen) {
    FakeIioTree tree;
    tree.AddDevice(0, {{"in_chromaticity_x_input", "0.3127"},
                       {"in_chromaticity_y_input", "0.3290"},
                       {"in_illuminance_input", "2"}});
    tree.AddDevice(1, {{"in_colortemp_input", "5000"}});
    const SourceScan scan = tree.Scan();
    ASSERT_EQ(scan.chosen, 0);
    EXPECT_EQ(scan.devices[0].sample.reason, "darkness (2 lux)");
    EXPECT_TRUE(scan.devices[1].sample.valid);
}

TEST(IioSource, NoDeviceOrNoneThatMeasuresColour) {
    FakeIioTree tree;
    SourceScan scan = tree.Scan();
    EXPECT_EQ(scan.chosen, -1);
    EXPECT_TRUE(scan.devices.empty());
    EXPECT_EQ(scan.absent, "no IIO device");

    EXPECT_EQ(mirrowen_cli::MakeIioSource(tree.Root() + "/missing")->Scan().absent,
              "no IIO device");
    // A file or a FIFO (which must not block) where the folder should be.
    std::ofstream(tree.Root() + "/file") << "text\n";
    ASSERT_EQ(mkfifo((tree.Root() + "/fifo").c_str(), 0644), 0);
    for (const char* name : {"/file", "/fifo"}) {
        EXPECT_EQ(mirrowen_cli::MakeIioSource(tree.Root() + name)->Scan().absent,
                  "cannot read the folder (Not a directory)")
            << name;
    }
    std::filesystem::remove(tree.Root() + "/file");
    std::filesystem::remove(tree.Root() + "/fifo");

    tree.AddDevice(0, {{"name", "als"}, {"in_illuminance_input", "320"}});
    tree.AddDevice(1, {{"name", "accel_3d"}, {"in_accel_x_raw", "1"}});
    scan = tree.Scan();
    EXPECT_EQ(scan.chosen, -1);
    ASSERT_EQ(scan.devices.size(), 2u);
    EXPECT_FALSE(scan.devices[0].measuresColour);
    EXPECT_FALSE(scan.devices[1].measuresColour);
    EXPECT_EQ(scan.absent, "no device measures colour");
}

TEST(IioSource, ADeviceRemovedAndReturningIsSeenAgain) {
    FakeIioTree tree;
    const std::unique_ptr<mirrowen_cli::LightSource> source =
        mirrowen_cli::MakeIioSource(tree.Root());
    const Attributes als = {{"name", "als"}, {"in_colortemp_input", "4000"}};
    tree.AddDevice(0, als);
    EXPECT_EQ(source->Scan().chosen, 0);

    tree.RemoveDevice(0);
    SourceScan scan = source->Scan();
    EXPECT_EQ(scan.chosen, -1);
    EXPECT_EQ(scan.absent, "no IIO device");

    // Back under another number, as a replugged device comes back.
    tree.AddDevice(4, als);
    scan = source->Scan();
    ASSERT_EQ(scan.chosen, 0);
    EXPECT_EQ(scan.devices[0].name, "iio:device4 'als'");
    EXPECT_TRUE(scan.devices[0].sample.valid);

    // An entry whose device went while its link stayed is no device.
    std::filesystem::remove_all(tree.Folder(4));
    EXPECT_EQ(source->Scan().absent, "no IIO device");
}

// The note of a scale got round stays the same text while the light
// changes, so that the loop says it once.
TEST(IioSource, TheScaleNoteStaysPutWhileTheLightChanges) {
    FakeIioTree tree;
    const std::unique_ptr<mirrowen_cli::LightSource> source =
        mirrowen_cli::MakeIioSource(tree.Root());
    tree.AddDevice(0, {{"in_colortemp_raw", "4500"}, {"in_colortemp_scale", "0.1"}});
    const SourceScan first = source->Scan();
    std::ofstream(tree.Folder(0) + "/in_colortemp_raw") << "5200\n";
    const SourceScan second = source->Scan();
    ASSERT_TRUE(first.devices[0].sample.valid);
    ASSERT_TRUE(second.devices[0].sample.valid);
    EXPECT_EQ(first.devices[0].sample.kelvin, 4500.0);
    EXPECT_EQ(second.devices[0].sample.kelvin, 5200.0);
    EXPECT_EQ(first.devices[0].note, second.devices[0].note);
    EXPECT_EQ(first.devices[0].note,
              "colour temperature read as the raw number: its scale (0.1) is not this channel's");
}

TEST(IioSource, TheNameFileIsShownSafely) {
    struct Case {
        std::string text;
        std::string name;
    };
    const Case cases[] = {
        {"als", "iio:device0 'als'"},
        {"als\x1b[31m'x", "iio:device0 'als\\x1B[31m\\'x'"},
        {"two\nlines", "iio:device0 'two\\nlines'"},
        {"", "iio:device0"},
        {std::string(100, 'n'), "iio:device0 '" + std::string(64, 'n') + "...'"},
    };
    for (const Case& c : cases) {
        FakeIioTree tree;
        tree.AddDevice(0, {{"in_colortemp_input", "4000"}});
        std::ofstream(tree.Folder(0) + "/name") << c.text << "\n";
        const SourceScan scan = tree.Scan();
        ASSERT_EQ(scan.devices.size(), 1u);
        EXPECT_EQ(scan.devices[0].name, c.name);
    }
}

TEST(IioSysfs, NumbersAsSysfsWritesThem) {
    struct Case {
        const char* text;
        bool decimal;  // ParseSysfsDecimal takes it
        double value;
        bool integer;  // ParseSysfsInteger takes it
    };
    const Case cases[] = {
        {"4476", true, 4476.0, true},
        {" -12\n", true, -12.0, true},
        {"0.000244140", true, 0.000244140, false},
        {"+1.5", true, 1.5, false},
        {".5", true, 0.5, false},
        {"0.000000000000000000001", true, 1e-21, false},
        {"999999999999999999", true, 999999999999999999.0, true},
        {"1000000000000000000", false, 0.0, false},  // 19 digits
        {"1e3", false, 0.0, false},
        {"1.2.3", false, 0.0, false},
        {"12 34", false, 0.0, false},
        {"", false, 0.0, false},
        {"-", false, 0.0, false},
        {".", false, 0.0, false},
        {"nan", false, 0.0, false},
        {"0x10", false, 0.0, false},
    };
    for (const Case& c : cases) {
        double value = -1.0;
        EXPECT_EQ(mirrowen_cli::ParseSysfsDecimal(c.text, &value), c.decimal) << c.text;
        if (c.decimal) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
        std::int64_t integer = -1;
        EXPECT_EQ(mirrowen_cli::ParseSysfsInteger(c.text, &integer), c.integer) << c.text;
        if (c.integer) {
            EXPECT_EQ(static_cast<double>(integer), c.value) << c.text;
        }
    }
}

TEST(IioSysfs, FullScaleOfAScanElementType) {
    struct Case {
        const char* type;
        bool known;
        std::uint64_t fullScale;
    };
    const Case cases[] = {
        {"le:u16/16>>0", true, 65535},
        {"be:u12/16>>4", true, 4095},
        {"le:s16/16>>0", true, 32767},
        {"le:u32/32>>0", true, 4294967295u},
        {"le:u64/64>>0", true, ~std::uint64_t{0}},
        {"le:s64/64>>0", true, 0x7FFFFFFFFFFFFFFF},
        {"le:u24/32X2>>0", true, 0xFFFFFF},
        {"le:u65/128>>0", false, 0},
        {"le:u0/16>>0", false, 0},
        {"le:s1/8>>0", false, 0},
        {"le:f32/32>>0", false, 0},
        {"u16/16", false, 0},
        {"le:u16", false, 0},
        {"le:u99999999999999999999/16", false, 0},
    };
    for (const Case& c : cases) {
        std::uint64_t fullScale = 0;
        EXPECT_EQ(mirrowen_cli::FullScaleOfType(c.type, &fullScale), c.known) << c.type;
        if (c.known) {
            EXPECT_EQ(fullScale, c.fullScale) << c.type;
        }
    }
}

}  // namespace
