// SPDX-License-Identifier: MIT
// The night light on a private session bus: a dbus-daemon of the test's own
// and a small Python service (night_light_service.py) with a desktop's
// properties. Which desktop is followed and what it gives, a peer that never
// answers, buses that are not there; the relay's socket against what may lie
// at its path and lines that break the protocol; and the relay end to end,
// `mirrowen sensor relay` in the session feeding `mirrowen sensor run` as
// the system service runs it, both ending on SIGTERM.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <systemd/sd-login.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/sensor/sources/light_source.h"
#include "cli/sensor/sources/night_light.h"
#include "cli/sensor/sources/night_light_relay.h"
#include "scratch_directory.h"
#include "settings/reg_file.h"
#include "settings/settings_keys.h"
#include "target_program.h"

#ifndef MIRROWEN_COMMAND
#error "MIRROWEN_COMMAND names the mirrowen program"
#endif
#ifndef MIRROWEN_NIGHT_LIGHT_SERVICE
#error "MIRROWEN_NIGHT_LIGHT_SERVICE names night_light_service.py"
#endif

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using mirrowen_cli::DeviceReport;
using mirrowen_cli::SourceScan;
using mirrowen_test::ScratchDirectory;

constexpr char kPython[] = "/usr/bin/python3";

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// An environment variable changed for a child: a value, or unset.
struct EnvChange {
    std::string name;
    std::optional<std::string> value;
};

