// SPDX-License-Identifier: MIT
#include "test_ppd.h"

#include <stdexcept>

#include "cli/printer/ppd_routes.h"
#include "job_options.h"

namespace mirrowen_test {

// Puts the chosen colour model into a fixed driver PPD text and passes that through
// mirrowen_cli::SetUpPpd together with the queue defaults, so that tests work on the PPD as it
// stands after set-up. The caller gets the resulting text alone, or an exception when the set-up
// fails.
std::string DriverPpd(const mirrowen_cli::QueueDefaults& defaults, const std::string& colorModel) {
    const std::string model = mirrowen::kColorModelOption;
    // colorModel goes in as given, so it must be RGB or KGray to name a choice listed below. Both
    // choices ask for the same colour space and depth; a cupsRowStep of 2 is what sets KGray
    // apart.
    const std::string ppd =
        "*PPD-Adobe: \"4.3\"\n"
        "*FormatVersion: \"4.3\"\n"
        "*FileVersion: \"1.0\"\n"
        "*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n"
        "*PCFileName: \"test.ppd\"\n"
        "*Manufacturer: \"Test\"\n"
        "*ModelName: \"Test driver\"\n"
        "*ShortNickName: \"Test driver\"\n"
        "*NickName: \"Test driver\"\n"
        "*PSVersion: \"(3010.000) 0\"\n"
        "*LanguageLevel: \"3\"\n"
        "*ColorDevice: True\n"
        "*DefaultColorSpace: RGB\n"
        "*FileSystem: False\n"
        "*Throughput: \"1\"\n"
        "*LandscapeOrientation: Plus90\n"
        "*TTRasterizer: Type42\n"
        "*cupsFilter: \"application/vnd.cups-raster 0 cat\"\n"
        "*OpenUI *ColorModel/Output Mode: PickOne\n"
        "*OrderDependency: 10 AnySetup *ColorModel\n"
        "*DefaultColorModel: " +
        colorModel +
        "\n"
        "*ColorModel RGB/Color: \"<</cupsColorSpace 1/cupsBitsPerColor 8>>setpagedevice\"\n"
        "*ColorModel KGray/Black Only Grayscale: \"<</cupsColorSpace 1/cupsBitsPerColor 8"
        "/cupsRowStep 2>>setpagedevice\"\n"
        "*CloseUI: *ColorModel\n"
        "*OpenUI *PageSize: PickOne\n"
        "*OrderDependency: 10 AnySetup *PageSize\n"
        "*DefaultPageSize: Letter\n"
        "*PageSize Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
        "*CloseUI: *PageSize\n"
        "*DefaultImageableArea: Letter\n"
        "*ImageableArea Letter: \"0 0 612 792\"\n"
        "*DefaultPaperDimension: Letter\n"
        "*PaperDimension Letter: \"612 792\"\n";
    mirrowen_cli::FilteredPpd filtered;
    std::string error;
    // Throwing with the set-up's own error text ends the test with the reason, before it uses an
    // unfilled PPD.
    if (!mirrowen_cli::SetUpPpd(ppd, defaults, &filtered, &error)) {
        throw std::runtime_error(error);
    }
    return filtered.text;
}

}  // namespace mirrowen_test
