// SPDX-License-Identifier: MIT
// Bands of rows handed from the thread that decodes (and converts) an image
// to the one that encodes it, so that the two work at the same time, as the
// two ends of a pipe do: each band goes round from free to filled by the
// decoder, to written by the encoder, to free again. Only the bands cross
// between the threads, and each is in one thread's hands at a time.
#ifndef MIRROWEN_CLI_CONVERT_BAND_RELAY_H
#define MIRROWEN_CLI_CONVERT_BAND_RELAY_H

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "cli/formats/core/pixel_band.h"

namespace mirrowen_cli {

class BandRelay {
public:
    // `count` bands of PixelBand::RowsFor(width) rows; throws std::bad_alloc.
    BandRelay(std::int32_t width, bool alpha, std::size_t count);

    // The decoder's side. TakeFree waits for a free band; null once the
    // encoder has stopped. PutFilled hands a band on; Close says that no
    // more will come.
    PixelBand* TakeFree();
    void PutFilled(PixelBand* band);
    void Close();

    // The encoder's side. TakeFilled waits for the next filled band; null
    // once the decoder has closed and none is left. PutFree gives a band
    // back; Stop tells the decoder to give up.
    PixelBand* TakeFilled();
    void PutFree(PixelBand* band);
    void Stop();

private:
    std::vector<std::unique_ptr<PixelBand>> bands_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<PixelBand*> free_;
    std::deque<PixelBand*> filled_;
    bool closed_ = false;
    bool stopped_ = false;
};

}  // namespace mirrowen_cli

#endif
