#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The print path for real: the project installed into a private prefix,
# IPP Everywhere printers (ippeveprinter, which keeps what it receives) on
# free ports with a private D-Bus bus, and one private cupsd (own
# ServerRoot, socket and TCP port, spool and logs, SetEnv XDG_CONFIG_DIRS to
# a private settings folder) whose ServerBin is the prefix's lib/cups.
#
# A table of queue kinds, each a queue set up by `mirrowen printer` beside a
# plain control queue of the same kind:
#
#   pwg         driverless, PWG raster (ippeveprinter -f image/pwg-raster)
#   urf         driverless, Apple raster (ippeveprinter -f image/urf)
#   keep        the test's own keeping driver: a PPD whose driver passes on
#               the CUPS raster it receives, kept by the backend `keep`
#   gutenprint  gutenprint.5.3://escp2-r3000/expert (8-bit RGB CUPS raster)
#   hpcups      drv:///hpcups.drv/hp-envy_5540_series.ppd (RGB CUPS raster)
#
# The drivers' outputs go to the backend `keep` as well, and the test's
# wrappers of rastertogutenprint and hpcups keep the raster that reaches
# them, so that every kind is compared byte for byte: the raster the
# printer or the driver got through the filter must be the library's
# conversion of what the control sent it (or the same, where the job
# passes unchanged). Beside that, Gutenprint's output must differ from the
# control's when converting and equal it when the filter is off; hpcups's
# output differs between two runs of one job, so for it only the first
# holds. For each kind: a converting job, the dialog options, a monochrome
# job, colour follow off, page accounting equal to the control's, the
# options in lpoptions -l, and `mirrowen printer restore` giving back the
# control's routes and pages. Then the settings cases on the PWG queue, a
# failed add in each way it fails, cupsd out of reach, and a filter cupsd
# cannot or will not run. Jobs of different queues run at once; the pages
# are small.
#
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
for tool in cupsd ippeveprinter dbus-daemon lpadmin lpstat lp lpoptions gs cups-config; do
    command -v "$tool" >/dev/null ||
        skip "$tool is not installed (Debian: cups cups-daemon cups-ipp-utils cups-filters" \
            "libcups2-dev ghostscript dbus)"
done
system_bin=$(cups-config --serverbin)
[ -x "$system_bin/filter/gstoraster" ] || [ -x "$system_bin/filter/pdftoraster" ] ||
    skip "no PDF-to-raster filter in $system_bin/filter (Debian: cups-filters)"
[ -x "$system_bin/filter/rastertogutenprint.5.3" ] ||
    skip "no Gutenprint driver (Debian: printer-driver-gutenprint)"
[ -x "$system_bin/filter/hpcups" ] || skip "no hpcups driver (Debian: printer-driver-hpcups)"

# cupsd runs only filters and backends that are neither group- nor
# world-writable, in folders of the same kind: everything here is made with
# umask 022.
umask 022
# Filters, backends and cupsd's helper programs run as lp, so every folder
# above the work folder must let others through. Below one that does not
# (a folder made by mktemp -d, a private home) the test works in a folder
# of its own under /tmp, named on failure as the work folder would be.
others_pass() {
    local dir=$1
    while [ "$dir" != / ]; do
        (($(stat -c '0%a' "$dir") & 1)) || return 1
        dir=$(dirname "$dir")
    done
}
if ! others_pass "$(dirname "$work")"; then
    work=$(mktemp -d /tmp/mirrowen-print-work.XXXXXX)
