// SPDX-License-Identifier: MIT
// The text that `mirrowen sensor relay` and the service exchange over the
// relay's socket: for each look at the session's night light one line, its
// fields separated by tabs,
//
//   night-light  1  INTERVAL  DEVICE  VALID  KELVIN  READS
//
// the protocol's version (1), the seconds until the next line, the night
// light followed ("GNOME night light"; "" when the session has none), 1 or
// 0 for a reading or none, its whole kelvin (1000 to 10000; 0 without a
// reading) and what it reads or why there is none ("active at 4000 K").
// The texts are printable ASCII of at most 96 bytes. The service answers
// "ok" or "refused: WHY" on a line of its own and closes the connection.
#ifndef MIRROWEN_CLI_SENSOR_SOURCES_RELAY_PROTOCOL_H
#define MIRROWEN_CLI_SENSOR_SOURCES_RELAY_PROTOCOL_H

#include <cstddef>
#include <string>
#include <string_view>

namespace mirrowen_cli {

// The longest line either side sends or takes, its line feed included.
constexpr std::size_t kRelayLineLimit = 256;
constexpr std::size_t kRelayTextLimit = 96;

// What one line relays.
struct RelayedLight {
    double interval = 2.0;  // seconds until the relay's next line
    std::string device;     // "" when the session has no night light
    bool valid = false;
    int kelvin = 0;
    std::string reads;
};

// The line for `light`, line feed included. A text that is too long is cut,
// and a byte that may not be sent becomes '?'.
std::string FormatRelayLine(const RelayedLight& light);

// `line` (without its line feed) read into `light`; false with what is
// wrong in `why` when it does not follow the protocol.
bool ParseRelayLine(std::string_view line, RelayedLight* light, std::string* why);

// The service's answer, line feed included: "ok", or "refused: " + why.
std::string FormatRelayAnswer(const std::string& refusal);

}  // namespace mirrowen_cli

#endif
