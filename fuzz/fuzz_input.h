// SPDX-License-Identifier: MIT
// Shared by the fuzz targets: reading typed fields from the fuzzer's
// bytes, and a check that stops the run when an invariant breaks.
#ifndef MIRROWEN_FUZZ_FUZZ_INPUT_H
#define MIRROWEN_FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mirrowen_fuzz {

// Takes fields from the front of the input, little-endian; bytes past the
// end read as 0, so every input gives a complete set of fields.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

    std::uint32_t Uint32() {
        std::uint32_t v = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            v |= static_cast<std::uint32_t>(Byte()) << shift;
        }
        return v;
    }

    std::int32_t Int32() { return static_cast<std::int32_t>(Uint32()); }

    double Double() {
        std::uint64_t bits = 0;
        for (int shift = 0; shift < 64; shift += 8) {
            bits |= static_cast<std::uint64_t>(Byte()) << shift;
        }
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

    // The bytes not taken yet.
    const std::uint8_t* Rest() const { return data_ + at_; }
    std::size_t RestSize() const { return size_ - at_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A broken invariant: reported and turned into a crash, which both the
// fuzzing engine and the corpus replayer report with the input.
inline void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

}  // namespace mirrowen_fuzz

#endif
