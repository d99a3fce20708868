// SPDX-License-Identifier: MIT
// Page accounting: cupsd counts a job's pages (page_log,
// job-impressions-completed) from "PAGE: page copies" lines, which one
// program of the job writes. pdftopdf writes them for the documents it
// prepares when the last filter of the queue's route is one it knows to be
// silent, and leaves them to the last filter otherwise; a raster filter
// before a driver, or rastertopwg, writes its own. mirrowen printer keeps
// pdftopdf counting on the routes it changes (the queue default
// page-logging=on where pdftopdf counted before), so the filter counts
// only where no other program of the job does: when it is the job's only
// filter, the document being the printer's raster itself.
#ifndef MIRROWEN_CUPS_PROGRAM_PAGE_LOG_H
#define MIRROWEN_CUPS_PROGRAM_PAGE_LOG_H

#include <string>

namespace mirrowen_filter {

// Whether the filter writes the job's PAGE: lines: CONTENT_TYPE (the
// document's type) equals FINAL_CONTENT_TYPE, and that is image/pwg-raster
// or image/urf. Either may be null.
bool CountsPages(const char* contentType, const char* finalContentType);

// "PAGE: PAGE COPIES", COPIES as the command line gives them (1 when they
// are no positive number).
std::string PageLine(unsigned page, const std::string& copies);

}  // namespace mirrowen_filter

#endif
