// SPDX-License-Identifier: MIT
// The SIMD pixel kernel, written once for every instruction set.
//
// Each instruction set's file (sse2_kernel.cpp, avx2_kernel.cpp,
// avx512_kernel.cpp, neon_kernel.cpp) defines,
// inside its own anonymous namespace, a struct Lanes with its vector type
// and operations, includes this file right after it, and calls
// ConvertWithLanes. Everything here is then compiled anew in that file's
// anonymous namespace, for that file's instruction set only, so no
// function compiled for one instruction set can be picked by the linker
// for a caller compiled for another. For the same reason this file uses
// nothing inline from shared headers: only plain structs and non-inline
// functions (SplitIntoRuns).
//
// Lanes provides:
//   Vector and kBytes, the bytes of one;
//   HalfLaneByte(half, lane), the byte of a vector that UnpackLow (half 0)
//     or UnpackHigh (half 1) puts into 16-bit lane `lane`;
//   Load and Store, unaligned; Zero;
//   Equal8, Add8: byte lanes; Or;
//   Keep(converted, bytes, mask): `bytes` in the byte lanes where `mask` is
//     0xFF, `converted` elsewhere (where `mask` is 0xFF, `converted` is 0);
//   UnpackLow, UnpackHigh: bytes of the first operand interleaved with
//     those of the second, the first one low;
//   MulHigh16: the high halves of unsigned 16-bit products;
//   PackUnsigned16: the 16-bit lanes of two vectors, saturated to bytes,
//     in order.
//
// Needs convert/kernels/channel_multipliers.h, channel_tables.h,
// pixel_runs.h, <cstddef> and <cstdint> included first.
#ifndef MIRROWEN_CONVERT_KERNELS_SIMD_SIMD_KERNEL_BODY_H
#define MIRROWEN_CONVERT_KERNELS_SIMD_SIMD_KERNEL_BODY_H
#else
#error "include simd_kernel_body.h once, into one instruction set's file"
#endif

using Vector = Lanes::Vector;

constexpr std::ptrdiff_t kVectorBytes = Lanes::kBytes;
// Three vectors end on a whole pixel, so the channel pattern repeats with
// every block of three.
constexpr std::ptrdiff_t kBlockBytes = 3 * kVectorBytes;
constexpr int kHalfLanes = Lanes::kBytes / 2;

// The channel multipliers spread over the lanes of a block whose first byte
// belongs to channel `phase`: [vector][half] in 16-bit lanes, the rest in
// byte lanes.
struct BlockConstants {
    Vector multiplier[3][2];
    Vector corrected[kMaxCorrections][3];
    Vector keep[3];  // 0xFF in the bytes of a channel that keeps its bytes
};

BlockConstants SpreadOverBlock(const ChannelMultipliers& multipliers, int phase) {
    BlockConstants block;
    for (int k = 0; k < 3; ++k) {
        for (int h = 0; h < 2; ++h) {
            std::uint16_t lanes[kHalfLanes];
            for (int lane = 0; lane < kHalfLanes; ++lane) {
                const int byte = Lanes::HalfLaneByte(h, lane);
                lanes[lane] =
                    multipliers.channel[(phase + kVectorBytes * k + byte) % 3].multiplier;
            }
            block.multiplier[k][h] = Lanes::Load(reinterpret_cast<const std::uint8_t*>(lanes));
        }
        std::uint8_t corrected[kMaxCorrections][Lanes::kBytes];
        std::uint8_t keep[Lanes::kBytes];
        for (int byte = 0; byte < Lanes::kBytes; ++byte) {
            const ChannelMultiplier& m = multipliers.channel[(phase + kVectorBytes * k + byte) % 3];
            for (int j = 0; j < kMaxCorrections; ++j) {
                corrected[j][byte] = m.corrected[j];
            }
            keep[byte] = m.keep ? 0xFF : 0;
        }
        for (int j = 0; j < kMaxCorrections; ++j) {
            block.corrected[j][k] = Lanes::Load(corrected[j]);
        }
        block.keep[k] = Lanes::Load(keep);
    }
    return block;
}

