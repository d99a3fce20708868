// SPDX-License-Identifier: MIT
// An image's rows kept on disk (a scratch file) to be given back in the
// other order: a bitmap's bottom-up rows for an encoder that writes the top
// row first, and the other way round. Memory stays one band's.
#ifndef MIRROWEN_CLI_CONVERT_ROW_STORE_H
#define MIRROWEN_CLI_CONVERT_ROW_STORE_H

#include <cstdint>
#include <string>
#include <vector>

#include "cli/formats/core/pixel_band.h"
#include "cli/formats/core/scratch_file.h"

namespace mirrowen_cli {

class RowStore {
public:
    RowStore(std::int32_t width, bool alpha);
    // False with error() when no scratch file can be made.
    bool Open();
    // Keeps the band's rows after those kept before.
    bool Append(const PixelBand& band);
    // Fills `band` with kept rows from the last one back, as many as it
    // holds or are left.
    bool TakeBackward(PixelBand* band);
    std::uint64_t rows() const { return rows_; }
    const std::string& error() const { return file_.error(); }

private:
    std::size_t stride_;
    std::size_t alphaBytes_;
    std::size_t rowBytes_;
    ScratchFile file_;
    std::uint64_t rows_ = 0;  // kept and not yet taken
    std::vector<std::uint8_t> buffer_;
};

}  // namespace mirrowen_cli

#endif