// A process the test started, ended (SIGTERM, then SIGKILL) when it goes.
// Its standard input is a pipe that this object holds, its output a pipe
// read by ReadLine, its errors a file or nothing.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<EnvChange>& changes,
          const std::string& errors = "/dev/null") {
        std::vector<std::string> env;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            bool changed = false;
            for (const EnvChange& change : changes) {
                changed =
                    changed || text.compare(0, change.name.size() + 1, change.name + "=") == 0;
            }
            if (!changed) {
                env.push_back(text);
            }
        }
        for (const EnvChange& change : changes) {
            if (change.value) {
                env.push_back(change.name + "=" + *change.value);
            }
        }
        std::vector<char*> argv;
        std::vector<char*> envp;
        std::vector<std::string> words = args;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        for (std::string& entry : env) {
            envp.push_back(entry.data());
        }
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        int input[2];
        int output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
            return;
        }
        const int error = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(input[0], STDIN_FILENO);
            dup2(output[1], STDOUT_FILENO);
            dup2(error, STDERR_FILENO);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        close(error);
        input_ = input[1];
        output_ = output[0];
    }

    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            if (!Wait(3.0)) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
        for (int fd : {input_, output_}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return pid_ > 0; }

    // The next line of its output, if one comes within `seconds`.
    std::optional<std::string> ReadLine(double seconds) {
        const Clock::time_point start = Clock::now();
        for (;;) {
            const std::size_t end = buffered_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffered_.substr(0, end);
                buffered_.erase(0, end + 1);
                return line;
            }
            const double left = seconds - SecondsSince(start);
            pollfd watched = {output_, POLLIN, 0};
            if (left <= 0.0 || poll(&watched, 1, static_cast<int>(left * 1000.0) + 1) <= 0) {
                return std::nullopt;
            }
            char chunk[256];
            const ssize_t got = read(output_, chunk, sizeof chunk);
            if (got <= 0) {
                return std::nullopt;
            }
            buffered_.append(chunk, static_cast<std::size_t>(got));
        }
    }

    // SIGTERM, and its exit status if it ends within `seconds`.
    std::optional<int> Stop(double seconds) {
        kill(pid_, SIGTERM);
        if (!Wait(seconds)) {
            return std::nullopt;
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    }

private:
    bool Wait(double seconds) {
        const Clock::time_point start = Clock::now();
        while (SecondsSince(start) < seconds) {
            if (waitpid(pid_, &status_, WNOHANG) == pid_) {
                pid_ = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    pid_t pid_ = -1;
    int status_ = 0;
    int input_ = -1;
    int output_ = -1;
    std::string buffered_;
};

// The file `program` in a folder of PATH, or "".
std::string OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string file = folder + "/" + program;
        if (!folder.empty() && access(file.c_str(), X_OK) == 0) {
            return file;
        }
    }
    return {};
}

// "" when a private bus and the Python service can run here; else why not.
std::string WhyNoBus() {
    if (OnPath("dbus-daemon").empty()) {
        return "no dbus-daemon (Debian: dbus-daemon)";
    }
    if (std::system("/usr/bin/python3 -c 'import dbus.mainloop.glib, dbus.service; "
                    "from gi.repository import GLib' 2>/dev/null") != 0) {
        return "no /usr/bin/python3 with dbus and gi (Debian: python3-dbus, python3-gi)";
    }
    return {};
}

// A session bus of the test's own: dbus-daemon with a configuration that
// lets anyone on it own any name and call anything, listening in `scratch`.
class PrivateBus {
public:
    explicit PrivateBus(const ScratchDirectory& scratch) {
        const std::string config = scratch.File("bus.conf");
        std::ofstream(config)
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:path="
            << scratch.File("bus")
            << "</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\"/>\n"
               "    <allow receive_sender=\"*\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n";
        daemon_ = std::make_unique<Child>(
            std::vector<std::string>{OnPath("dbus-daemon"), "--config-file=" + config, "--nofork",
                                     "--print-address=1"},
            std::vector<EnvChange>{});
        address_ = daemon_->ReadLine(10.0).value_or("");
    }

    // "" when it did not start.
    const std::string& Address() const { return address_; }

private:
    std::unique_ptr<Child> daemon_;
    std::string address_;
};

// night_light_service.py on `bus` with `desktops` ("gnome=4000,1"); false
// when it did not come up.
bool StartService(const PrivateBus& bus, const std::vector<std::string>& desktops,
                  std::unique_ptr<Child>* service) {
    std::vector<std::string> args = {kPython, MIRROWEN_NIGHT_LIGHT_SERVICE, bus.Address()};
    args.insert(args.end(), desktops.begin(), desktops.end());
    *service = std::make_unique<Child>(args, std::vector<EnvChange>{});
    return (*service)->ReadLine(10.0) == std::optional<std::string>("ready");
}

// Sets an environment variable (or unsets it) while it lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* before = std::getenv(name);
        if (before != nullptr) {
            before_ = before;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (before_) {
            setenv(name_.c_str(), before_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::optional<std::string> before_;
};

// One look at the session's night light, and how long it took.
SourceScan ScanSession(double* seconds) {
    const std::unique_ptr<mirrowen_cli::LightSource> source =
        mirrowen_cli::MakeSessionNightLightSource();
    const Clock::time_point start = Clock::now();
    SourceScan scan = source->Scan();
    *seconds = SecondsSince(start);
    return scan;
}

const DeviceReport* Chosen(const SourceScan& scan) {
    if (scan.chosen < 0 || static_cast<std::size_t>(scan.chosen) >= scan.devices.size()) {
        return nullptr;
    }
    return &scan.devices[scan.chosen];
}

struct SessionCase {
    const char* name;
    std::vector<std::string> desktops;  // night_light_service.py's settings
    const char* chosen;                 // the device followed; nullptr for none
    double kelvin;                      // its reading; 0 for none
};

void PrintTo(const SessionCase& c, std::ostream* out) { *out << c.name; }

class SessionNightLightTest : public ::testing::TestWithParam<SessionCase> {};

TEST_P(SessionNightLightTest, FollowsTheFirstDesktopThere) {
    const std::string why = WhyNoBus();
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    const SessionCase& c = GetParam();
    ScratchDirectory scratch;
    PrivateBus bus(scratch);
    ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
    std::unique_ptr<Child> service;
    ASSERT_TRUE(StartService(bus, c.desktops, &service));
    const ScopedEnv env("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());

    double seconds = 0.0;
    const SourceScan scan = ScanSession(&seconds);
    EXPECT_LT(seconds, 1.0);
    ASSERT_EQ(scan.devices.size(), 3u) << scan.absent;
    const DeviceReport* chosen = Chosen(scan);
    if (c.chosen == nullptr) {
        EXPECT_EQ(chosen, nullptr);
        EXPECT_EQ(scan.absent, "no night light on the session bus");
        for (const DeviceReport& device : scan.devices) {
            EXPECT_EQ(device.reads, "not on the session bus");
        }
        return;
    }
    ASSERT_NE(chosen, nullptr) << scan.absent;
    EXPECT_EQ(chosen->name, c.chosen);
    EXPECT_TRUE(chosen->measuresColour);
    EXPECT_EQ(chosen->sample.valid, c.kelvin > 0.0) << chosen->reads;
    if (c.kelvin > 0.0) {
        EXPECT_EQ(chosen->sample.kelvin, c.kelvin);
    } else {
        EXPECT_NE(chosen->sample.reason.find("not a plausible night light"), std::string::npos)
            << chosen->sample.reason;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, SessionNightLightTest,
    ::testing::Values(
        SessionCase{"GnomeActive", {"gnome=4000,1"}, "GNOME night light", 4000.0},
        SessionCase{"GnomeOffGivesTheDisplaysWhite", {"gnome=4000,0"}, "GNOME night light", 6500.0},
        SessionCase{"Plasma6Running", {"plasma6=3500,1"}, "Plasma 6 night light", 3500.0},
        SessionCase{"Plasma5Running", {"plasma5=3200,1"}, "Plasma 5 night light", 3200.0},
        SessionCase{"NonePresent", {}, nullptr, 0.0},
        SessionCase{
            "GnomeBeforeKde", {"plasma6=3500,1", "gnome=4500,1"}, "GNOME night light", 4500.0},
        SessionCase{
            "ImplausibleTemperatureGivesNoReading", {"gnome=0,1"}, "GNOME night light", 0.0},
        SessionCase{"GnomeNeverAnsweringIsPassedOver",
                    {"gnome=hang", "plasma6=3500,1"},
                    "Plasma 6 night light",
                    3500.0}),
    [](const ::testing::TestParamInfo<SessionCase>& param) { return param.param.name; });

// No bus at all, a socket that is not there, and one that accepts but never
// speaks: no session bus, within the look's time.
TEST(SessionNightLight, NoSessionBusIsSaidQuickly) {
    ScratchDirectory scratch;
    const std::string silent = scratch.File("silent");
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, silent.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);

    const std::string missing = "unix:path=" + scratch.File("none");
    const std::string quiet = "unix:path=" + silent;
    for (const char* bus : {static_cast<const char*>(nullptr), missing.c_str(), quiet.c_str()}) {
        SCOPED_TRACE(bus != nullptr ? bus : "(unset)");
        const ScopedEnv env("DBUS_SESSION_BUS_ADDRESS", bus);
        double seconds = 0.0;
        const SourceScan scan = ScanSession(&seconds);
        EXPECT_LT(seconds, 1.0);
        EXPECT_EQ(scan.chosen, -1);
        EXPECT_TRUE(scan.devices.empty());
        EXPECT_EQ(scan.absent.rfind("no session bus", 0), 0u) << scan.absent;
    }
    close(listener);
}

// Whether this test's uid may relay: root, or a user in front of a session.
bool MayRelay() {
    char* state = nullptr;
    const bool active = getuid() == 0 || (sd_uid_get_state(getuid(), &state) >= 0 &&
                                          state != nullptr && std::strcmp(state, "active") == 0);
    std::free(state);
    return active;
}

// A connection to `path`, -1 when none; answers wait up to 3 s.
int Connect(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    const timeval wait = {3, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    return fd;
}

// Sends `bytes` on a connection of its own; what came back before it closed.
std::string Exchange(const std::string& path, const std::string& bytes) {
    const int fd = Connect(path);
    if (fd < 0) {
        return "(no connection)";
    }
    (void)!send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    std::string answer;
    char chunk[256];
    ssize_t got = 0;
    while ((got = recv(fd, chunk, sizeof chunk, 0)) > 0) {
        answer.append(chunk, static_cast<std::size_t>(got));
    }
    close(fd);
    return answer;
}

bool IsSocket(const std::string& path) {
    struct stat info = {};
    return lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// What may already lie at the relay's path: the stale socket of a service
// gone is replaced; a file, a link or a live service's socket is left alone.
TEST(RelayedNightLight, TakesOverOnlyAStaleSocket) {
    ScratchDirectory scratch;
    const std::string path = scratch.File("night-light.socket");
    const std::string other = scratch.File("other");
    std::ofstream(other) << "kept\n";
    const auto bound = [&](bool listening) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        if (listening) {
            listen(fd, 4);
            return fd;
        }
        close(fd);  // a service that died: its socket file stays
        return -1;
    };
    struct Case {
        const char* what;
        std::function<int()> make;  // a descriptor to close at the end, or -1
        const char* refusal;        // in `absent`; nullptr when it listens
    };
    const std::vector<Case> cases = {
        {"stale socket", [&] { return bound(false); }, nullptr},
        {"nothing there", [] { return -1; }, nullptr},
        {"regular file",
         [&] {
             std::ofstream(path) << "kept\n";
             return -1;
         },
         "is not a socket"},
        {"link",
         [&] {
             std::filesystem::create_symlink(other, path);
             return -1;
         },
         "is not a socket"},
        {"live service", [&] { return bound(true); }, "another service listens"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int held = c.make();
        struct stat before = {};
        const bool was = lstat(path.c_str(), &before) == 0;
        {
            const std::unique_ptr<mirrowen_cli::LightSource> source =
                mirrowen_cli::MakeRelayedNightLightSource(path);
            const SourceScan scan = source->Scan();
            EXPECT_EQ(scan.chosen, -1);
            if (c.refusal == nullptr) {
                EXPECT_NE(scan.absent.find("nothing relayed"), std::string::npos) << scan.absent;
                struct stat info = {};
                ASSERT_EQ(lstat(path.c_str(), &info), 0);
                EXPECT_TRUE(S_ISSOCK(info.st_mode));
                EXPECT_EQ(info.st_mode & 0777, 0666u);
                EXPECT_EQ(Exchange(path, "hello\n").rfind("refused: ", 0), 0u);
            } else {
                EXPECT_NE(scan.absent.find(c.refusal), std::string::npos) << scan.absent;
                struct stat after = {};
                ASSERT_TRUE(was);
                ASSERT_EQ(lstat(path.c_str(), &after), 0);
                EXPECT_EQ(after.st_ino, before.st_ino);
            }
        }
        if (c.refusal == nullptr) {
            EXPECT_FALSE(IsSocket(path)) << "the socket outlived its service";
        }
        if (held >= 0) {
            close(held);
        }
        std::filesystem::remove(path);
    }
    std::ifstream kept(other);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "kept");
    const std::string tooLong = scratch.File(std::string(120, 'x'));
    EXPECT_NE(mirrowen_cli::MakeRelayedNightLightSource(tooLong)->Scan().absent.find("longer than"),
              std::string::npos);
}

// Lines that follow the protocol, and lines that do not: each answered, and
// only the right ones kept.
TEST(RelayedNightLight, TakesOnlyLinesThatFollowTheProtocol) {
    if (!MayRelay()) {
        GTEST_SKIP() << "uid " << getuid() << " has no active session to relay from";
    }
    ScratchDirectory scratch;
    const std::string path = scratch.File("run/night-light.socket");
    const std::string uid = std::to_string(getuid());
    struct Case {
        std::string line;
        std::string answer;  // its start
        const char* device;  // what Scan follows after it; nullptr for nothing
    };
    const std::vector<Case> cases = {
        {"hello\n", "refused: not a night-light line", nullptr},
        {"night-light\t2\t2\tGNOME night light\t1\t4000\tactive at 4000 K\n",
         "refused: protocol version '2' not understood", nullptr},
        {"night-light\t1\t2\tGNOME night light\t1\t4000\n", "refused: a line of version 1",
         nullptr},
        {"night-light\t1\t2\tGNOME night light\t1\t20000\tactive at 20000 K\n",
         "refused: a reading needs", nullptr},
        {"night-light\t1\t0\tGNOME night light\t1\t4000\tactive at 4000 K\n",
         "refused: the interval", nullptr},
        {"night-light\t1\t2\t\x1b[2Jnight\t1\t4000\tactive at 4000 K\n",
         "refused: the texts must be printable", nullptr},
        {std::string(300, 'a'), "refused: a line longer than 255 bytes", nullptr},
        {"night-light\t1\t2\t\t0\t0\tno night light on the session bus\n", "ok", nullptr},
        {"night-light\t1\t2\tGNOME night light\t1\t4000\tactive at 4000 K\n", "ok",
         "GNOME night light relayed by uid "},
    };
    const std::unique_ptr<mirrowen_cli::LightSource> source =
        mirrowen_cli::MakeRelayedNightLightSource(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 60));
        const std::string answer = Exchange(path, c.line);
        EXPECT_EQ(answer.rfind(c.answer, 0), 0u) << answer;
        EXPECT_EQ(answer.back(), '\n');
        const SourceScan scan = source->Scan();
        const DeviceReport* chosen = Chosen(scan);
        if (c.device == nullptr) {
            EXPECT_EQ(chosen, nullptr) << chosen->name;
            continue;
        }
        ASSERT_NE(chosen, nullptr) << scan.absent;
        EXPECT_EQ(chosen->name, c.device + uid);
        EXPECT_EQ(chosen->reads, "active at 4000 K");
        EXPECT_TRUE(chosen->sample.valid);
        EXPECT_EQ(chosen->sample.kelvin, 4000.0);
    }
}

// A connection that never sends its line is closed after a second, and
// lines on other connections are taken meanwhile.
TEST(RelayedNightLight, ClosesIdleConnectionsWithoutWaitingForThem) {
    if (!MayRelay()) {
        GTEST_SKIP() << "uid " << getuid() << " has no active session to relay from";
    }
    ScratchDirectory scratch;
    const std::string path = scratch.File("night-light.socket");
    const std::unique_ptr<mirrowen_cli::LightSource> source =
        mirrowen_cli::MakeRelayedNightLightSource(path);
    std::vector<int> idle;
    for (int i = 0; i < 10; ++i) {
        idle.push_back(Connect(path));
        ASSERT_GE(idle.back(), 0);
    }
    (void)!send(idle[0], "night-light\t1", 13, MSG_NOSIGNAL);  // half a line, no more
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(Exchange(path,
                       "night-light\t1\t2\tPlasma 6 night light\t1\t3500\tactive at "
                       "3500 K\n"),
              "ok\n");
    EXPECT_LT(SecondsSince(start), 3.0);
    char byte = 0;
    for (int fd : idle) {
        EXPECT_EQ(recv(fd, &byte, 1, 0), 0) << "an idle connection stayed open";
        close(fd);
    }
    EXPECT_LT(SecondsSince(start), 3.0);
    const SourceScan scan = source->Scan();
    const DeviceReport* chosen = Chosen(scan);
    ASSERT_NE(chosen, nullptr) << scan.absent;
    EXPECT_EQ(chosen->sample.kelvin, 3500.0);
}

// SensorCCT in the .reg file `path`, if it holds one.
std::optional<std::int32_t> PublishedSetting(const std::string& path) {
    const std::optional<mirrowen_test::Bytes> bytes = mirrowen_test::ReadBytes(path);
    mirrowen::RegFileKeys keys;
    if (!bytes ||
        !mirrowen::ParseRegFile(bytes->data(), bytes->size(),
                                mirrowen::HiveName(mirrowen::Hive::kLocalMachine), &keys)) {
        return std::nullopt;
    }
    for (const mirrowen::RegFileKey& key : keys) {
        for (const mirrowen::RegFileValue& value : key.values) {
            if (mirrowen::SameRegistryName(key.path, mirrowen::kPrinterKey) &&
                mirrowen::SameRegistryName(value.name, mirrowen::kSensorCctValue) &&
                value.data.size() == 4) {
                return static_cast<std::int32_t>(value.data[0] | value.data[1] << 8 |
                                                 value.data[2] << 16 |
                                                 static_cast<std::uint32_t>(value.data[3]) << 24);
            }
        }
    }
    return std::nullopt;
}

// Waits up to `seconds` for `predicate`.
template <typename Predicate>
bool WaitUntil(double seconds, Predicate predicate) {
    const Clock::time_point start = Clock::now();
    while (!predicate()) {
        if (SecondsSince(start) > seconds) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// How many lines of the file `path` hold `text`.
int LinesWith(const std::string& path, const std::string& text) {
    std::ifstream in(path);
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

// The relay started before the service, finding it when it comes and
// saying once that it went; the service, with no session bus of its own,
// publishing what the relay sends; SIGTERM ending each within a second.
TEST(NightLightRelay, CarriesTheSessionsNightLightToTheService) {
    const std::string why = WhyNoBus();
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    if (!MayRelay()) {
        GTEST_SKIP() << "uid " << getuid() << " has no active session to relay from";
    }
    ScratchDirectory scratch;
    PrivateBus bus(scratch);
    ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
    std::unique_ptr<Child> service;
    ASSERT_TRUE(StartService(bus, {"gnome=4000,1"}, &service));
    std::filesystem::create_directory(scratch.File("iio"));
    const std::string socketPath = scratch.File("run/night-light.socket");
    const std::string store = scratch.File("system.reg");
    const std::string relayLog = scratch.File("relay.log");

    std::vector<std::string> relayArgs = mirrowen_test::TargetProgramArgs(MIRROWEN_COMMAND);
    for (const std::string& arg :
         {std::string("sensor"), std::string("relay"), std::string("--relay-socket"), socketPath,
          std::string("--interval"), std::string("0.2")}) {
        relayArgs.push_back(arg);
    }
    Child relay(relayArgs, {{"DBUS_SESSION_BUS_ADDRESS", bus.Address()}}, relayLog);
    ASSERT_TRUE(relay.Started());
    ASSERT_TRUE(WaitUntil(10.0, [&] { return LinesWith(relayLog, "no service at") == 1; }));

    std::vector<std::string> runArgs = mirrowen_test::TargetProgramArgs(MIRROWEN_COMMAND);
    for (const std::string& arg :
         {std::string("sensor"), std::string("run"), std::string("--iio-root"), scratch.File("iio"),
          std::string("--file"), store, std::string("--relay-socket"), socketPath,
          std::string("--interval"), std::string("0.25")}) {
        runArgs.push_back(arg);
    }
    auto run = std::make_unique<Child>(
        runArgs, std::vector<EnvChange>{{"DBUS_SESSION_BUS_ADDRESS", {}}}, scratch.File("run.log"));
    ASSERT_TRUE(run->Started());
    EXPECT_TRUE(WaitUntil(10.0, [&] { return PublishedSetting(store) == 4000; }))
        << "SensorCCT: " << PublishedSetting(store).value_or(-1);
    struct stat info = {};
    ASSERT_EQ(lstat(socketPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666u);
    ASSERT_EQ(lstat(scratch.File("run").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);

    Clock::time_point asked = Clock::now();
    EXPECT_EQ(run->Stop(5.0), 0);
    EXPECT_LT(SecondsSince(asked), 1.0);
    EXPECT_FALSE(IsSocket(socketPath));
    EXPECT_TRUE(WaitUntil(5.0, [&] { return LinesWith(relayLog, "no service at") == 2; }));
    EXPECT_EQ(LinesWith(relayLog, "takes the night light"), 1);

    asked = Clock::now();
    EXPECT_EQ(relay.Stop(5.0), 0);
    EXPECT_LT(SecondsSince(asked), 1.0);
    EXPECT_EQ(LinesWith(relayLog, "no service at"), 2) << "the relay said more than each change";
}

}  // namespace