fi
rm -rf "$work"
mkdir -p "$work"/{conf,spool/tmp,cache,log,home,xdg/mirrowen,kept,printers}
# Filters and backends run as lp when cupsd runs as root.
chmod 1777 "$work/kept"
run=$work/run
# A socket path must fit 108 bytes; a long build path gets a short folder.
if [ ${#run} -gt 90 ]; then
    run=$(mktemp -d /tmp/mirrowen-print.XXXXXX)
else
    mkdir -p "$run"
fi
prefix=$work/prefix
ppd_dir=$work/conf/ppd
mirrowen=$prefix/bin/mirrowen

pids=()
passed=0
cleanup() {
    local status=$?
    local pid
    # cupsd first (it stops its filters and backends), then the printers,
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

# Also on standard error, which a command substitution does not swallow.
fail() {
    echo "FAILED: $*" | tee /dev/stderr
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

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# A port that nothing listens on now.
free_port() {
    local candidate
    for _ in $(seq 50); do
        candidate=$((20000 + RANDOM % 40000))
        port_open "$candidate" || {
            echo "$candidate"
            return 0
        }
    done
    return 1
}

# The project as a user installs it; its lib/cups is cupsd's ServerBin, the
# system's filters, drivers and the IPP backend beside the project's filter.
"$cmake" --install "$build" --prefix "$prefix" >"$work/log/install.log"
server_bin=$prefix/lib/cups
[ -x "$server_bin/filter/mirrowen" ] || fail "the install has no lib/cups/filter/mirrowen"
mkdir -p "$server_bin/backend"
# The drivers keep what reaches them (JOB-ID.DRIVER.ras), then run.
for driver in rastertogutenprint.5.3 hpcups; do
    cat >"$server_bin/filter/$driver" <<WRAP
#!/bin/sh
if [ \$# -ge 6 ]; then exec <"\$6"; fi
tee "$work/kept/\$1.$driver.ras" | "$system_bin/filter/$driver" "\$1" "\$2" "\$3" "\$4" "\$5"
WRAP
    chmod 755 "$server_bin/filter/$driver"
done
# The keeping driver passes on what it receives.
cat >"$server_bin/filter/mirrowen-test-keep" <<'WRAP'
#!/bin/sh
if [ $# -ge 6 ]; then exec cat "$6"; fi
exec cat
WRAP
chmod 755 "$server_bin/filter/mirrowen-test-keep"
for file in "$system_bin"/filter/*; do
    [ -e "$server_bin/filter/${file##*/}" ] || ln -s "$file" "$server_bin/filter/"
done
# The backend keep:/DIR writes each job's data to DIR/JOB-ID.prn.
cat >"$server_bin/backend/keep" <<'KEEP'
#!/bin/sh
if [ $# -eq 0 ]; then
    echo 'direct keep "Unknown" "Mirrowen test keeper"'
    exit 0
fi
if [ $# -ge 6 ]; then exec <"$6"; fi
cat >"${DEVICE_URI#keep:}/$1.prn"
KEEP
chmod 755 "$server_bin/backend/keep"
ln -s "$system_bin/backend/ipp" "$server_bin/backend/ipp"
ln -s "$system_bin/daemon" "$server_bin/daemon"
ln -s "$system_bin/driver" "$server_bin/driver"

# The private bus: ippeveprinter's DNS-SD client needs one, and cupsd
# talks to it instead of the machine's system bus.
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$run/dbus.sock"
export DBUS_SESSION_BUS_ADDRESS=$DBUS_SYSTEM_BUS_ADDRESS
dbus-daemon --session --nofork --address="$DBUS_SYSTEM_BUS_ADDRESS" >"$work/log/dbus.log" 2>&1 &
pids+=($!)
wait_until 5 test -S "$run/dbus.sock" || fail "dbus-daemon did not start"

# start_printer NAME FORMAT: an ippeveprinter of its own for each queue (a
# printer busy with another queue's job makes the backend start that job
# over), keeping what it receives in printers/NAME; sets printer_uri.
start_printer() {
    local name=$1 format=$2 candidate pid
    mkdir -p "$work/printers/$name"
    for _ in $(seq 20); do
        candidate=$(free_port) || break
        ippeveprinter -r off -s 10,10 -c /bin/true -k -f "$format" -d "$work/printers/$name" \
            -p "$candidate" "Mirrowen $name" >"$work/log/ippeveprinter-$name.log" 2>&1 &
        pid=$!
        if wait_until 5 port_open "$candidate" && kill -0 "$pid" 2>/dev/null; then
            pids+=("$pid")
            printer_uri="ipp://localhost:$candidate/ipp/print"
            return 0
        fi
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    fail "ippeveprinter $name did not start on any port tried"
}

tcp_port=$(free_port) || fail "no free port for cupsd"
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
# lpoptions -l needs a TCP port: over the socket it finds no printer-uri.
cat >"$work/conf/cupsd.conf" <<CONF
LogLevel debug
MaxLogSize 0
Listen $run/cups.sock
Listen 127.0.0.1:$tcp_port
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

start=$SECONDS
accepting() { lpstat -a "$1" 2>/dev/null | grep -q "^$1 accepting"; }

# The keeping driver's PPD: 8-bit RGB (and gray) CUPS raster at 150 dpi.
cat >"$work/keep.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "mkeep.ppd"
*Manufacturer: "Mirrowen"
*ModelName: "Mirrowen keeping driver"
*ShortNickName: "Mirrowen keeping driver"
*NickName: "Mirrowen keeping driver"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter: "application/vnd.cups-raster 0 mirrowen-test-keep"
*OpenUI *ColorModel/Color Mode: PickOne
*OrderDependency: 10 AnySetup *ColorModel
*DefaultColorModel: RGB
*ColorModel RGB/Color: "<</cupsColorSpace 1/cupsColorOrder 0/cupsBitsPerColor 8>>setpagedevice"
*ColorModel Gray/Grayscale: "<</cupsColorSpace 18/cupsBitsPerColor 8>>setpagedevice"
*CloseUI: *ColorModel
*OpenUI *Resolution/Resolution: PickOne
*OrderDependency: 10 AnySetup *Resolution
*DefaultResolution: 150dpi
*Resolution 150dpi/150 DPI: "<</HWResolution[150 150]>>setpagedevice"
*CloseUI: *Resolution
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: w216h360
*PageSize w216h360/3x5: "<</PageSize[216 360]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: w216h360
*PageRegion w216h360/3x5: "<</PageSize[216 360]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: w216h360
*ImageableArea w216h360/3x5: "0 0 216 360"
*DefaultPaperDimension: w216h360
*PaperDimension w216h360/3x5: "216 360"
PPD

gutenprint=gutenprint.5.3://escp2-r3000/expert
gutenprint_in="driver rastertogutenprint.5.3"
hpcups=drv:///hpcups.drv/hp-envy_5540_series.ppd
# The table of kinds: name | how the queue is made (everywhere FORMAT, ppd,
# or model NAME) | options of every job | where the raster is compared
# (printer: what the printer kept, kept: what the keep backend kept,
# driver: what reached the driver) | driver output compared (same, differs
# when converting only, or - for none)
kinds=(
    "pwg|everywhere image/pwg-raster|PageSize=3x5.Borderless|printer|-"
    "urf|everywhere image/urf|PageSize=3x5.Borderless|printer|-"
    "keep|ppd $work/keep.ppd||kept|-"
    "gutenprint|model $gutenprint|PageSize=w288h432 Resolution=360x180dpi|$gutenprint_in|same"
    "hpcups|model $hpcups|PageSize=Card4x6 OutputMode=FastDraft|driver hpcups|differs"
)

# make_queues NAME HOW: the control queue control-NAME and the filtered
# queue NAME, each with its own printer where the printer is a network one.
make_queues() {
    local name=$1 how=$2 log=$work/log/printer-add-$name.log
    case $how in
    everywhere*)
        start_printer "control-$name" "${how#everywhere }"
        lpadmin -p "control-$name" -v "$printer_uri" -m everywhere
        start_printer "$name" "${how#everywhere }"
        "$mirrowen" printer add "$name" "$printer_uri" >"$log" 2>&1 ||
            fail "mirrowen printer add $name: $(cat "$log")"
        ;;
    ppd*)
        lpadmin -p "control-$name" -v "keep:$work/kept" -P "${how#ppd }" -E 2>/dev/null
        "$mirrowen" printer add "$name" "keep:$work/kept" --ppd "${how#ppd }" >"$log" 2>&1 ||
            fail "mirrowen printer add $name: $(cat "$log")"
        ;;
    model*)
        lpadmin -p "control-$name" -v "keep:$work/kept" -m "${how#model }" -E 2>/dev/null
        "$mirrowen" printer add "$name" "keep:$work/kept" --model "${how#model }" >"$log" 2>&1 ||
            fail "mirrowen printer add $name: $(cat "$log")"
        ;;
    esac
}

# submit QUEUE TITLE FILE OPTIONS...: queues a job; prints its id.
submit() {
    local queue=$1 title=$2 file=$3
    shift 3
    local args=() id
    for option in "$@"; do
        args+=(-o "$option")
    done
    id=$(lp -d "$queue" -t "$title" ${args[@]+"${args[@]}"} "$file" |
        sed -n "s/^request id is $queue-\([0-9]*\) .*/\1/p")
    [ -n "$id" ] || fail "$title: lp did not queue the job"
    echo "$id"
}

# finish QUEUE ID STATE TITLE: waits for the job, which must end in STATE.
finish() {
    local final
    final=$("$check" wait "$1" "$2" 90) || fail "$4: job $2: $final"
    [ "$final" = "$3" ] || fail "$4: job $2 is $final, not $3"
}

# raster WHERE QUEUE ID TITLE: the raster of job ID (titled TITLE) on
# QUEUE, from where the kind keeps it.
raster() {
    local where=$1 queue=$2 id=$3 title=$4 files
    case $where in
    printer) files=("$work/printers/$queue/"*"-$title."{pwg,urf}) ;;
    kept) files=("$work/kept/$id.prn") ;;
    driver*) files=("$work/kept/$id.${where#driver }.ras") ;;
    esac
    for file in "${files[@]}"; do
        [ -f "$file" ] && echo "$file" && return 0
    done
    fail "$title: job $id on $queue left no raster (${files[0]})"
}

# output_of KIND TITLE: what the driver of KIND's job TITLE wrote.
output_of() { echo "$work/kept/${job[$1.$2]}.prn"; }

# page_total QUEUE ID: the pages page_log counted for job ID.
page_total() { awk -v id="$2" '$1 == q && $3 == id { print $7 }' q="$1" "$work/log/page_log"; }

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

# The jobs of every kind, all queued at once: the control's colour and
# monochrome jobs, and the filtered queue's converting job (by the job
# options), the dialog options, monochrome and off.
manual="mirrowen-color-follow=manual mirrowen-cct=3000"
dialog="MirrowenColorFollow=Manual MirrowenSetting=Custom.4500"
declare -A job kept_at
for row in "${kinds[@]}"; do
    IFS='|' read -r name how options where output <<<"$row"
    kept_at[$name]=$where
    make_queues "$name" "$how"
done
for row in "${kinds[@]}"; do
    IFS='|' read -r name how options where output <<<"$row"
    # shellcheck disable=SC2086 # the fields are lists
    {
        job[$name.control-color]=$(submit "control-$name" control-color "$work/doc.pdf" $options)
        job[$name.control-mono]=$(submit "control-$name" control-mono "$work/doc.pdf" $options \
            print-color-mode=monochrome)
        job[$name.convert]=$(submit "$name" convert "$work/doc.pdf" $options $manual)
        job[$name.dialog]=$(submit "$name" dialog "$work/doc.pdf" $options $dialog)
        job[$name.mono]=$(submit "$name" mono "$work/doc.pdf" $options $manual \
            print-color-mode=monochrome)
        job[$name.off]=$(submit "$name" off "$work/doc.pdf" $options mirrowen-color-follow=off)
        if [ "$name" = hpcups ]; then
            job[$name.control-kgray]=$(submit "control-$name" control-kgray "$work/doc.pdf" \
                $options ColorModel=KGray)
            job[$name.kgray]=$(submit "$name" kgray "$work/doc.pdf" $options $manual \
                ColorModel=KGray)
        fi
    }
done

# The options print dialogs show, from the PPD.
for row in "${kinds[@]}"; do
    IFS='|' read -r name how options where output <<<"$row"
    listed=$(lpoptions -h "127.0.0.1:$tcp_port" -p "$name" -l)
    grep -q '^MirrowenColorFollow/Colour follow: \*Auto Manual Off$' <<<"$listed" ||
        fail "$name: lpoptions -l lists no MirrowenColorFollow: $listed"
    grep -q '^MirrowenSetting/Colour-temperature setting: .*\*5000 .*Custom.INTEGER$' \
        <<<"$listed" ||
        fail "$name: lpoptions -l lists no MirrowenSetting: $listed"
done
echo "ok: lpoptions -l lists both options on every kind of queue"

publish() {
    rm -rf "$settings_file"
    case $1 in
    none) return ;;
    directory)
        mkdir "$settings_file"
        return
        ;;
    malformed)
        printf 'not a registry file\n[unclosed\n' >"$settings_file"
        return
        ;;
    esac
    "$mirrowen" settings set --sensor "$1" --factors "$2,$3,$4" --file "$settings_file" -q ||
        fail "mirrowen settings set --file $settings_file"
}

