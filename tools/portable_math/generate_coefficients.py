#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Computes every number behind the library's own exp and log and writes them
as src/color/portable_math_coefficients.h.

    tools/portable_math/generate_coefficients.py           writes the header
    tools/portable_math/generate_coefficients.py --check   compares it with
                                                           what it would write

Runs with Debian's /usr/bin/python3 and python3-mpmath. Everything is computed
in 200-bit arithmetic and rounded to doubles (or to the shorter forms stated)
once, at the end, so the output is the same on every machine.

The methods (see src/color/portable_math.cpp for how the numbers are used):

exp  Tang's table-driven method: x = (64 m + j) ln2/64 + r with the Cody-Waite
     two-part ln2/64, exp(x) = 2^m 2^(j/64) (1 + p(r)), |r| <= ln2/128, where
     p(r) = r + r^2 q(r) and q is the minimax polynomial (Remez exchange) for
     the absolute error of p.
log  A table-driven reduction: x = 2^k m, m in [1, 2), c = 1/i with i a
     24-bit approximation of 1/(1 + j/128) for the j nearest to 128 (m - 1),
     log x = k ln2 + log c + log1p(r) with r = m i - 1, |r| < 1/256, and
     log1p(r) = r - r^2/2 + r^3 q(r), q the minimax polynomial for the
     relative error of log1p.
"""
import argparse
import difflib
import math
import pathlib
import sys

try:
    import mpmath
    from mpmath import mpf
except ImportError:
    mpmath = None

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
HEADER = REPOSITORY / "src" / "color" / "portable_math_coefficients.h"
COMMAND = "tools/portable_math/generate_coefficients.py"

EXP_TABLE_BITS = 6     # 64 entries of 2^(j/64)
EXP_POLY_DEGREE = 3    # q(r) = q0 + q1 r + q2 r^2 + q3 r^3
LOG_TABLE_BITS = 7     # 129 entries, j = 0 .. 128
LOG_INVERSE_BITS = 24  # significant bits of each table inverse
LOG_POLY_DEGREE = 5    # q(r) = q0 + ... + q5 r^5
LN2_HI_GRID_BITS = 42  # ln2's high part and the table's log high parts: multiples of 2^-42

WORKING_BITS = 200


# --- Rounding -------------------------------------------------------------

def round_bits(x, bits):
    """x rounded to nearest (ties to even) with `bits` significant bits."""
    with mpmath.workprec(bits):
        return +x


def to_double(x):
    """The double nearest to x (x within the normal range)."""
    return float(round_bits(x, 53))


def round_to_grid(x, grid_bits):
    """x rounded to the nearest multiple of 2^-grid_bits."""
    return mpmath.nint(x * mpf(2) ** grid_bits) / mpf(2) ** grid_bits


def significant_bits(d):
    """How many significant bits the double d has."""
    mantissa, _ = math.frexp(d)
    bits = 0
    while mantissa != int(mantissa):
        mantissa *= 2
        bits += 1
    return bits


# --- Minimax approximation ---------------------------------------------------

def chebyshev_points(lo, hi, count):
    mid = (lo + hi) / 2
    half = (hi - lo) / 2
    return [mid - half * mpmath.cos(mpmath.pi * i / (count - 1)) for i in range(count)]


def maximise(f, a, b, iterations=80):
    """The point of [a, b] where the unimodal f is largest (golden section)."""
    ratio = (mpmath.sqrt(5) - 1) / 2
    c = b - ratio * (b - a)
    d = a + ratio * (b - a)
    fc, fd = f(c), f(d)
    for _ in range(iterations):
        if fc > fd:
            b, d, fd = d, c, fc
            c = b - ratio * (b - a)
            fc = f(c)
        else:
            a, c, fc = c, d, fd
            d = a + ratio * (b - a)
            fd = f(d)
    return c if fc > fd else d


def extrema(error, lo, hi, samples=240):
    """The local extrema of error over [lo, hi] as (point, value), in order:
    found on a Chebyshev grid (an even number of points, so 0 is not one of
    them) and refined by golden-section search."""
    xs = chebyshev_points(lo, hi, samples)
    es = [error(x) for x in xs]
    found = []
    for i in range(samples):
        left = es[i - 1] if i > 0 else None
        right = es[i + 1] if i + 1 < samples else None
        high = (left is None or es[i] >= left) and (right is None or es[i] >= right)
        low = (left is None or es[i] <= left) and (right is None or es[i] <= right)
        if not (high or low) or es[i] == 0:
            continue
        if left is None or right is None:
            found.append((xs[i], es[i]))
            continue
        sign = 1 if es[i] > 0 else -1
        x = maximise(lambda t: sign * error(t), xs[i - 1], xs[i + 1])
        found.append((x, error(x)))
    return found


def alternating_reference(points, count):
    """count points of alternating sign with the largest errors."""
    runs = []
    for x, e in points:
        if runs and (runs[-1][1] > 0) == (e > 0):
            if abs(e) > abs(runs[-1][1]):
                runs[-1] = (x, e)
        else:
            runs.append((x, e))
    while len(runs) > count:
        runs.pop(0 if abs(runs[0][1]) < abs(runs[-1][1]) else -1)
    if len(runs) < count:
        raise RuntimeError("the error does not alternate enough: degree too high?")
    return [x for x, _ in runs]


def minimax(target, basis, count, lo, hi):
    """Coefficients c of the combination sum(c[i] * basis(i, r)) that
    minimises max |target(r) - sum(c[i] * basis(i, r))| over [lo, hi], by
    Remez's exchange algorithm. Returns the coefficients and that maximum."""
    def residual(coefficients):
        return lambda r: target(r) - mpmath.fsum(c * basis(i, r) for i, c in enumerate(coefficients))

    # Start from Chebyshev points, any next to 0 (where the basis vanishes)
    # moved away from it.
    reference = [x if abs(x) > (hi - lo) / 100 else (hi - lo) / 20
                 for x in chebyshev_points(lo, hi, count + 1)]
    for _ in range(60):
        rows = [[basis(i, x) for i in range(count)] + [(-1) ** k] for k, x in enumerate(reference)]
        solution = mpmath.lu_solve(mpmath.matrix(rows), mpmath.matrix([target(x) for x in reference]))
        coefficients = [solution[i] for i in range(count)]
        level = abs(solution[count])
        points = extrema(residual(coefficients), lo, hi)
        peak = max(abs(e) for _, e in points)
        if peak - level <= level * mpf("1e-9"):
            return coefficients, peak
        reference = alternating_reference(points, count + 1)
    raise RuntimeError("Remez exchange did not converge")


