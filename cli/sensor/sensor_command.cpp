// SPDX-License-Identifier: MIT
// mirrowen sensor [publish --once | run | relay]: the verbs, their options
// and their exit codes, over the platform's sources, the loop and the
// store's publisher.
#include "cli/sensor/sensor_command.h"

#include <chrono>
#include <memory>
#include <string>
#include <system_error>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "cli/common/exit_codes.h"
#include "cli/common/printable.h"
#include "cli/common/usage_error.h"
#include "cli/sensor/sources/night_light_relay.h"
#include "cli/sensor/sensor_loop.h"
#include "cli/sensor/sensor_report.h"
#include "cli/sensor/sources/sensor_sources.h"
#include "cli/sensor/setting_publisher.h"
#include "cli/platform/stop_request.h"
#if defined(_WIN32)
#include "cli/sensor/service_host.h"
#endif

namespace mirrowen_cli {

namespace {

const char kUsage[] =
    "Usage: mirrowen sensor [--iio-root DIR] [--file FILE]\n"
    "  or:  mirrowen sensor publish --once [--iio-root DIR] [--file FILE]\n"
    "  or:  mirrowen sensor run [--interval SECONDS] [--iio-root DIR] [--file FILE]\n"
#if defined(_WIN32)
    "  or:  mirrowen sensor run --service [--interval SECONDS]\n"
#else
    "  or:  mirrowen sensor relay [--interval SECONDS] [--relay-socket PATH]\n"
#endif
    "\n"
    "Publishes the colour temperature of the ambient light as the sensor setting\n"
    "(SensorCCT, the correlated colour temperature in kelvin rounded to 10 K) that\n"
    "automatic mode follows ('mirrowen settings set --auto'). Only SensorCCT is\n"
    "set, with SensorSource and SensorTime beside it to tell where and when it was\n"
    "measured; the factors and every other value stay as they are.\n"
    "\n"
#if defined(_WIN32)
    "The light is read from the ambient light sensors of the Sensor API: their\n"
    "colour temperature, or their chromaticity.\n"
#else
    "The light is read from an IIO colour sensor, chosen by what it measures:\n"
    "chromaticity x, y (Robertson's method), else the colour temperature that its\n"
    "firmware reports, else CIE XYZ. Without one, the desktop's night light is\n"
    "followed (GNOME, then Plasma 6, then Plasma 5): its temperature while it is\n"
    "active, 6500 K while it is off. Inside a session it is read on the session\n"
    "bus; the system service gets it from 'mirrowen sensor relay', which a\n"
    "session's user unit runs.\n"
#endif
    "A sample gives no reading in darkness (below about 10 lux), with a saturated\n"
    "or stuck channel, or in light far from white (|Duv| > 0.02).\n"
    "\n"
    "With no verb, prints every source and device found, what each reads, the\n"
    "kelvin it gives or why it gives none, and what would be published.\n"
    "\n"
    "  publish --once        one reading, published\n"
    "  run                   the service loop: readings every interval, smoothed in\n"
    "                        mired; the first is published at once, a lasting change\n"
    "                        once it settles; small wander is not written. Ends on\n"
    "                        SIGTERM or Ctrl+C with status 0\n"
#if defined(_WIN32)
    "  --service             run as the Windows service that the service manager\n"
    "                        started (sc.exe create ... binPath= \"...\\mirrowen.exe\n"
    "                        sensor run --service\")\n"
#else
    "  relay                 in a desktop session: its night light sent to the\n"
    "                        system service every interval, until SIGTERM\n"
    "  --iio-root DIR        the IIO devices' folder (default /sys/bus/iio/devices)\n"
    "  --relay-socket PATH   the service's socket for the relayed night light\n"
    "                        (default /run/mirrowen-sensor/night-light.socket)\n"
#endif
    "  --file FILE           write into the .reg file FILE instead of the\n"
    "                        machine-wide store\n"
    "  --interval SECONDS    the poll period of run and relay (default 2)\n"
    "\n"
    "Exit codes: 0 a reading (published), 1 no valid reading (one line says why;\n"
    "nothing is written) or the store cannot be written, 2 wrong usage.\n";

struct Options {
    std::string verb;  // "", "publish", "run", "relay"
    bool once = false;
    bool service = false;
    std::string file;
    double interval = 2.0;
    SensorOptions sources;
};

bool ParseSeconds(const std::string& text, double* seconds) {
    std::size_t used = 0;
    double value = 0.0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        return false;
    }
    if (used != text.size() || !(value >= 0.05 && value <= 3600.0)) {
        return false;
    }
    *seconds = value;
    return true;
}

// "" when the options are right, else what is wrong.
std::string ParseOptions(const Arguments& args, Options* options) {
    std::size_t i = 0;
    if (!args.empty() && !LooksLikeOption(args[0])) {
        options->verb = args[0];
        if (options->verb != "publish" && options->verb != "run"
#if !defined(_WIN32)
            && options->verb != "relay"
#endif
        ) {
            return "unknown verb " + Quoted(options->verb);
        }
        i = 1;
    }
    bool intervalGiven = false;
    for (; i < args.size(); ++i) {
        std::string value;
        bool missing = false;
        const std::string& arg = args[i];
        if (arg == "--once") {
            options->once = true;
        } else if (arg == "--service") {
            options->service = true;
        } else if (TakeOption(args, &i, "--iio-root", &value, &missing)) {
            if (missing || value.empty()) {
                return "--iio-root needs a folder";
            }
            options->sources.iioRoot = value;
        } else if (TakeOption(args, &i, "--relay-socket", &value, &missing)) {
            if (missing || value.empty()) {
                return "--relay-socket needs a path";
            }
            options->sources.relaySocket = value;
        } else if (TakeOption(args, &i, "--file", &value, &missing)) {
            if (missing || value.empty()) {
                return "--file needs a file name";
            }
            options->file = value;
        } else if (TakeOption(args, &i, "--interval", &value, &missing)) {
            if (missing || !ParseSeconds(value, &options->interval)) {
                return "--interval takes a number of seconds from 0.05 to 3600";
            }
            intervalGiven = true;
        } else {
            return "unexpected argument " + Quoted(arg);
        }
    }
    const std::string& verb = options->verb;
    if (verb == "publish" && !options->once) {
        return "publish takes --once ('sensor run' publishes continually)";
    }
    if (options->once && verb != "publish") {
        return "--once goes with publish";
    }
    if (intervalGiven && verb != "run" && verb != "relay") {
        return "--interval goes with run or relay";
    }
    if (options->service && verb != "run") {
        return "--service goes with run";
    }
#if !defined(_WIN32)
    if (options->service) {
        return "--service is for Windows; a systemd unit runs 'mirrowen sensor run' as it is";
    }
#endif
    if (verb == "relay" && !options->file.empty()) {
        return "relay writes nothing: --file goes with the other verbs";
    }
    return {};
}

// Steady time, and waits that a stop request ends.
class StoppableClock : public LoopClock {
public:
    explicit StoppableClock(StopRequest* stop) : stop_(stop) {}
    double Now() override {
        return std::chrono::duration<double>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    bool Wait(double seconds) override { return !stop_->WaitFor(seconds); }

private:
    StopRequest* stop_;
};

int RunLoop(const Options& options, StopRequest* stop, std::ostream& err) {
    SensorOptions sources = options.sources;
    sources.serveRelay = true;
    const std::unique_ptr<SettingPublisher> publisher = MakeStorePublisher(options.file);
    SensorLoop loop(PlatformSources(sources), publisher.get(), err);
    StoppableClock clock(stop);
    err << "mirrowen sensor: publishing to " << publisher->Where() << " every "
        << options.interval << " s" << std::endl;
    loop.Run(&clock, options.interval);
    err << "mirrowen sensor: stopped" << std::endl;
    return kExitSuccess;
}

}  // namespace

int RunSensor(const Arguments& args, const Console& console) {
    std::ostream& out = console.out;
    std::ostream& err = console.err;
    if (WantsHelp(args)) {
        out << kUsage;
        return kExitSuccess;
    }
    Options options;
    const std::string wrong = ParseOptions(args, &options);
    if (!wrong.empty()) {
        return UsageError(err, "sensor", wrong);
    }
#if !defined(_WIN32)
    // The store is read by print filters running as another user (lp): a
    // file made here is readable by all, whatever umask the caller had.
    umask(022);
#endif

    if (options.verb == "run") {
#if defined(_WIN32)
        if (options.service) {
            return RunUnderServiceManager(
                [&options, &err](StopRequest* stop) { return RunLoop(options, stop, err); }, err);
        }
#endif
        StopRequest stop(true);
        return RunLoop(options, &stop, err);
    }
#if !defined(_WIN32)
    if (options.verb == "relay") {
        StopRequest stop(true);
        return RunNightLightRelay(options.sources.relaySocket, options.interval, &stop, err);
    }
#endif

    const std::vector<std::unique_ptr<LightSource>> sources = PlatformSources(options.sources);
    const std::vector<SourceScan> scans = ScanAll(sources);
    const std::unique_ptr<SettingPublisher> publisher = MakeStorePublisher(options.file);
    if (options.verb.empty()) {
        WriteSensorReport(sources, scans, publisher->Where(), out);
        return ChosenReading(scans) != nullptr ? kExitSuccess : kExitFailure;
    }
    const DeviceReport* reading = ChosenReading(scans);
    if (reading == nullptr) {
        err << "mirrowen sensor: " << NoReadingText(sources, scans) << "; nothing was written\n";
        return kExitFailure;
    }
    const std::int32_t setting = SensorSettingOf(reading->sample.kelvin);
    std::string error;
    if (!publisher->Publish(setting, reading->name, &error)) {
        err << "mirrowen sensor: " << error << "\n";
        return kExitFailure;
    }
    err << "published SensorCCT = " << setting << " from " << reading->name << " to "
        << publisher->Where() << "\n";
    return kExitSuccess;
}

}  // namespace mirrowen_cli