# The settings, a case at a time (they change the machine-wide settings
# and the queue defaults), on a PWG queue of their own while the kinds'
# jobs print: those follow no machine-wide settings.
# name | settings published (sensor setting and factors: N R G B, none, directory, malformed,
# - as before) | mirrowen printer set arguments (- none) | job options |
# expected: unchanged, CCT R G B, or stopped (the job fails with an ERROR
# line naming the option) | a line the job's log must hold, as cupsd logs
# it (without the WARNING: of the filter's line; - none)
settings_file=$work/xdg/mirrowen/system.reg
cannot_use="automatic colour follow cannot use"
start_printer settings image/pwg-raster
"$mirrowen" printer add settings "$printer_uri" >/dev/null || fail "mirrowen printer add settings"
finish control-pwg "${job[pwg.control-color]}" completed "control"
control_pages=$(raster printer control-pwg "${job[pwg.control-color]}" control-color)
while IFS='|' read -r name settings queue options expected logged; do
    [ -n "$name" ] || continue
    # shellcheck disable=SC2086 # the fields are lists
    [ "$settings" = - ] || publish $settings
    if [ "$queue" != - ]; then
        # shellcheck disable=SC2086
        "$mirrowen" printer set settings $queue >/dev/null ||
            fail "$name: mirrowen printer set settings $queue"
    fi
    # shellcheck disable=SC2086
    id=$(submit settings "$name" "$work/doc.pdf" PageSize=3x5.Borderless $options)
    if [ "$expected" = stopped ]; then
        finish settings "$id" stopped "$name"
        grep -q "\[Job $id\] ${options}" "$work/log/error_log" ||
            fail "$name: no ERROR line naming ${options} in the log"
        for file in "$work/printers/settings/"*"-$name."{pwg,urf}; do
            [ ! -e "$file" ] || fail "$name: the printer received pages"
        done
        cancel "settings-$id" 2>/dev/null || true
        echo "ok: $name: the job stopped with the ERROR line"
        continue
    fi
    finish settings "$id" completed "$name"
    # shellcheck disable=SC2086
    got=$(raster printer settings "$id" "$name")
    # shellcheck disable=SC2086
    result=$("$check" compare "$got" "$control_pages" $expected) || fail "$name: $result"
    if [ "$logged" != - ]; then
        grep -F "[Job $id] $logged" "$work/log/error_log" >/dev/null ||
            fail "$name: the job's log has no line \"$logged\""
    fi
    echo "ok: $name: $result"