def max_error(target, basis, coefficients, lo, hi):
    residual = lambda r: target(r) - mpmath.fsum(mpf(c) * basis(i, r) for i, c in enumerate(coefficients))
    return max(abs(e) for _, e in extrema(residual, lo, hi))


def log2_text(e):
    return "2^%.1f" % float(mpmath.log(e, 2))


# --- exp ---------------------------------------------------------------------

def exp_numbers():
    size = 2 ** EXP_TABLE_BITS
    ln2 = mpmath.log(2)
    step = ln2 / size
    numbers = {}

    numbers["inv_step"] = to_double(1 / step)
    # |k| < 2^k_bits for every |x| < 746 (beyond, exp is 0 or infinite), so a
    # high part of 53 - k_bits bits makes k * hi exact. x - k hi is then exact
    # as well: for k != 0 both are multiples of 2^-60 or more and differ by
    # less than 2^-7 (for 64 entries).
    k_bits = int(mpmath.ceil(mpmath.log(746 / step, 2)))
    step_hi = float(round_bits(step, 53 - k_bits))
    step_lo = to_double(step - mpf(step_hi))
    assert significant_bits(step_hi) <= 53 - k_bits
    numbers["k_bits"] = k_bits
    numbers["step_hi"], numbers["step_lo"] = step_hi, step_lo

    # exp(x) rounds to +inf from (2 - 2^-53) 2^1023 on (the midpoint between
    # the largest double and 2^1024): the largest x below its log.
    overflow = mpmath.log((2 - mpf(2) ** -53) * mpf(2) ** 1023)
    over = to_double(overflow)
    if over >= overflow:
        over = math.nextafter(over, -math.inf)
    # exp(x) rounds to 0 up to 2^-1075 (half the smallest subnormal, a tie
    # that goes to the even 0): the smallest x above its log.
    underflow = mpmath.log(mpf(2) ** -1075)
    under = to_double(underflow)
    if under <= underflow:
        under = math.nextafter(under, math.inf)
    numbers["overflow"], numbers["underflow"] = over, under

    # The reduced argument: k = nearest integer to x * inv_step, so |r| is
    # ln2/(2N) plus what the rounding of inv_step (relative 2^-53, |x| < 746)
    # and the low part that pow adds (below 2^-43) can add; 2^-30 of ln2/(2N)
    # covers both.
    bound = (step / 2) * (1 + mpf(2) ** -30)
    numbers["bound"] = bound
    coefficients, level = minimax(
        lambda r: mpmath.expm1(r) - r,
        lambda i, r: r ** (i + 2),
        EXP_POLY_DEGREE + 1, -bound, bound)
    numbers["poly"] = [to_double(c) for c in coefficients]
    numbers["poly_level"] = level
    numbers["poly_error"] = max_error(
        lambda r: mpmath.expm1(r) - r, lambda i, r: r ** (i + 2), numbers["poly"], -bound, bound)

    table = []
    for j in range(size):
        value = mpf(2) ** (mpf(j) / size)
        hi = to_double(value)
        table.append((hi, to_double(value - mpf(hi))))
    numbers["table"] = table
    return numbers


