#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The print path for real: the project installed into a private prefix, an
# IPP Everywhere printer (ippeveprinter, which keeps what it receives) on a
# free port with a private D-Bus bus, and a private cupsd (own ServerRoot,
# socket, spool and logs, SetEnv XDG_CONFIG_DIRS to a private settings
# folder) whose ServerBin is the prefix's lib/cups. `mirrowen printer add`
# makes the queue whose raster goes through the filter; a plain everywhere
# queue to the same printer is the control. Each case prints a PDF with lp,
# checks the job's final state and compares every byte the printer received
# with the library's conversion of what the control queue sent it.
# Everything this script starts is stopped by its process id on exit.
#
# print_path_test.sh CMAKE BUILD_DIR PRINT_CHECK WORK_DIR
set -euo pipefail
cmake=$1
build=$2
check=$3
work=$4

PATH="$PATH:/usr/sbin:/sbin"
skip() {
    echo "$*; skipped"
    exit 77
}
for tool in cupsd ippeveprinter dbus-daemon lpadmin lpstat lp gs cups-config; do
    command -v "$tool" >/dev/null ||
        skip "$tool is not installed (Debian: cups cups-daemon cups-ipp-utils cups-filters libcups2-dev ghostscript dbus)"
done
system_bin=$(cups-config --serverbin)
[ -x "$system_bin/filter/gstoraster" ] || [ -x "$system_bin/filter/pdftoraster" ] ||
    skip "no PDF-to-raster filter in $system_bin/filter (Debian: cups-filters)"