done <<CASES
auto-by-queue-default|6500 0.9 0.95 1|-||6500 0.9 0.95 1|-
settings-changed|4500 1 0.85 0.7|-||4500 1 0.85 0.7|-
manual-by-job-option|-|-|mirrowen-color-follow=manual mirrowen-cct=6000|6000 0 0 0|-
manual-by-queue-default|-|--follow manual --cct 5500||5500 0 0 0|-
dialog-over-queue-default|-|-|MirrowenSetting=2000|2000 0 0 0|-
job-over-queue-default|-|-|mirrowen-color-follow=auto|4500 1 0.85 0.7|-
nothing-published|none|--follow auto||unchanged|-
settings-a-directory|directory|-||unchanged|$cannot_use $settings_file: it is a directory
settings-malformed|malformed|-||unchanged|$cannot_use $settings_file: it does not follow the .reg
malformed-option|-|-|mirrowen-cct=abc|stopped|-
CASES
publish none

# A failed add leaves no queue: an unreachable printer, a wrong path, a
# printer that takes PDF alone, a PPD without raster (PostScript only).
start_printer pdf-only application/pdf
pdf_only_uri=$printer_uri
postscript_ppd=$work/postscript.ppd
grep -v '^\*cupsFilter' "$work/keep.ppd" >"$postscript_ppd"
while IFS='|' read -r name arguments message; do
    [ -n "$name" ] || continue
    began=$SECONDS
    # shellcheck disable=SC2086
    if "$mirrowen" printer add "$name" $arguments >"$work/log/add-$name.log" 2>&1; then
        fail "mirrowen printer add $name succeeded"
    fi
    grep -qF "$message" "$work/log/add-$name.log" ||
        fail "$name: mirrowen printer add said $(cat "$work/log/add-$name.log")"
    ! lpstat -p "$name" >/dev/null 2>&1 || fail "$name: a failed add left the queue"
    [ $((SECONDS - began)) -le 15 ] || fail "$name: the add took $((SECONDS - began)) s"
    echo "ok: a failed add ($name) left no queue"