# --- log ---------------------------------------------------------------------

def log_numbers():
    size = 2 ** LOG_TABLE_BITS
    ln2 = mpmath.log(2)
    numbers = {}

    # |k| < 2^11 (2^-1074 <= x < 2^1024), so a multiple of 2^-42 below 1
    # makes k hi exact, and adding a table entry's hi (a multiple of 2^-42 too)
    # keeps it exact as the sum stays below 2^10.
    ln2_hi = float(round_to_grid(ln2, LN2_HI_GRID_BITS))
    ln2_lo = to_double(ln2 - mpf(ln2_hi))
    assert LN2_HI_GRID_BITS + 11 <= 53
    numbers["ln2_hi"], numbers["ln2_lo"] = ln2_hi, ln2_lo

    table = []
    lowest = mpf(0)
    highest = mpf(0)
    for j in range(size + 1):
        inverse = round_bits(1 / (1 + mpf(j) / size), LOG_INVERSE_BITS)
        minus_log = -mpmath.log(inverse)
        hi = float(round_to_grid(minus_log, LN2_HI_GRID_BITS))
        lo = to_double(minus_log - mpf(hi))
        table.append((float(inverse), hi, lo))
        # The m that choose j: N (m - 1) within [j - 1/2, j + 1/2), and m in [1, 2).
        m_low = max(1 + (mpf(j) - mpf(1) / 2) / size, mpf(1))
        m_high = min(1 + (mpf(j) + mpf(1) / 2) / size, mpf(2))
        lowest = min(lowest, m_low * inverse - 1)
        highest = max(highest, m_high * inverse - 1)
    # The ends make log x exactly 0 near 1 from both sides: i = 1 at j = 0,
    # and i = 1/2 with ln2's own two parts at j = N (k is then one less).
    assert table[0] == (1.0, 0.0, 0.0)
    assert table[size] == (0.5, ln2_hi, ln2_lo)
    numbers["table"] = table
    numbers["lowest"], numbers["highest"] = lowest, highest

    def target(r):
        l1p = mpmath.log1p(r)
        return (l1p - r + r * r / 2) / l1p

    def basis(i, r):
        return r ** (i + 3) / mpmath.log1p(r)

    coefficients, level = minimax(target, basis, LOG_POLY_DEGREE + 1, lowest, highest)
    numbers["poly"] = [to_double(c) for c in coefficients]
    numbers["poly_level"] = level
    numbers["poly_error"] = max_error(target, basis, numbers["poly"], lowest, highest)
    return numbers


# --- Output ------------------------------------------------------------------

def literal(d):
    return d.hex()


def scalar(name, d):
    return "constexpr double %s = %s;  // %r" % (name, literal(d), d)


def array(name, values):
    return ["constexpr double %s[%d] = {" % (name, len(values))] + [
        "    %s,  // %r" % (literal(v), v) for v in values] + ["};"]


def horner_text(count):
    """c0 + r (c1 + r (... + r c<count-1>)), as the code evaluates it."""
    text = "c%d" % (count - 1)
    for i in reversed(range(count - 1)):
        text = "c%d + r %s" % (i, text if i == count - 2 else "(%s)" % text)
    return text


