// SPDX-License-Identifier: MIT
// One digest over the library's numeric results: the model temperatures and
// the gains' exact bits for a fixed set of settings, the converted bytes of a
// generated image for several settings and factors, and the factor texts'
// numbers. The expected value is the same constant on every platform the
// library is built for (Linux, Windows x64, Windows x86), so any bit that
// differs between compilers, C runtimes or instruction sets shows up here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "color/blackbody_gains.h"
#include "color/portable_math.h"
#include "mirrowen.h"
#include "settings/factor_text.h"

namespace mirrowen {
namespace {

// 64-bit FNV-1a over the bytes fed to it, integers little-endian.
class Digest {
public:
    void Bytes(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ = (hash_ ^ bytes[i]) * 0x100000001B3u;
        }
    }
    void Integer(std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i) {
            const std::uint8_t byte = static_cast<std::uint8_t>(value >> (8 * i));
            Bytes(&byte, 1);
        }
    }
    void Int32(std::int32_t value) { Integer(static_cast<std::uint32_t>(value), 4); }
    void Double(double value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Integer(bits, 8);
    }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325u;
};

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Settings across the model's range: overflowing, very hot, the usual ones,
// and those at or above 11 112 that all give 6500 K.
const std::int32_t kSettings[] = {kMin, -12700, -5000, -1, 0, 1, 100, 1000, 2500, 3000,
                                  4000, 5000, 5555, 6500, 7777, 9000, 11111, 11112, kMax};

void AddModel(Digest& digest) {
    for (std::int32_t setting : kSettings) {
        const std::int32_t kelvin = CctToTemperature(setting);
        digest.Int32(kelvin);
        RgbTriple gains = {-1, -1, -1};
        digest.Int32(TemperatureToGains(kelvin, &gains));
        digest.Double(gains.red);
        digest.Double(gains.green);
        digest.Double(gains.blue);
    }
    // The maths functions beneath the model, over the ranges it uses them in.
    for (int i = 0; i < 200; ++i) {
        const double x = -40.0 + i * 0.4375;
        digest.Double(PortableExp(x));
        digest.Double(PortableLog(1e-12 + i * 0.37));
        digest.Double(PortablePow(i / 199.0, 1.0 / 2.2));
    }
}

// A `width` x `height` image at `stride`, each byte a different blend of its
// position and channel; padding bytes 0xA5.
std::vector<std::uint8_t> MakeImage(std::int32_t width, std::int32_t height, std::int32_t stride) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * height, 0xA5);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            for (std::int32_t c = 0; c < 3; ++c) {
                pixels[y * stride + 3 * x + c] =
                    static_cast<std::uint8_t>(x * 7 + y * 23 + c * 85 + (x * y) % 11);
            }
        }
    }
    return pixels;
}

void AddConversions(Digest& digest) {
    const RgbTriple factorSets[] = {
        {0, 0, 0}, {1, 1, 1}, {0.9, 0.95, 1}, {0.5, 0.25, 0.125}, {1, 1.0 / 3.0, 0.7},
    };
    const std::int32_t settings[] = {0, 1, 1000, 3000, 5000, 6500, 11112, -12700};
    // One byte of padding per row: 3 * 37 = 111.
    constexpr std::int32_t kWidth = 37;
    constexpr std::int32_t kHeight = 11;
    constexpr std::int32_t kStride = 112;
    for (std::int32_t setting : settings) {
        for (const RgbTriple& set : factorSets) {
            std::vector<std::uint8_t> pixels = MakeImage(kWidth, kHeight, kStride);
            BmpBuffer image = {kWidth, kHeight, 24, pixels.data()};
            RgbTriple factors = set;
            digest.Int32(BmpBufferConvert(&image, &factors, setting));
            digest.Double(factors.red);
            digest.Bytes(pixels.data(), pixels.size());
        }
    }
}

void AddFactorTexts(Digest& digest) {
    const char16_t* const texts[] = {
        u"0.9", u"0.95", u"1", u"0.1", u"0.7", u"0.3", u"  0.75  ", u"1.5", u"-0.2",
        u"0.333333333333333314829616256247390992939472198486328125",
        u"0.1000000000000000055511151231257827021181583404541015625",
        u"0.12345678901234567890123456789", u"9.999999999999999e-1", u"1e-5", u"2.5E-3",
        u"0.30000000000000004", u"0.000000000000000000000000000001",
        u"2.2250738585072014e-308", u"123456789012345678901234567890", u"0,9", u"x0.5",
        u".5", u"5.", u"+0.25", u"0x1p-2", u"4.9e-324", u"1e-400", u"1e400", u"nan", u"inf"};
    for (const char16_t* text : texts) {
        std::size_t length = 0;
        while (text[length] != u'\0') {
            ++length;
        }
        double value = -1.0;
        ASSERT_TRUE(ParseFactorText(text, length, &value));
        digest.Double(value);
    }
}

TEST(GoldenDigestTest, SameOnEveryPlatform) {
    Digest model;
    AddModel(model);
    Digest conversions;
    AddConversions(conversions);
    Digest texts;
    AddFactorTexts(texts);
    Digest all;
    all.Integer(model.Value(), 8);
    all.Integer(conversions.Value(), 8);
    all.Integer(texts.Value(), 8);
    // On a mismatch the three parts tell where the bits differ.
    EXPECT_EQ(all.Value(), 0x88C39FA62A47C0D7u)
        << std::hex << "digest 0x" << all.Value() << " of: model 0x" << model.Value()
        << ", conversions 0x" << conversions.Value() << ", factor texts 0x" << texts.Value();
}

}  // namespace
}  // namespace mirrowen
