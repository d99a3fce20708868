// SPDX-License-Identifier: MIT
#include "cli/convert/image_conversion.h"

#include <memory>

#include "cli/convert/pixel_pass.h"
#include "cli/convert/row_store.h"

namespace mirrowen_cli {

namespace {

// The decoder's rows, converted, into the encoder, or, reversed, through a
// row store.
class Pipeline {
public:
    Pipeline(ByteSource& source, const ImageCodec& from, const ImageCodec& to, ByteSink& sink,
             const Conversion& conversion, const std::string& inputName, ConversionNotes* notes)
        : from_(from),
          to_(to),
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
        band_ = std::make_unique<PixelBand>(info_.width, info_.alpha,
                                            PixelBand::RowsFor(info_.width));
        encoder_ = to_.encoder(sink_);
        return info_.bottomUp == to_.bottomUp ? Stream(refusal) : Reverse(refusal);
    }

private:
    bool InputFault(const std::string& why, std::string* refusal) const {
        *refusal = name_ + " " + why;
        return false;
    }

    // Reads the next band and converts it; false at a refusal.
    bool NextBand(std::size_t* done, std::string* refusal) {
        std::string why;
        if (!decoder_->ReadRows(band_.get(), &why)) {
            return InputFault(why, refusal);
        }
        if (band_->rows() == 0) {
            return InputFault("gives fewer rows than its height", refusal);
        }
        *done += band_->rows();
        return pass_.Convert(band_.get(), &why) || InputFault(why, refusal);
    }

    bool Finish(std::string* refusal) {
        std::string why;
        if (!decoder_->Finish(&info_, &why)) {
            return InputFault(why, refusal);
        }
        return true;
    }

    // Band by band from the decoder to the encoder; metadata that the
    // decoder finds after the pixels goes to the encoder's end.
    bool Stream(std::string* refusal) {
        if (!encoder_->Start(info_, &notes_->notes, refusal)) {
            return false;
        }
        const std::size_t height = static_cast<std::size_t>(info_.height);
        for (std::size_t done = 0; done < height;) {
            if (!NextBand(&done, refusal) || !encoder_->WriteRows(*band_, refusal)) {
                return false;
            }
        }
        return Finish(refusal) && encoder_->Finish(info_, &notes_->warnings, refusal);
    }

    // Every row into a row store, then from the last back to the encoder,
    // which starts once the decoder has read the whole file.
    bool Reverse(std::string* refusal) {
        RowStore store(info_.width, info_.alpha);
        if (!store.Open()) {
            *refusal = store.error();
            return false;
        }
        const std::size_t height = static_cast<std::size_t>(info_.height);
        for (std::size_t done = 0; done < height;) {
            if (!NextBand(&done, refusal)) {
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

    const ImageCodec& from_;
    const ImageCodec& to_;
    ByteSink& sink_;
    LibraryPass pass_;
    const std::string& name_;
    ConversionNotes* notes_;
    std::unique_ptr<ImageDecoder> decoder_;
    std::unique_ptr<ImageEncoder> encoder_;
    std::unique_ptr<PixelBand> band_;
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