done <<CASES
unreachable|ipp://127.0.0.1:$(free_port)/ipp/print|cannot reach the printer at
wrong-path|${pdf_only_uri%/ipp/print}/no/printer/here|cannot reach the printer at
pdf-only|$pdf_only_uri|takes no PWG or Apple raster
postscript-only|keep:$work/kept --ppd $postscript_ppd|no raster route for the filter
CASES

# cupsd out of reach: said as such, by add and set alike.
for action in "add gone ipp://localhost:631/ipp/print" "set settings"; do
    # shellcheck disable=SC2086
    if CUPS_SERVER=$run/no-such.sock "$mirrowen" printer $action >"$work/log/down.log" 2>&1; then
        fail "mirrowen printer $action succeeded without cupsd"
    fi
    grep -q "mirrowen printer: cupsd cannot be reached at" "$work/log/down.log" ||
        fail "mirrowen printer $action without cupsd said $(cat "$work/log/down.log")"
done
echo "ok: without cupsd, add and set say that cupsd cannot be reached"

# compare KIND TITLE CONTROL-TITLE EXPECTED...: the raster of the job
# against the control job's.
compare() {
    local name=$1 title=$2 control=$3 where=${kept_at[$1]} result
    shift 3
    finish "$name" "${job[$name.$title]}" completed "$name $title"
    finish "control-$name" "${job[$name.$control]}" completed "$name $control"
    result=$("$check" compare "$(raster "$where" "$name" "${job[$name.$title]}" "$title")" \
        "$(raster "$where" "control-$name" "${job[$name.$control]}" "$control")" "$@") ||
        fail "$name $title: $result"
    echo "ok: $name $title: $result"
}

