// SPDX-License-Identifier: MIT
#include "cli/convert/image_conversion.h"

#include <exception>
#include <memory>
#include <thread>

#include "cli/convert/band_relay.h"
#include "cli/convert/pixel_pass.h"
#include "cli/convert/row_store.h"
#include "cli/formats/codec_table.h"

namespace mirrowen_cli {

namespace {

// Bands on their way from the decoder to the encoder at once: one being
// decoded, one being encoded, and spares for when one side is quicker.
constexpr std::size_t kBandsInFlight = 4;

// The decoder's rows, converted, into the encoder, or, reversed, through a
// row store.
class Pipeline {
public:
    Pipeline(ByteSource& source, const ImageCodec& from, const ImageCodec& to, ByteSink& sink,
             const Conversion& conversion, const std::string& inputName, ConversionNotes* notes)
        : to_(to),
          sink_(sink),
          pass_(conversion),
          name_(inputName),
          notes_(notes),
          decoder_(from.decoder(source, {conversion.maxPixels, NeedsMetadataFirst(from, to)})) {}

    bool Run(std::string* refusal) {
        std::string why;
        if (!decoder_->Start(&info_, &why)) {
            return InputFault(why, refusal);
        }
        notes_->notes.insert(notes_->notes.end(), info_.notes.begin(), info_.notes.end());
        *refusal = to_.refusal(info_);
        if (!refusal->empty()) {
            return false;
        }
        encoder_ = to_.encoder(sink_);
        return info_.bottomUp == to_.bottomUp ? Stream(refusal) : Reverse(refusal);
    }

private:
    bool InputFault(const std::string& why, std::string* refusal) const {
        *refusal = name_ + " " + why;
        return false;
    }

    // Reads the next band into `band` and converts it; false at a refusal.
    bool NextBand(PixelBand* band, std::size_t* done, std::string* refusal) {
        std::string why;
        if (!decoder_->ReadRows(band, &why)) {
            return InputFault(why, refusal);
        }
        if (band->rows() == 0) {
            return InputFault("gives fewer rows than its height", refusal);
        }
        *done += band->rows();
        return pass_.Convert(band, &why) || InputFault(why, refusal);
    }

    bool Finish(std::string* refusal) {
        std::string why;
        if (!decoder_->Finish(&info_, &why)) {
            return InputFault(why, refusal);
        }
        return true;
    }

    // The decoder's side of Stream: every band read, converted and handed
    // on, then what follows the pixels read. False with `*refusal`, or with
    // none when the encoder stopped first.
    bool Decode(BandRelay& relay, std::string* refusal) {
        const std::size_t height = static_cast<std::size_t>(info_.height);
        for (std::size_t done = 0; done < height;) {
            PixelBand* band = relay.TakeFree();
            if (band == nullptr || !NextBand(band, &done, refusal)) {
                return false;
            }
            relay.PutFilled(band);
        }
        return Finish(refusal);
    }

    // Band by band from the decoder, on a thread of its own, to the encoder
    // on this one; metadata that the decoder finds after the pixels goes to
    // the encoder's end, once the decoder is done.
    bool Stream(std::string* refusal) {
        if (!encoder_->Start(info_, &notes_->notes, refusal)) {
            return false;
        }
        BandRelay relay(info_.width, info_.alpha, kBandsInFlight);
        bool decoded = false;
        std::string decoderRefusal;
        std::exception_ptr decoderFailure;
        std::thread decoder([&] {
            try {
                decoded = Decode(relay, &decoderRefusal);
            } catch (...) {
                decoderFailure = std::current_exception();
            }
            relay.Close();
        });
        bool encoded = true;
        try {
            while (PixelBand* band = relay.TakeFilled()) {
                encoded = encoded && encoder_->WriteRows(*band, refusal);
                if (!encoded) {
                    relay.Stop();
                }
                relay.PutFree(band);
            }
        } catch (...) {
            relay.Stop();
            decoder.join();
            throw;
        }
        decoder.join();
        if (decoderFailure) {
            std::rethrow_exception(decoderFailure);
        }
        if (!encoded) {
            return false;
        }
        if (!decoded) {
            *refusal = decoderRefusal;
            return false;
        }
        return encoder_->Finish(info_, &notes_->warnings, refusal);
    }

