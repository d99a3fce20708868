// SPDX-License-Identifier: MIT
#include "cli/convert/image_conversion.h"

#include "cli/convert/pixel_pass.h"
#include "cli/formats/codec.h"

namespace mirrowen_cli {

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

bool ConvertImageFile(const Bytes& file, ImageFormat from, ImageFormat to,
                      const Conversion& conversion, const std::string& inputName, Bytes* result,
                      std::vector<std::string>* notes, std::string* refusal) {
    *refusal = MissingCodec(from, true, inputName);
    if (refusal->empty()) {
        *refusal = MissingCodec(to, false, inputName);
    }
    if (!refusal->empty()) {
        return false;
    }
    Image image;
    std::string why;
    if (!FindCodec(from)->read(file, &image, &why)) {
        *refusal = inputName + " " + why;
        return false;
    }
    notes->insert(notes->end(), image.notes.begin(), image.notes.end());
    if (conversion.converts) {
        RgbTriple factors = conversion.factors;
        if (!ConvertImagePixels(&image, &factors, conversion.cct, &why)) {
            *refusal = inputName + ": " + why;
            return false;
        }
    }
    if (!FindCodec(to)->write(image, result, notes, refusal)) {
        return false;
    }
    return true;
}

}  // namespace mirrowen_cli
