// SPDX-License-Identifier: MIT
// The night-light relay's two sides (relay_protocol.h: what they say). The
// service listens on a Unix socket in a thread of its own and keeps the
// latest line of each user that root or an active session (sd-login) runs
// as, the peer's uid taken from the kernel (SO_PEERCRED); connections are
// few, their lines short and their time bounded. The session's side looks
// at its night light every interval and sends one line on a connection of
// its own, so that a service that goes and comes back is simply found again.
#include "cli/sensor/sources/night_light_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(MIRROWEN_SD_BUS)
#include <systemd/sd-login.h>
#endif

#include "cli/common/exit_codes.h"
#include "cli/common/printable.h"
#include "cli/sensor/sources/night_light.h"
#include "cli/sensor/sources/relay_protocol.h"

namespace mirrowen_cli {

namespace {

#if defined(MIRROWEN_SD_BUS)
constexpr bool kWithSystemd = true;
#else
constexpr bool kWithSystemd = false;  // no session bus to relay from, no sessions to check
#endif

constexpr std::size_t kMostClients = 8;  // connections served at once
constexpr double kClientSeconds = 1.0;   // to send a line, or be closed
constexpr std::size_t kMostRelays = 8;   // users whose latest line is kept
constexpr double kFreshSeconds = 30.0;   // a line counts this long, or 3 intervals
constexpr double kAnswerSeconds = 1.0;   // the relay's wait for the service's answer

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string ErrnoText(int error) { return std::strerror(error); }

// A descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    void Reset() {
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_;
};

// The socket address of `path`; false when the path does not fit.
bool SocketAddress(const std::string& path, sockaddr_un* address) {
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address->sun_path) {
        return false;
    }
    std::memcpy(address->sun_path, path.data(), path.size());
    return true;
}

std::string TooLongText() {
    return "the socket's path is empty or longer than " +
           std::to_string(sizeof(sockaddr_un{}.sun_path) - 1) + " bytes";
}

// A stream socket connected to `path`, or -1 with errno set.
Descriptor ConnectTo(const std::string& path) {
    sockaddr_un address;
    if (!SocketAddress(path, &address)) {
        errno = ENAMETOOLONG;
        return Descriptor();
    }
    Descriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.Get() < 0 ||
        connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        fd.Reset();
        errno = error;
    }
    return fd;
}

// "" when `uid` may relay a night light: root, or a user with an active
// session (on a seat in front, not in the background); else why not.
std::string RefusalOf(uid_t uid) {
    if (uid == 0) {
        return {};
    }
    std::string text;
#if defined(MIRROWEN_SD_BUS)
    char* state = nullptr;
    if (sd_uid_get_state(uid, &state) >= 0 && state != nullptr) {
        text = state;
    }
    std::free(state);
#endif
    if (text == "active") {
        return {};
    }
    return "uid " + std::to_string(uid) + " has no active session" +
           (text.empty() ? "" : " (" + text + ")");
}

// The latest line of one user.
struct Relay {
    uid_t uid = 0;
    RelayedLight light;
    double at = 0.0;  // Now() when it came
};

// The service's listener: a Unix socket served by a thread of its own.
class RelayServer {
public:
    explicit RelayServer(std::string path) : path_(std::move(path)) {
        error_ = Listen();
        if (!error_.empty()) {
            return;
        }
        try {
            thread_ = std::thread(&RelayServer::Serve, this);
        } catch (const std::system_error& e) {
            error_ = std::string("cannot start the listener: ") + e.what();
        }
    }

    ~RelayServer() {
        if (thread_.joinable()) {
            const char byte = 1;
            (void)!write(wake_[1].Get(), &byte, 1);
            thread_.join();
        }
        listener_.Reset();
        // The socket goes with the service, unless another one is there now.
        struct stat64 now = {};
        if (bound_ && lstat64(path_.c_str(), &now) == 0 && S_ISSOCK(now.st_mode) &&
            now.st_dev == socketFile_.st_dev && now.st_ino == socketFile_.st_ino) {
            unlink(path_.c_str());
        }
    }

    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    // "" while it listens; else why it cannot.
    const std::string& Error() const { return error_; }

