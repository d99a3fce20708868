#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The filter alone under cupsfilter: a driverless PPD whose PWG and Apple
# raster go through mirrowen, and a driver PPD that runs it as the
# pre-filter of CUPS raster; the filter in a private ServerBin, and pages of
# several kinds in, in every raster form. What comes out, in the form that
# went in, must be the library's conversion of the 8-bit RGB pages at the
# job's setting and the other pages unchanged.
#
# cupsfilter_test.sh FILTER PRINT_CHECK WORK_DIR
set -euo pipefail
filter=$1
check=$2
work=$3

cupsfilter=$(PATH="$PATH:/usr/sbin:/sbin" command -v cupsfilter) || {
    echo "cupsfilter is not installed (Debian: cups); skipped"
    exit 77
}

# cupsfilter runs only filters that are not group- or world-writable.
umask 022
rm -rf "$work"
mkdir -p "$work/serverbin/filter"
cp "$filter" "$work/serverbin/filter/mirrowen"
# cupsfilter gives its filters an environment of its own, without
# XDG_CONFIG_DIRS: the machine-wide settings are left to the print-path test.
cat >"$work/cups-files.conf" <<CONF
ServerBin $work/serverbin
CONF
ppd_head() {
    cat <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "mirrowen.ppd"
*Manufacturer: "Mirrowen"
*ModelName: "Raster test printer"
*ShortNickName: "Raster test printer"
*NickName: "Raster test printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
PPD
}
ppd_tail() {
    cat <<'PPD'
*OpenUI *PageSize: PickOne
*DefaultPageSize: Letter
*PageSize Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: Letter
*ImageableArea Letter: "0 0 612 792"
*DefaultPaperDimension: Letter
*PaperDimension Letter: "612 792"
PPD
}
{
    ppd_head
    printf '%s\n' '*cupsFilter2: "image/pwg-raster image/pwg-raster 0 mirrowen"' \
        '*cupsFilter2: "image/urf image/urf 0 mirrowen"'
    ppd_tail
} >"$work/driverless.ppd"
{
    ppd_head
    printf '%s\n' '*cupsFilter: "application/vnd.cups-raster 0 -"' \
        '*cupsPreFilter: "application/vnd.cups-raster 0 mirrowen"'
    ppd_tail
} >"$work/driver.ppd"

failed=0
cups=application/vnd.cups-raster
# form, MIME type, PPD, job options, expected: "unchanged" or CCT RED GREEN BLUE
while IFS='|' read -r form type ppd options expected; do
    [ -n "$form" ] || continue
    name="$form through $ppd.ppd ${options:-(no options)}"
    input="$work/in.$form"
    output="$work/out.$form"
    "$check" raster "$input" "$form" srgb_8 sgray_8 adobe-rgb_8 cmyk_8 srgb_16 rgb_8
    option_args=()
    for option in $options; do
        option_args+=(-o "$option")
    done
    if ! "$cupsfilter" -c "$work/cups-files.conf" -p "$work/$ppd.ppd" -e -i "$type" \
        -m printer/test ${option_args[@]+"${option_args[@]}"} "$input" \
        >"$output" 2>"$work/log"; then
        echo "FAILED: $name: cupsfilter failed"
        cat "$work/log"
        failed=1
        continue
    fi
    if [ "$(head -c 4 "$output")" != "$(head -c 4 "$input")" ]; then
        echo "FAILED: $name: the output is not in the input's form"
        failed=1
        continue
    fi
    # shellcheck disable=SC2086 # the expectation is several arguments
    if result=$("$check" compare "$output" "$input" $expected); then
        echo "ok: $name: $result"
    else
        echo "FAILED: $name: $result"
        failed=1
    fi
done <<CASES
pwg|image/pwg-raster|driverless|mirrowen-color-follow=manual mirrowen-cct=4500|4500 0 0 0
apple|image/urf|driverless|mirrowen-color-follow=manual mirrowen-cct=4500|4500 0 0 0
pwg|image/pwg-raster|driverless|mirrowen-color-follow=manual|5000 1 1 1
apple|image/urf|driverless|mirrowen-color-follow=off|unchanged
cups2|$cups|driver|MirrowenColorFollow=Manual MirrowenSetting=Custom.3500|3500 0 0 0
cups3|$cups|driver|mirrowen-color-follow=manual mirrowen-cct=6000|6000 0 0 0
cups2|$cups|driver|mirrowen-color-follow=manual mirrowen-cct=6000 ColorModel=KGray|unchanged
CASES
[ "$failed" = 0 ] && rm -rf "$work"
exit "$failed"