for row in "${kinds[@]}"; do
    IFS='|' read -r name how options where output <<<"$row"
    compare "$name" convert control-color 3000 0 0 0
    compare "$name" dialog control-color 4500 0 0 0
    compare "$name" mono control-mono unchanged
    compare "$name" off control-color unchanged
    if [ "$name" = hpcups ]; then
        compare "$name" kgray control-kgray unchanged
    fi
    # The driver's own output.
    if [ "$output" != - ]; then
        cmp -s "$(output_of "$name" convert)" "$(output_of "$name" control-color)" &&
            fail "$name: the driver's output of the converting job equals the control's"
        if [ "$output" = same ]; then
            cmp -s "$(output_of "$name" off)" "$(output_of "$name" control-color)" ||
                fail "$name: the driver's output with the filter off differs from the control's"
            cmp -s "$(output_of "$name" mono)" "$(output_of "$name" control-mono)" ||
                fail "$name: the driver's output of the monochrome job differs from the control's"
        fi
        if [ "$output" = same ]; then
            echo "ok: $name: the driver's output differs from the control's when converting" \
                "and equals it otherwise"
        else
            echo "ok: $name: the driver's output differs from the control's when converting"
        fi
    fi
    # Page accounting: page_log and the job's counters as the control's.
    counted=$(page_total "$name" "${job[$name.convert]}")
    expected=$(page_total "control-$name" "${job[$name.control-color]}")
    [ -n "$expected" ] && [ "$counted" = "$expected" ] ||
        fail "$name: page_log counts ${counted:-nothing}, the control ${expected:-nothing}"
    counters=$("$check" counts "$name" "${job[$name.convert]}")
    control_counters=$("$check" counts "control-$name" "${job[$name.control-color]}")
    [ "$counters" = "$control_counters" ] ||
        fail "$name: impressions and sheets $counters, the control $control_counters"
    echo "ok: $name: page accounting as the control's (total $counted; $counters)"
