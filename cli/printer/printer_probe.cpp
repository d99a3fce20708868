// SPDX-License-Identifier: MIT
#include "cli/printer/printer_probe.h"

#include <cups/cups.h>

#include <cstring>

#include "cli/common/printable.h"

namespace mirrowen_cli {

namespace {

struct UriParts {
    char scheme[32];
    char user[256];
    char host[256];
    int port = 0;
    char resource[1024];
};

bool SplitUri(const std::string& uri, UriParts* parts) {
    return httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), parts->scheme, sizeof parts->scheme,
                           parts->user, sizeof parts->user, parts->host, sizeof parts->host,
                           &parts->port, parts->resource,
                           sizeof parts->resource) >= HTTP_URI_STATUS_OK;
}

bool Secure(const char* scheme) {
    return std::strcmp(scheme, "ipps") == 0 || std::strcmp(scheme, "https") == 0;
}

// libcups asks whether to go on waiting once the time is up: no.
int GiveUp(http_t*, void*) { return 0; }

}  // namespace

bool CanProbe(const std::string& uri) {
    UriParts parts;
    if (!SplitUri(uri, &parts)) {
        return false;
    }
    for (const char* scheme : {"ipp", "ipps", "http", "https"}) {
        if (std::strcmp(parts.scheme, scheme) == 0) {
            return true;
        }
    }
    return false;
}

bool ProbePrinter(const std::string& uri, std::chrono::milliseconds limit,
                  std::vector<std::string>* formats, std::string* error) {
    UriParts parts;
    if (!SplitUri(uri, &parts)) {
        *error = "libcups cannot read the URI " + Quoted(uri);
        return false;
    }
    const std::string where = Quoted(std::string(parts.host) + ":" + std::to_string(parts.port));
    const auto started = std::chrono::steady_clock::now();
    http_t* http =
        httpConnect2(parts.host, parts.port, nullptr, AF_UNSPEC,
                     Secure(parts.scheme) ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED,
                     1, static_cast<int>(limit.count()), nullptr);
    if (http == nullptr) {
        *error = "cannot connect to " + where + ": " + cupsLastErrorString();
        return false;
    }
    const auto spent = std::chrono::steady_clock::now() - started;
    const double left = std::chrono::duration<double>(limit - spent).count();
    httpSetTimeout(http, left > 1.0 ? left : 1.0, GiveUp, nullptr);
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "document-format-supported");
    ipp_t* response = cupsDoRequest(http, request, parts.resource);
    const ipp_status_t status = cupsLastError();
    const http_status_t answer = httpGetStatus(http);
    bool ok = response != nullptr && status <= IPP_STATUS_OK_CONFLICTING;
    if (!ok) {
        *error = answer >= HTTP_STATUS_BAD_REQUEST
                     ? "the printer at " + where + " answers HTTP " +
                           std::to_string(static_cast<int>(answer)) + " (" + httpStatus(answer) +
                           ") for " + Quoted(parts.resource)
                     : "the printer at " + where + " does not answer: " + cupsLastErrorString();
    } else if (ipp_attribute_t* supported =
                   ippFindAttribute(response, "document-format-supported", IPP_TAG_MIMETYPE)) {
        formats->clear();
        for (int i = 0; i < ippGetCount(supported); ++i) {
            formats->emplace_back(ippGetString(supported, i, nullptr));
        }
    }
    ippDelete(response);
    httpClose(http);
    return ok;
}

}  // namespace mirrowen_cli
