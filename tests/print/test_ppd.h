// SPDX-License-Identifier: MIT
// PPDs for the filter's tests, set up as mirrowen printer sets them up.
#ifndef MIRROWEN_TESTS_PRINT_TEST_PPD_H
#define MIRROWEN_TESTS_PRINT_TEST_PPD_H

#include <string>

#include "cli/printer/ppd_options.h"

namespace mirrowen_test {

// A small driver PPD (CUPS raster to a driver, a ColorModel option of RGB
// and KGray defaulting to `colorModel`) as mirrowen printer sets it up
// with `defaults`.
std::string DriverPpd(const mirrowen_cli::QueueDefaults& defaults, const std::string& colorModel);

}  // namespace mirrowen_test

#endif