done

# mirrowen printer restore gives back the control's routes and pages.
filter_lines() { grep -E '^\*cups(Pre)?Filter2?:' "$ppd_dir/$1.ppd" | sort; }
for row in "${kinds[@]}"; do
    IFS='|' read -r name how options where output <<<"$row"
    "$mirrowen" printer restore "$name" >"$work/log/restore-$name.log" 2>&1 ||
        fail "mirrowen printer restore $name: $(cat "$work/log/restore-$name.log")"
    [ "$(filter_lines "$name")" = "$(filter_lines "control-$name")" ] ||
        fail "$name: the restored routes are not the control's: $(filter_lines "$name")"
    ! grep -q '^\*OpenUI \*Mirrowen' "$ppd_dir/$name.ppd" ||
        fail "$name: the restored PPD has the filter's options"
    # shellcheck disable=SC2086
    job[$name.restored]=$(submit "$name" restored "$work/doc.pdf" $options)
done
for row in "${kinds[@]}"; do
    IFS='|' read -r name how options where output <<<"$row"
    compare "$name" restored control-color unchanged
    if [ "$output" = same ]; then
        cmp -s "$(output_of "$name" restored)" "$(output_of "$name" control-color)" ||
            fail "$name: the restored queue's driver output differs from the control's"
    fi
    # And set up again.
    "$mirrowen" printer set "$name" >/dev/null || fail "mirrowen printer set $name after restore"
    grep -q '^\*OpenUI \*MirrowenColorFollow' "$ppd_dir/$name.ppd" ||
        fail "$name: set after restore did not set the queue up"
done
echo "ok: mirrowen printer restore gives every kind the control's routes and pages," \
    "and set sets it up again"

# mirrowen printer reports a filter that cupsd cannot find, or (as root,
# where cupsd checks who owns it) will not run.
filter=$server_bin/filter/mirrowen
expect_refused() {
    if "$mirrowen" printer set settings >"$work/log/refused.log" 2>&1; then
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
"$mirrowen" printer set settings >/dev/null || fail "mirrowen printer set after the repairs"
echo "print path: all cases passed in $((SECONDS - start)) s after the set-up"
passed=1