# cupsd runs only filters that are neither group- nor world-writable, in
# folders of the same kind: everything here is made with umask 022.
umask 022
rm -rf "$work"
mkdir -p "$work"/{conf,spool/tmp,cache,log,ippeve,home,xdg/mirrowen}
run=$work/run
# A socket path must fit 108 bytes; a long build path gets a short folder.
if [ ${#run} -gt 90 ]; then
    run=$(mktemp -d /tmp/mirrowen-print.XXXXXX)
else
    mkdir -p "$run"
fi
prefix=$work/prefix
ppd_dir=$work/conf/ppd

pids=()
passed=0
cleanup() {
    local status=$?
    local pid
    # cupsd first (it stops its filters and backends), then the printer,
    # then the bus.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        kill -TERM "$pid" 2>/dev/null || continue
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [ "$passed" = 1 ]; then
        rm -rf "$work"
    else
        echo "--- the end of $work/log/error_log:"
        tail -n 60 "$work/log/error_log" 2>/dev/null || true
        echo "--- (everything is kept in $work)"
    fi
    [ "$run" = "$work/run" ] || rm -rf "$run"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "FAILED: $*"
    exit 1
}

# wait_until SECONDS COMMAND...: true once COMMAND succeeds.
wait_until() {
    local tenths=$(($1 * 10))
    shift
    for _ in $(seq "$tenths"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# The project as a user installs it; its lib/cups is cupsd's ServerBin, the
# system's filters and the IPP backend beside the project's filter.
"$cmake" --install "$build" --prefix "$prefix" >"$work/log/install.log"
server_bin=$prefix/lib/cups
[ -x "$server_bin/filter/mirrowen" ] || fail "the install has no lib/cups/filter/mirrowen"
mkdir -p "$server_bin/backend"
for file in "$system_bin"/filter/*; do
    [ -e "$server_bin/filter/${file##*/}" ] || ln -s "$file" "$server_bin/filter/"
done
ln -s "$system_bin/backend/ipp" "$server_bin/backend/ipp"
ln -s "$system_bin/daemon" "$server_bin/daemon"

# The private bus: ippeveprinter's DNS-SD client needs one, and cupsd
# talks to it instead of the machine's system bus.
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$run/dbus.sock"
export DBUS_SESSION_BUS_ADDRESS=$DBUS_SYSTEM_BUS_ADDRESS
dbus-daemon --session --nofork --address="$DBUS_SYSTEM_BUS_ADDRESS" >"$work/log/dbus.log" 2>&1 &
pids+=($!)
wait_until 5 test -S "$run/dbus.sock" || fail "dbus-daemon did not start"

# The printer, on a port that is free now; another one if it is taken
# before ippeveprinter gets it.
port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port=
for _ in $(seq 20); do
    candidate=$((20000 + RANDOM % 40000))
    port_open "$candidate" && continue
    ippeveprinter -r off -s 10,10 -c /bin/true -k -f image/pwg-raster -d "$work/ippeve" \
        -p "$candidate" "Mirrowen test printer" >"$work/log/ippeveprinter.log" 2>&1 &
    pid=$!
    if wait_until 5 port_open "$candidate" && kill -0 "$pid" 2>/dev/null; then
        pids+=("$pid")
        port=$candidate
        break
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
[ -n "$port" ] || fail "ippeveprinter did not start on any port tried"
device_uri="ipp://localhost:$port/ipp/print"

cat >"$work/conf/cups-files.conf" <<CONF
ServerRoot $work/conf
ServerBin $server_bin
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $run
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
SetEnv XDG_CONFIG_DIRS $work/xdg
CONF
cat >"$work/conf/cupsd.conf" <<CONF
LogLevel debug
Listen $run/cups.sock
Browsing No
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cupsd -f -c "$work/conf/cupsd.conf" -s "$work/conf/cups-files.conf" >"$work/log/cupsd.log" 2>&1 &
pids+=($!)
# The clients talk to this cupsd alone, without anyone's lpoptions.
export CUPS_SERVER=$run/cups.sock CUPS_SERVERROOT=$work/conf HOME=$work/home LC_ALL=C
wait_until 10 lpstat -r || fail "cupsd did not start"

"$prefix/bin/mirrowen" printer add routed "$device_uri" >"$work/log/printer-add.log" 2>&1 ||
    fail "mirrowen printer add: $(cat "$work/log/printer-add.log")"
grep -q '^\*cupsFilter2: "image/pwg-raster image/pwg-raster [0-9]* mirrowen"' "$ppd_dir/routed.ppd" ||
    fail "the routed queue's PPD does not send raster through mirrowen"
lpadmin -p control -v "$device_uri" -m everywhere
accepting() { lpstat -a "$1" | grep -q "^$1 accepting"; }
wait_until 60 accepting control || fail "cupsd made no PPD for the control queue"

publish() {
    if [ "$1" = none ]; then
        rm -f "$work/xdg/mirrowen/system.reg"
        return
    fi
    printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
        '[HKEY_LOCAL_MACHINE\SOFTWARE\Quorvel\Glasswick\Printer]' \
        "\"SensorCCT\"=dword:$(printf '%08x' "$1")" "\"r\"=\"$2\"" "\"g\"=\"$3\"" "\"b\"=\"$4\"" \
        >"$work/xdg/mirrowen/system.reg"
}

# A two-page PDF of 3 x 5 inches: colour ramps over the whole page and text.
cat >"$work/doc.ps" <<'PS'
%!PS
<< /PageSize [216 360] >> setpagedevice
/page {
  0 1 23 { /i exch def 0 1 39 { /j exch def
    i 23 div j 39 div 1 i j add 62 div sub setrgbcolor
    i 9 mul j 9 mul 9 9 rectfill } for } for
  0 0 0 setrgbcolor /Helvetica findfont 20 scalefont setfont 20 320 moveto show
  showpage } def
(Mirrowen 1) page (Mirrowen 2) page
PS
gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile="$work/doc.pdf" "$work/doc.ps"

# submit QUEUE TITLE OPTIONS...: prints the job id.
submit() {
    local queue=$1 title=$2
    shift 2
    local args=()
    for option in "$@"; do
        args+=(-o "$option")
    done
    lp -d "$queue" -t "$title" -o PageSize=3x5.Borderless ${args[@]+"${args[@]}"} "$work/doc.pdf" |
        sed -n "s/^request id is $queue-\([0-9]*\) .*/\1/p"
}

# received TITLE: the file the printer kept for the job titled TITLE.
received() {
    local files=("$work/ippeve/"*"-$1.pwg")
    [ -f "${files[0]}" ] && echo "${files[0]}"
}

# print_and_check QUEUE TITLE STATE OPTIONS...: the job ends in STATE.
print_and_check() {
    local queue=$1 title=$2 state=$3
    shift 3
    local id final
    id=$(submit "$queue" "$title" "$@")
    [ -n "$id" ] || fail "$title: lp did not queue the job"
    final=$("$check" wait "$queue" "$id" 60) || fail "$title: job $id: $final"
    [ "$final" = "$state" ] || fail "$title: job $id is $final, not $state"
    job_id=$id
}

start=$SECONDS
print_and_check control control-color completed
print_and_check control control-mono completed print-color-mode=monochrome
control_color=$(received control-color) || fail "the printer has no page of control-color"
control_mono=$(received control-mono) || fail "the printer has no page of control-mono"

# name | settings published (SensorCCT r g b, none, - as before) |
# mirrowen printer set arguments (- none) | job options | control |
# expected: unchanged, CCT R G B, or stopped (the job fails with the ERROR)
while IFS='|' read -r name settings queue options control expected; do
    [ -n "$name" ] || continue
    # shellcheck disable=SC2086 # the fields are lists
    [ "$settings" = - ] || publish $settings
    if [ "$queue" != - ]; then
        # shellcheck disable=SC2086
        "$prefix/bin/mirrowen" printer set routed $queue >/dev/null ||
            fail "$name: mirrowen printer set routed $queue"
    fi
    title="routed-$name"
    # shellcheck disable=SC2086
    if [ "$expected" = stopped ]; then
        print_and_check routed "$title" stopped $options
        grep -q "\[Job $job_id\] ${options}" "$work/log/error_log" ||
            fail "$name: no ERROR line naming ${options} in the log"
        [ -z "$(received "$title")" ] || fail "$name: the printer received pages"
        echo "ok: $name: the job stopped with the ERROR line"
        continue
    fi
    print_and_check routed "$title" completed $options
    file=$(received "$title") || fail "$name: the printer has no page of $title"
    reference=$control_color
    [ "$control" = mono ] && reference=$control_mono
    # shellcheck disable=SC2086
    result=$("$check" compare "$file" "$reference" $expected) || fail "$name: $result"
    echo "ok: $name: $result"
done <<'CASES'
auto-by-queue-default|6500 0.9 0.95 1|-||color|6500 0.9 0.95 1
settings-changed|4500 1 0.85 0.7|-||color|4500 1 0.85 0.7
manual-by-job-option|-|-|mirrowen-color-follow=manual mirrowen-cct=6000|color|6000 0 0 0
off|-|-|mirrowen-color-follow=off|color|unchanged
monochrome|-|-|print-color-mode=monochrome|mono|unchanged
manual-by-queue-default|-|--follow manual --cct 5500||color|5500 0 0 0
job-overrides-queue-default|-|-|mirrowen-color-follow=auto|color|4500 1 0.85 0.7
nothing-published|none|--follow auto||color|unchanged
malformed-option|-|-|mirrowen-cct=abc|color|stopped
CASES

# mirrowen printer reports a filter that cupsd cannot find, or (as root,
# where cupsd checks who owns it) will not run.
filter=$server_bin/filter/mirrowen
expect_refused() {
    if "$prefix/bin/mirrowen" printer set routed >"$work/log/refused.log" 2>&1; then
        fail "mirrowen printer set succeeded with $2"
    fi
    grep -q "cupsd reports $1" "$work/log/refused.log" ||
        fail "mirrowen printer set did not report $1: $(cat "$work/log/refused.log")"
    echo "ok: mirrowen printer reports $2"
}
mv "$filter" "$filter.away"
expect_refused cups-missing-filter "a missing filter"
mv "$filter.away" "$filter"
if [ "$(id -u)" = 0 ]; then
    chmod g+w "$filter"
    expect_refused cups-insecure-filter "a group-writable filter"
    chmod g-w "$filter"
fi
"$prefix/bin/mirrowen" printer set routed >/dev/null || fail "mirrowen printer set after the repairs"
echo "print path: all cases passed in $((SECONDS - start)) s after the set-up"
passed=1