def header_text():
    mpmath.mp.prec = WORKING_BITS
    e = exp_numbers()
    g = log_numbers()
    lines = [
        "// SPDX-License-Identifier: MIT",
        "// Generated by %s" % COMMAND,
        "// (run with /usr/bin/python3 and python3-mpmath); do not edit. The script",
        "// says how each number is found, src/color/portable_math.cpp how it is used.",
        "#ifndef MIRROWEN_COLOR_PORTABLE_MATH_COEFFICIENTS_H",
        "#define MIRROWEN_COLOR_PORTABLE_MATH_COEFFICIENTS_H",
        "",
        "namespace mirrowen {",
        "namespace portable_math {",
        "",
        "// exp(x) = 2^m 2^(j/N) exp(r) with N = 2^kExpTableBits and k = N m + j the",
        "// integer nearest x N/ln2.",
        "constexpr int kExpTableBits = %d;" % EXP_TABLE_BITS,
        "// N/ln2, to choose k.",
        scalar("kExpInverseStep", e["inv_step"]),
        "// ln2/N = hi + lo; hi has %d significant bits, so that k hi is exact for" % (53 - e["k_bits"]),
        "// every |k| < 2^%d and x - k hi is exact too." % e["k_bits"],
        scalar("kExpStepHi", e["step_hi"]),
        scalar("kExpStepLo", e["step_lo"]),
        "// The largest x whose exp is finite, and the smallest whose exp is not 0",
        "// (both as correctly rounded).",
        scalar("kExpOverflow", e["overflow"]),
        scalar("kExpUnderflow", e["underflow"]),
        "// exp(r) - 1 = r + r^2 (%s)" % horner_text(len(e["poly"])),
        "// on |r| <= %s, minimax for the absolute error: %s with these doubles" % (
            mpmath.nstr(e["bound"], 8), log2_text(e["poly_error"])),
        "// (%s before rounding them)." % log2_text(e["poly_level"]),
    ]
    lines += array("kExpPolynomial", e["poly"])
    lines += [
        "// 2^(j/N) = hi + lo: hi the nearest double, lo the nearest double to the rest.",
        "constexpr double kExp2Table[%d][2] = {" % len(e["table"]),
    ]
    lines += ["    {%s, %s}," % (literal(hi), literal(lo)) for hi, lo in e["table"]]
    lines += [
        "};",
        "",
        "// log(x) = k ln2 - log(i) + log1p(m i - 1) for x = 2^k m, m in [1, 2), with",
        "// i the table's inverse for the j nearest to N (m - 1), N = 2^kLogTableBits.",
        "constexpr int kLogTableBits = %d;" % LOG_TABLE_BITS,
        "// Significant bits of every table inverse, so that m i is exact once m",
        "// keeps only 53 - %d of its bits." % LOG_INVERSE_BITS,
        "constexpr int kLogInverseBits = %d;" % LOG_INVERSE_BITS,
        "// ln2 = hi + lo; hi is a multiple of 2^-%d below 1, so that k hi is exact" % LN2_HI_GRID_BITS,
        "// for |k| < 2^11 and so is k hi plus a table entry's hi.",
        scalar("kLn2Hi", g["ln2_hi"]),
        scalar("kLn2Lo", g["ln2_lo"]),
        "// log1p(r) = r - r^2/2 + r^3 (%s)" % horner_text(len(g["poly"])),
        "// for r in [%s, %s], minimax for the relative error: %s with" % (
            mpmath.nstr(g["lowest"], 8), mpmath.nstr(g["highest"], 8), log2_text(g["poly_error"])),
        "// these doubles (%s before rounding them)." % log2_text(g["poly_level"]),
    ]
    lines += array("kLogPolynomial", g["poly"])
    lines += [
        "// For j = 0 .. N: i, the %d-bit number nearest 1/(1 + j/N), and" % LOG_INVERSE_BITS,
        "// -log(i) = hi + lo, hi a multiple of 2^-%d, lo the nearest double to the rest." % LN2_HI_GRID_BITS,
        "constexpr double kLogTable[%d][3] = {" % len(g["table"]),
    ]
    lines += ["    {%s, %s, %s}," % tuple(literal(v) for v in entry) for entry in g["table"]]
    lines += [
        "};",
        "",
        "}  // namespace portable_math",
        "}  // namespace mirrowen",
        "",
        "#endif",
        "",
    ]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="compare the header with what would be written; exit 1 if they differ")
    parser.add_argument("header", nargs="?", type=pathlib.Path, default=HEADER)
    args = parser.parse_args()
    if mpmath is None:
        if args.check:
            print("skipped: %s has no mpmath (Debian: python3-mpmath)" % sys.executable)
            return 0
        print("%s needs mpmath: run it with /usr/bin/python3 (package python3-mpmath)" % COMMAND,
              file=sys.stderr)
        return 1
    text = header_text()
    if not args.check:
        args.header.write_text(text)
        return 0
    committed = args.header.read_text() if args.header.exists() else ""
    if committed == text:
        print("%s matches the generator" % args.header)
        return 0
    sys.stdout.writelines(difflib.unified_diff(
        committed.splitlines(True), text.splitlines(True), str(args.header), "generated"))
    print("%s differs from what %s writes: rerun it" % (args.header, COMMAND))
    return 1


if __name__ == "__main__":
    sys.exit(main())