    std::vector<Relay> Relays() {
        std::lock_guard<std::mutex> lock(mutex_);
        return relays_;
    }
    std::string LastRefusal() {
        std::lock_guard<std::mutex> lock(mutex_);
        return refusal_;
    }

private:
    // A connection that has not sent its whole line yet.
    struct Client {
        Descriptor fd;
        uid_t uid = 0;
        std::string line;
        double deadline = 0.0;
    };

    // The folder, a stale socket of a service gone replaced (never a link
    // or another kind of file), the socket bound for anyone to connect to.
    std::string Listen() {
        sockaddr_un address;
        if (!SocketAddress(path_, &address)) {
            return TooLongText();
        }
        const std::size_t slash = path_.rfind('/');
        const std::string folder = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : path_.substr(0, slash);
        if (mkdir(folder.c_str(), 0755) == 0) {
            chmod(folder.c_str(), 0755);  // whatever the umask: sessions reach the socket
        } else if (errno != EEXIST) {
            return "cannot make the folder " + Quoted(folder) + ": " + ErrnoText(errno);
        }
        struct stat64 info = {};
        if (lstat64(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            return Quoted(folder) + " is not a folder";
        }
        if (lstat64(path_.c_str(), &info) == 0) {
            if (!S_ISSOCK(info.st_mode)) {
                return Quoted(path_) + " is there and is not a socket; it is left as it is";
            }
            // Refused: nothing listens, the service that made it is gone.
            const Descriptor probe = ConnectTo(path_);
            if (probe.Get() >= 0 || errno == EAGAIN) {
                return "another service listens on " + Quoted(path_);
            }
            if (errno != ECONNREFUSED) {
                return "cannot look at " + Quoted(path_) + ": " + ErrnoText(errno);
            }
            if (unlink(path_.c_str()) != 0) {
                return "cannot remove the stale socket " + Quoted(path_) + ": " + ErrnoText(errno);
            }
        } else if (errno != ENOENT) {
            return "cannot look at " + Quoted(path_) + ": " + ErrnoText(errno);
        }

        listener_ = Descriptor(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (listener_.Get() < 0 ||
            bind(listener_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
                0) {
            return "cannot listen on " + Quoted(path_) + ": " + ErrnoText(errno);
        }
        if (lstat64(path_.c_str(), &socketFile_) != 0 || !S_ISSOCK(socketFile_.st_mode)) {
            return "cannot look at " + Quoted(path_) + " after binding it";
        }
        bound_ = true;
        // Sessions of every user connect; what they may relay is checked by uid.
        if (chmod(path_.c_str(), 0666) != 0 || listen(listener_.Get(), kMostClients) != 0) {
            return "cannot listen on " + Quoted(path_) + ": " + ErrnoText(errno);
        }
        int ends[2] = {-1, -1};
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
            return "cannot make a pipe: " + ErrnoText(errno);
        }
        wake_[0] = Descriptor(ends[0]);
        wake_[1] = Descriptor(ends[1]);
        return {};
    }

    void Serve() {
        std::vector<Client> clients;
        for (;;) {
            std::vector<pollfd> watched;
            watched.push_back(pollfd{wake_[0].Get(), POLLIN, 0});
            const bool accepting = clients.size() < kMostClients;
            watched.push_back(pollfd{accepting ? listener_.Get() : -1, POLLIN, 0});
            double soonest = -1.0;
            for (const Client& client : clients) {
                watched.push_back(pollfd{client.fd.Get(), POLLIN, 0});
                soonest = soonest < 0.0 ? client.deadline : std::min(soonest, client.deadline);
            }
            int timeout = -1;
            if (soonest >= 0.0) {
                timeout = static_cast<int>(std::ceil(std::max(0.0, soonest - Now()) * 1000.0));
            }
            if (poll(watched.data(), watched.size(), timeout) < 0) {
                if (errno != EINTR) {
                    // Out of memory for the poll: a breath before trying again.
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                continue;
            }
            if (watched[0].revents != 0) {
                return;
            }
            for (std::size_t i = 0; i < clients.size(); ++i) {
                if (watched[i + 2].revents != 0) {
                    Read(&clients[i]);
                }
            }
            const double now = Now();
            clients.erase(std::remove_if(clients.begin(), clients.end(),
                                         [now](const Client& client) {
                                             return client.fd.Get() < 0 || now >= client.deadline;
                                         }),
                          clients.end());
            if (watched[1].revents != 0) {
                Accept(&clients);
            }
        }
    }

    void Accept(std::vector<Client>* clients) {
        while (clients->size() < kMostClients) {
            Descriptor fd(accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (fd.Get() < 0) {
                return;  // none waiting, or one that went before it was taken
            }
            ucred peer = {};
            socklen_t size = sizeof peer;
            if (getsockopt(fd.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
                size != sizeof peer) {
                continue;
            }
            Client client;
            client.fd = std::move(fd);
            client.uid = peer.uid;
            client.deadline = Now() + kClientSeconds;
            clients->push_back(std::move(client));
        }
    }

    // Takes what the client sent; at its line's end (or a line too long)
    // answers it and closes it.
    void Read(Client* client) {
        char buffer[kRelayLineLimit];
        const std::size_t room = kRelayLineLimit - client->line.size();
        const ssize_t got = recv(client->fd.Get(), buffer, room, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
            return;
        }
        if (got <= 0) {
            client->fd.Reset();
            return;
        }
        client->line.append(buffer, static_cast<std::size_t>(got));
        const std::size_t end = client->line.find('\n');
        std::string refusal;
        if (end != std::string::npos) {
            refusal = Take(client->uid, std::string_view(client->line).substr(0, end));
        } else if (client->line.size() >= kRelayLineLimit) {
            refusal = "a line longer than " + std::to_string(kRelayLineLimit - 1) + " bytes";
        } else {
            return;
        }
        if (!refusal.empty()) {
            std::lock_guard<std::mutex> lock(mutex_);
            refusal_ = "uid " + std::to_string(client->uid) + ": " + refusal;
        }
        const std::string answer = FormatRelayAnswer(refusal);
        (void)!send(client->fd.Get(), answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        client->fd.Reset();
    }

    // "" when the line is kept; else why it is refused.
    std::string Take(uid_t uid, std::string_view line) {
        Relay relay;
        std::string why;
        if (!ParseRelayLine(line, &relay.light, &why)) {
            return why;
        }
        why = RefusalOf(uid);
        if (!why.empty()) {
            return why;
        }
        relay.uid = uid;
        relay.at = Now();
        std::lock_guard<std::mutex> lock(mutex_);
        const auto same = std::find_if(relays_.begin(), relays_.end(),
                                       [uid](const Relay& kept) { return kept.uid == uid; });
        if (same != relays_.end()) {
            *same = relay;
            return {};
        }
        if (relays_.size() >= kMostRelays) {
            relays_.erase(
                std::min_element(relays_.begin(), relays_.end(),
                                 [](const Relay& a, const Relay& b) { return a.at < b.at; }));
        }
        relays_.push_back(relay);
        return {};
    }

    std::string path_;
    std::string error_;
    Descriptor listener_;
    Descriptor wake_[2];
    bool bound_ = false;
    // stat64 throughout: the plain form fails with EOVERFLOW on 32-bit systems
    // where an inode number needs more than 32 bits.
    struct stat64 socketFile_ = {};  // the socket this service bound
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Relay> relays_;  // at most kMostRelays, one per uid
    std::string refusal_;        // the latest line refused, and why
};

class RelayedNightLight : public LightSource {
public:
    explicit RelayedNightLight(const std::string& path) : path_(path) {
        if (kWithSystemd) {
            server_ = std::make_unique<RelayServer>(path);
        }
    }

    std::string Title() const override { return "night light (relayed from the session)"; }

    // Every user's latest line, by uid; the freshest reading of a user still
    // in front is followed.
    SourceScan Scan() override {
        if (!server_) {
            return SourceScan{{}, -1, "built without D-Bus"};
        }
        if (!server_->Error().empty()) {
            return SourceScan{{}, -1, server_->Error()};
        }
        std::vector<Relay> relays = server_->Relays();
        std::sort(relays.begin(), relays.end(),
                  [](const Relay& a, const Relay& b) { return a.uid < b.uid; });
        const double now = Now();
        SourceScan scan;
        double newest = 0.0;
        for (const Relay& relay : relays) {
            const RelayedLight& light = relay.light;
            const std::string by = "uid " + std::to_string(relay.uid);
            DeviceReport device;
            device.name =
                light.device.empty() ? "the session of " + by : light.device + " relayed by " + by;
            const double age = now - relay.at;
            const std::string refusal = RefusalOf(relay.uid);
            if (age > std::max(kFreshSeconds, 3.0 * light.interval)) {
                device.reads = "nothing relayed for " + std::to_string(std::lround(age)) + " s";
            } else if (!refusal.empty()) {
                device.reads = refusal + " now";
            } else if (light.device.empty()) {
                device.reads = light.reads;
            } else {
                device.reads = light.reads;
                device.measuresColour = true;
                device.sample = LightSample{light.valid, static_cast<double>(light.kelvin),
                                            light.valid ? "" : light.reads};
                if (scan.chosen < 0 || relay.at > newest) {
                    scan.chosen = static_cast<int>(scan.devices.size());
                    newest = relay.at;
                }
            }
            scan.devices.push_back(device);
        }
        if (scan.chosen < 0) {
            scan.absent = relays.empty() ? "nothing relayed to " + Quoted(path_) + " yet"
                                         : "no night light relayed now";
            const std::string refusal = server_->LastRefusal();
            if (!refusal.empty()) {
                scan.absent += " (refused " + refusal + ")";
            }
        }
        return scan;
    }

private:
    std::string path_;
    std::unique_ptr<RelayServer> server_;
};

// How one line fared with the service.
struct Delivery {
    enum class Kind { kTaken, kAbsent, kRefused } kind = Kind::kAbsent;
    std::string why;  // kAbsent, kRefused: in words
};

// Sends `line` to the service at `path` and waits briefly for its answer,
// or for `stop`.
Delivery Deliver(const std::string& path, const std::string& line, StopRequest* stop) {
    using Kind = Delivery::Kind;
    const Descriptor fd = ConnectTo(path);
    if (fd.Get() < 0) {
        return Delivery{Kind::kAbsent, errno == ENAMETOOLONG ? TooLongText() : ErrnoText(errno)};
    }
    const ssize_t sent = send(fd.Get(), line.data(), line.size(), MSG_NOSIGNAL);
    if (sent != static_cast<ssize_t>(line.size())) {
        return Delivery{Kind::kAbsent, "the line could not be sent"};
    }
    std::string answer;
    const double deadline = Now() + kAnswerSeconds;
    while (answer.find('\n') == std::string::npos) {
        const double left = deadline - Now();
        if (left <= 0.0 || stop->Requested()) {
            return Delivery{Kind::kAbsent, "no answer"};
        }
        pollfd watched[2] = {{fd.Get(), POLLIN, 0},
                             {static_cast<int>(stop->WaitHandle()), POLLIN, 0}};
        const int steps = static_cast<int>(std::ceil(std::min(left, 0.1) * 1000.0));
        if (poll(watched, 2, steps) <= 0 || watched[0].revents == 0) {
            continue;
        }
        char buffer[kRelayLineLimit];
        const ssize_t got = recv(fd.Get(), buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        }
        if (got <= 0 || answer.size() + static_cast<std::size_t>(got) > kRelayLineLimit) {
            return Delivery{Kind::kAbsent, "no answer"};
        }
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    answer.resize(answer.find('\n'));
    if (answer == "ok") {
        return Delivery{Kind::kTaken, ""};
    }
    const std::string refused = "refused: ";
    if (answer.compare(0, refused.size(), refused) == 0) {
        return Delivery{Kind::kRefused, Printable(answer.substr(refused.size()), 120)};
    }
    return Delivery{Kind::kAbsent, "answered " + Quoted(Printable(answer, 40))};
}

// What the relay sends for one look at the session.
RelayedLight LightOf(const SourceScan& scan, double interval) {
    RelayedLight light;
    light.interval = interval;
    if (scan.chosen < 0 || static_cast<std::size_t>(scan.chosen) >= scan.devices.size()) {
        light.reads = scan.absent;
        return light;
    }
    const DeviceReport& device = scan.devices[scan.chosen];
    light.device = device.name;
    light.valid = device.sample.valid;
    light.kelvin = light.valid ? static_cast<int>(std::lround(device.sample.kelvin)) : 0;
    light.reads = light.valid ? device.reads : device.reads + ": " + device.sample.reason;
    return light;
}

}  // namespace

std::unique_ptr<LightSource> MakeRelayedNightLightSource(const std::string& socketPath) {
    return std::make_unique<RelayedNightLight>(socketPath);
}

int RunNightLightRelay(const std::string& socketPath, double interval, StopRequest* stop,
                       std::ostream& err) {
    if (!kWithSystemd) {
        err << "mirrowen sensor: built without D-Bus: no night light to relay" << std::endl;
        return kExitFailure;
    }
    const std::unique_ptr<LightSource> session = MakeSessionNightLightSource();
    const std::string where = Quoted(socketPath);
    err << "mirrowen sensor: relaying the session's night light to " << where << " every "
        << interval << " s" << std::endl;
    std::string lightSaid;    // the session's night light, as last said
    std::string serviceSaid;  // how the service fared, as last said
    bool reached = false;     // the service took a line once
    while (!stop->Requested()) {
        const SourceScan scan = session->Scan();
        const RelayedLight light = LightOf(scan, interval);
        const std::string seen = light.device.empty()
                                     ? "no night light: " + light.reads
                                     : light.device + (light.valid ? "" : " (no reading)");
        if (seen != lightSaid) {
            lightSaid = seen;
            err << "mirrowen sensor: the session's night light: "
                << (light.device.empty() ? seen : light.device + ", " + light.reads) << std::endl;
        }
        const Delivery delivery = Deliver(socketPath, FormatRelayLine(light), stop);
        if (stop->Requested()) {
            break;
        }
        using Kind = Delivery::Kind;
        const std::string fared = delivery.kind == Kind::kTaken     ? "taken"
                                  : delivery.kind == Kind::kRefused ? "refused: " + delivery.why
                                                                    : "absent";
        if (fared != serviceSaid) {
            serviceSaid = fared;
            if (delivery.kind == Kind::kTaken) {
                err << "mirrowen sensor: the service at " << where
                    << (reached ? " is back and takes" : " takes") << " the night light"
                    << std::endl;
                reached = true;
            } else if (delivery.kind == Kind::kRefused) {
                err << "mirrowen sensor: the service at " << where
                    << " refuses the night light: " << delivery.why << std::endl;
            } else {
                err << "mirrowen sensor: no service at " << where << " (" << delivery.why
                    << "); trying again every " << interval << " s" << std::endl;
            }
        }
        if (stop->WaitFor(interval)) {
            break;
        }
    }
    err << "mirrowen sensor: relay stopped" << std::endl;
    return kExitSuccess;
}

}  // namespace mirrowen_cli
