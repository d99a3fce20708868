// SPDX-License-Identifier: MIT
#include "cli/convert/endpoint.h"

#include "cli/common/printable.h"
#include "cli/platform/output_file.h"

namespace mirrowen_cli {

namespace {

// The console's standard output as a sink.
class StreamSink : public ByteSink {
public:
    explicit StreamSink(std::ostream& out) : out_(out) {}
    bool Write(const std::uint8_t* data, std::size_t size) override {
        // After a failed write the sink stays failed: later calls return false without touching
        // the stream, and error() keeps its message.
        if (!error_.empty()) {
            return false;
        }
        out_.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out_) {
            error_ = "writing standard output failed";
            return false;
        }
        return true;
    }
    const std::string& error() const override { return error_; }

private:
    std::ostream& out_;
    std::string error_;
};

}  // namespace

// Holds both kinds of output and picks one by `endpoint_.standard()` in each call. The endpoint
// and the console are kept by reference, so both must outlive it.
class Destination::Output {
public:
    Output(const FileEndpoint& endpoint, const Console& console)
        : endpoint_(endpoint), console_(console), stream_(console.out) {}
    bool Open(std::string* error) {
        // For "-" the `||` stops at its left side, so no file is opened and `*error` is left
        // alone.
        return endpoint_.standard() || file_.Open(endpoint_.path(), error);
    }
    ByteSink& sink() {
        if (endpoint_.standard()) {
            return stream_;
        }
        return file_;
    }
    bool Commit(std::string* error) {
        if (!endpoint_.standard()) {
            return file_.Commit(error);
        }
        // Bytes still buffered can fail as late as the flush, so the stream's state is tested
        // after it, before success is reported.
        console_.out.flush();
        if (!console_.out) {
            *error = "writing standard output failed";
            return false;
        }
        return true;
    }

private:
    const FileEndpoint& endpoint_;
    const Console& console_;
    StreamSink stream_;
    OutputFile file_;
};

std::string FileEndpoint::Name(bool destination) const {
    if (!standard()) {
        return Quoted(path_);
    }
    return destination ? "standard output" : "standard input";
}

Destination::Destination(const FileEndpoint& endpoint, const Console& console)
    : output_(new Output(endpoint, console)) {}

// Defined here, where Output is a complete type, because the unique_ptr has to delete it.
Destination::~Destination() = default;

bool Destination::Open(std::string* error) { return output_->Open(error); }

ByteSink& Destination::sink() { return output_->sink(); }

bool Destination::Commit(std::string* error) { return output_->Commit(error); }

}  // namespace mirrowen_cli
