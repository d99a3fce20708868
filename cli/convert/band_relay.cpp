// SPDX-License-Identifier: MIT
#include "cli/convert/band_relay.h"

namespace mirrowen_cli {

BandRelay::BandRelay(std::int32_t width, bool alpha, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        bands_.push_back(std::make_unique<PixelBand>(width, alpha, PixelBand::RowsFor(width)));
        free_.push_back(bands_.back().get());
    }
}

PixelBand* BandRelay::TakeFree() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return stopped_ || !free_.empty(); });
    if (stopped_) {
        return nullptr;
    }
    PixelBand* band = free_.front();
    free_.pop_front();
    return band;
}

void BandRelay::PutFilled(PixelBand* band) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        filled_.push_back(band);
    }
    changed_.notify_all();
}

void BandRelay::Close() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

PixelBand* BandRelay::TakeFilled() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return closed_ || !filled_.empty(); });
    if (filled_.empty()) {
        return nullptr;
    }
    PixelBand* band = filled_.front();
    filled_.pop_front();
    return band;
}

void BandRelay::PutFree(PixelBand* band) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(band);
    }
    changed_.notify_all();
}

void BandRelay::Stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

}  // namespace mirrowen_cli