// Vector k of a block: LaneResult for every byte.
template <int kCorrections, bool kKeep>
inline Vector ConvertVector(Vector bytes, const BlockConstants& block, int k) {
    Vector in = bytes;
    if (kCorrections > 0) {
        Vector corrected = Lanes::Equal8(bytes, block.corrected[0][k]);
        for (int j = 1; j < kCorrections; ++j) {
            corrected = Lanes::Or(corrected, Lanes::Equal8(bytes, block.corrected[j][k]));
        }
        in = Lanes::Add8(bytes, corrected);  // v - 1 where v is corrected
    }
    const Vector zero = Lanes::Zero();
    Vector out = Lanes::PackUnsigned16(
        Lanes::MulHigh16(Lanes::UnpackLow(in, zero), block.multiplier[k][0]),
        Lanes::MulHigh16(Lanes::UnpackHigh(in, zero), block.multiplier[k][1]));
    if (kKeep) {
        out = Lanes::Keep(out, bytes, block.keep[k]);  // the multiplier there is 0
    }
    return out;
}

// The block constants of each phase, spread when a run first needs them.
class Phases {
public:
    explicit Phases(const ChannelMultipliers& multipliers) : multipliers_(multipliers) {}

    const BlockConstants& Of(int phase) {
        if (!spread_[phase]) {
            block_[phase] = SpreadOverBlock(multipliers_, phase);
            spread_[phase] = true;
        }
        return block_[phase];
    }

private:
    const ChannelMultipliers& multipliers_;
    BlockConstants block_[3];
    bool spread_[3] = {false, false, false};
};

// One run of pixel bytes starting with a blue byte. The bytes before the
// first destination address on a vector boundary, and the last bytes that
// fill no vector, are looked up in the tables.
template <int kCorrections, bool kKeep>
void ConvertRun(Phases& phases, const ChannelTables& tables,
                const std::uint8_t* in, std::uint8_t* out, std::ptrdiff_t bytes) {
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(out);
    const std::uintptr_t toBoundary = (0 - address) % static_cast<std::uintptr_t>(kVectorBytes);
    std::ptrdiff_t head = static_cast<std::ptrdiff_t>(toBoundary);
    head = head < bytes ? head : bytes;
    std::ptrdiff_t x = 0;
    for (; x < head; ++x) {
        out[x] = tables.channel[x % 3][in[x]];
    }
    const BlockConstants& block = phases.Of(static_cast<int>(head % 3));
    for (; x + kBlockBytes <= bytes; x += kBlockBytes) {
        for (int k = 0; k < 3; ++k) {
            const std::ptrdiff_t at = x + kVectorBytes * k;
            Lanes::Store(out + at,
                         ConvertVector<kCorrections, kKeep>(Lanes::Load(in + at), block, k));
        }
    }
    // Whole vectors after the last block continue its channel pattern.
    for (int k = 0; x + kVectorBytes <= bytes; x += kVectorBytes, ++k) {
        Lanes::Store(out + x, ConvertVector<kCorrections, kKeep>(Lanes::Load(in + x), block, k));
    }
    for (; x < bytes; ++x) {
        out[x] = tables.channel[x % 3][in[x]];
    }
}

template <int kCorrections, bool kKeep>
void ConvertRuns(Phases& phases, const ChannelTables& tables,
                 const PixelRuns& runs, const std::uint8_t* src, std::uint8_t* dst) {
    for (std::ptrdiff_t i = 0; i < runs.count; ++i) {
        ConvertRun<kCorrections, kKeep>(phases, tables, src + i * runs.step, dst + i * runs.step,
                                        runs.bytes);
    }
}

template <int kCorrections>
void ConvertRuns(bool keep, Phases& phases, const ChannelTables& tables,
                 const PixelRuns& runs, const std::uint8_t* src, std::uint8_t* dst) {
    if (keep) {
        ConvertRuns<kCorrections, true>(phases, tables, runs, src, dst);
    } else {
        ConvertRuns<kCorrections, false>(phases, tables, runs, src, dst);
    }
}

void ConvertWithLanes(const ChannelMultipliers& multipliers, const ChannelTables& tables,
                      std::int32_t width, std::int32_t height, std::int32_t stride,
                      const std::uint8_t* src, std::uint8_t* dst) {
    static_assert(kMaxCorrections == 3, "one instantiation per number of corrections");
    Phases phases(multipliers);
    const PixelRuns runs = SplitIntoRuns(width, height, stride);
    const bool keep = multipliers.keep;
    switch (multipliers.corrections) {
        case 0: ConvertRuns<0>(keep, phases, tables, runs, src, dst); break;
        case 1: ConvertRuns<1>(keep, phases, tables, runs, src, dst); break;
        case 2: ConvertRuns<2>(keep, phases, tables, runs, src, dst); break;
        default: ConvertRuns<3>(keep, phases, tables, runs, src, dst); break;
    }
}