    // Every row into a row store, then from the last back to the encoder,
    // which starts once the decoder has read the whole file.
    bool Reverse(std::string* refusal) {
        band_ = std::make_unique<PixelBand>(info_.width, info_.alpha,
                                            PixelBand::RowsFor(info_.width));
        RowStore store(info_.width, info_.alpha);
        if (!store.Open()) {
            *refusal = store.error();
            return false;
        }
        const std::size_t height = static_cast<std::size_t>(info_.height);
        for (std::size_t done = 0; done < height;) {
            if (!NextBand(band_.get(), &done, refusal)) {
                return false;
            }
            if (!store.Append(*band_)) {
                *refusal = store.error();
                return false;
            }
        }
        if (!Finish(refusal) || !encoder_->Start(info_, &notes_->notes, refusal)) {
            return false;
        }
        while (store.rows() > 0) {
            if (!store.TakeBackward(band_.get())) {
                *refusal = store.error();
                return false;
            }
            if (!encoder_->WriteRows(*band_, refusal)) {
                return false;
            }
        }
        return encoder_->Finish(info_, &notes_->warnings, refusal);
    }

    const ImageCodec& to_;
    ByteSink& sink_;
    LibraryPass pass_;
    const std::string& name_;
    ConversionNotes* notes_;
    std::unique_ptr<ImageDecoder> decoder_;
    std::unique_ptr<ImageEncoder> encoder_;
    std::unique_ptr<PixelBand> band_;  // Reverse's one band
    ImageInfo info_;
};

}  // namespace

bool NeedsMetadataFirst(const ImageCodec& from, const ImageCodec& to) {
    return (from.metadataAfterPixels & to.metadataBeforePixels) != 0;
}

bool NeedsSeeking(const ImageCodec& from, const ImageCodec& to) {
    return from.decoderSeeks || NeedsMetadataFirst(from, to);
}

std::string MissingCodec(ImageFormat format, bool reading, const std::string& inputName) {
    if (FindCodec(format) != nullptr) {
        return {};
    }
    const std::string why = std::string("this build of mirrowen was made without ") +
                            FormatLibrary(format) + " (it converts " + AvailableFormats() +
                            " files)";
    if (reading) {
        return inputName + " is a " + FormatName(format) + " file, which " + why;
    }
    return std::string("cannot write ") + FormatName(format) + " files: " + why;
}

bool ConvertImage(ByteSource& source, const ImageCodec& from, const ImageCodec& to,
                  ByteSink& sink, const Conversion& conversion, const std::string& inputName,
                  ConversionNotes* notes, std::string* refusal) {
    Pipeline pipeline(source, from, to, sink, conversion, inputName, notes);
    return pipeline.Run(refusal);
}

bool CheckImage(ByteSource& source, const ImageCodec& codec, const Conversion& conversion,
                const std::string& inputName, std::string* refusal) {
    const std::unique_ptr<ImageDecoder> decoder =
        codec.decoder(source, {conversion.maxPixels, false});
    ImageInfo info;
    std::string why;
    bool read = decoder->Start(&info, &why);
    if (read) {
        PixelBand band(info.width, info.alpha, PixelBand::RowsFor(info.width));
        const std::size_t height = static_cast<std::size_t>(info.height);
        for (std::size_t done = 0; read && done < height; done += band.rows()) {
            read = decoder->ReadRows(&band, &why) && band.rows() > 0;
        }
        read = read && decoder->Finish(&info, &why);
    }
    if (!read) {
        *refusal = inputName + " " + why;
    }
    return read;
}

}  // namespace mirrowen_cli
