// Written here rather than taken from a library: the C libraries Debian
// ships (glibc, and the one the browser build links) differ in the last bit,
// and the one packaged library with deterministic functions cannot be built
// for the browser. Everything below is IEEE addition, multiplication,
// division and square root, which every platform rounds alike, plus exact
// operations (fabs, rint, frexp, ldexp); the build turns floating-point
// contraction off so no compiler fuses them differently.
//
// Each function reduces its argument, sums a series in double-double
// (about 104 bits) and rounds once at the end. The series are summed to
// 2^-110; the worst errors of the steps add up to about 2^-100 relative, far
// below the 2^-54 that decides rounding, so a result is wrong only when the
// true value lies within 2^-100 of a midpoint between two doubles.
// Subnormal results are rounded twice (ldexp after rounding), and sin and
// cos past 2^52 radians are cut by 2 pi as a double first: both far outside
// what the game forms, and still the same everywhere.
#include "kit/math/same_math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace same {
namespace {

struct DD {
    double hi, lo;
};

DD TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

DD FastTwoSum(double a, double b) {  // |a| >= |b|
    const double s = a + b;
    return {s, b - (s - a)};
}

void Split(double a, double& hi, double& lo) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    hi = c - (c - a);
    lo = a - hi;
}

DD TwoProd(double a, double b) {
    const double p = a * b;
    double ah, al, bh, bl;
    Split(a, ah, al);
    Split(b, bh, bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

DD Neg(DD a) { return {-a.hi, -a.lo}; }

DD Add(DD a, DD b) {
    DD s = TwoSum(a.hi, b.hi);
    const DD t = TwoSum(a.lo, b.lo);
    s = FastTwoSum(s.hi, s.lo + t.hi);
    return FastTwoSum(s.hi, s.lo + t.lo);
}

DD Add(DD a, double b) {
    const DD s = TwoSum(a.hi, b);
    return FastTwoSum(s.hi, s.lo + a.lo);
}

DD Mul(DD a, DD b) {
    const DD p = TwoProd(a.hi, b.hi);
    return FastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

DD Mul(DD a, double b) {
    const DD p = TwoProd(a.hi, b);
    return FastTwoSum(p.hi, p.lo + a.lo * b);
}

DD Div(DD a, DD b) {
    const double q1 = a.hi / b.hi;
    DD r = Add(a, Neg(Mul(b, q1)));
    const double q2 = r.hi / b.hi;
    r = Add(r, Neg(Mul(b, q2)));
    const double q3 = r.hi / b.hi;
    return Add(FastTwoSum(q1, q2), q3);
}

DD Div(DD a, double b) { return Div(a, DD{b, 0}); }

DD Sqrt(DD a) {
    const double s = std::sqrt(a.hi);
    const DD r = Add(a, Neg(TwoProd(s, s)));
    return FastTwoSum(s, r.hi / (2 * s));
}

constexpr DD kPiOver2 = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr double kPiOver2Parts[4] = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54, -0x1.f1976b7ed8fbcp-110,
                                     0x1.4cf98e804177dp-164};
constexpr DD kPi = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr DD kPiOver4 = {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55};
constexpr DD kThreePiOver4 = {0x1.2d97c7f3321d2p+1, 0x1.a79394c9e8a0ap-54};
constexpr double kLn2Parts[3] = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56, 0x1.7b57a079a1934p-111};
constexpr DD kLn2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kOneOverLn2 = 0x1.71547652b82fep+0;
constexpr double kExactReduction = 0x1p52;
constexpr double kInf = std::numeric_limits<double>::infinity();

// Series lengths: the first left-out term is under 2^-110 of the sum.
constexpr int kSinCosTerms = 15;  // |r| <= pi/4
constexpr int kAtanTerms = 17;    // |u| <= tan(pi/32)
constexpr int kLogTerms = 12;     // |s| <= (sqrt2 - 1) / (sqrt2 + 1)
constexpr int kExpTerms = 10;     // |r| <= ln2/2 / 2^8
constexpr int kExpSquarings = 8;

// x = k pi/2 + r, |r| about pi/4 at most, with pi/2 to 217 bits.
DD ReducePiOver2(double x, int& quadrant) {
    const double k = std::rint(x * kTwoOverPi);
    DD r = Add(DD{x, 0}, Neg(TwoProd(k, kPiOver2Parts[0])));
    r = Add(r, Neg(TwoProd(k, kPiOver2Parts[1])));
    r = Add(r, Neg(TwoProd(k, kPiOver2Parts[2])));
    r = Add(r, -k * kPiOver2Parts[3]);
    quadrant = int(int64_t(std::fmod(k, 4.0)) & 3);
    return r;
}

// sin r = r (1 - r^2/(2*3) (1 - r^2/(4*5) (1 - ...)))
DD SinSeries(DD r) {
    const DD r2 = Mul(r, r);
    DD s = {1, 0};
    for (int n = kSinCosTerms; n >= 1; --n) s = Add(Neg(Div(Mul(r2, s), double(2 * n) * double(2 * n + 1))), 1.0);
    return Mul(r, s);
}

// cos r = 1 - r^2/(1*2) (1 - r^2/(3*4) (1 - ...))
DD CosSeries(DD r) {
    const DD r2 = Mul(r, r);
    DD s = {1, 0};
    for (int n = kSinCosTerms; n >= 1; --n) s = Add(Neg(Div(Mul(r2, s), double(2 * n - 1) * double(2 * n))), 1.0);
    return s;
}

double SinOrCos(double x, int shift) {
    if (!std::isfinite(x)) return x - x;
    // Far out, first a cut by 2 pi as a double: exact (fmod is), though not
    // the true remainder, so it stays the same everywhere.
    if (std::fabs(x) >= kExactReduction) x = std::fmod(x, 2 * kPi.hi);
    int quadrant = 0;
    const DD r = ReducePiOver2(x, quadrant);
    quadrant = (quadrant + shift) & 3;
    const DD v = (quadrant & 1) ? CosSeries(r) : SinSeries(r);
    return (quadrant & 2) ? -v.hi : v.hi;
}

// atan t for 0 <= t <= 1: three halvings, atan t = 2 atan(t / (1 + sqrt(1 + t^2))),
// bring t under tan(pi/32), then the odd series.
DD AtanUpToOne(DD t) {
    for (int i = 0; i < 3; ++i) t = Div(t, Add(Sqrt(Add(Mul(t, t), 1.0)), 1.0));
    const DD u2 = Mul(t, t);
    DD s = Div(DD{1, 0}, double(2 * kAtanTerms + 1));
    for (int n = kAtanTerms - 1; n >= 0; --n) s = Add(Neg(Mul(u2, s)), Div(DD{1, 0}, double(2 * n + 1)));
    return Mul(Mul(t, s), 8.0);
}

// e^r - 1 for |r| <= ln2/2 or so, accurate relative to the result: the
// series at r/2^8, then (1+p)^2 - 1 = p (2 + p) eight times.
DD ExpM1Small(DD r) {
    const double scale = std::ldexp(1.0, -kExpSquarings);
    r = {r.hi * scale, r.lo * scale};
    // p = r (1 + r/2 (1 + r/3 (1 + ...)))
    DD p = {1, 0};
    for (int n = kExpTerms; n >= 2; --n) p = Add(Div(Mul(r, p), double(n)), 1.0);
    p = Mul(r, p);
    for (int i = 0; i < kExpSquarings; ++i) p = Mul(p, Add(p, 2.0));
    return p;
}

// e^z = 2^k (1 + m).
DD ExpSplit(DD z, int& k) {
    const double kd = std::rint(z.hi * kOneOverLn2);
    k = int(kd);
    DD r = Add(z, Neg(TwoProd(kd, kLn2Parts[0])));
    r = Add(r, Neg(TwoProd(kd, kLn2Parts[1])));
    r = Add(r, -kd * kLn2Parts[2]);
    return ExpM1Small(r);
}

// log x for finite x > 0: x = 2^e m with m near 1, log m = 2 atanh s,
// s = (m - 1)/(m + 1), atanh s = s (1 + s^2/3 + s^4/5 + ...).
DD Log(double x) {
    int e = 0;
    double m = std::frexp(x, &e);  // [0.5, 1)
    if (m < 0x1.6a09e667f3bcdp-1) {  // sqrt(1/2)
        m *= 2;
        --e;
    }
    const DD s = Div(DD{m - 1, 0}, TwoSum(m, 1.0));
    const DD s2 = Mul(s, s);
    DD sum = Div(DD{1, 0}, double(2 * kLogTerms + 1));
    for (int n = kLogTerms - 1; n >= 0; --n) sum = Add(Mul(s2, sum), Div(DD{1, 0}, double(2 * n + 1)));
    return Add(Mul(kLn2, double(e)), Mul(Mul(s, sum), 2.0));
}

bool IsInteger(double y) { return std::rint(y) == y; }
bool IsOdd(double y) { return IsInteger(y) && std::fabs(y) < 0x1p53 && (int64_t(y) & 1) != 0; }

}  // namespace

double Sin(double x) {
    // sin x = x - x^3/6: below 2^-26 the cube is under half an ulp of x.
    if (std::fabs(x) < 0x1p-26) return x;
    return SinOrCos(x, 0);
}

double Cos(double x) { return SinOrCos(x, 1); }

double Atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const bool negY = std::signbit(y);
    const bool negX = std::signbit(x);
    const double ax = std::fabs(x), ay = std::fabs(y);
    DD a;
    if (ay == 0) {
        a = negX ? kPi : DD{0, 0};
    } else if (ax == 0) {
        a = kPiOver2;
    } else if (std::isinf(ax) || std::isinf(ay)) {
        if (std::isinf(ax) && std::isinf(ay)) a = negX ? kThreePiOver4 : kPiOver4;
        else if (std::isinf(ay)) a = kPiOver2;
        else a = negX ? kPi : DD{0, 0};
    } else {
        int ex = 0, ey = 0;
        std::frexp(ax, &ex);
        std::frexp(ay, &ey);
        if (ey - ex > 60) {
            a = Add(kPiOver2, -ax / ay);  // pi/2 - t + ..., t under 2^-59
        } else if (ex - ey > 60) {
            a = {ay / ax, 0};  // t - t^3/3, the cube far below an ulp
        } else {
            // Both scaled near 1 by the same power of two (exact), so the
            // splitting products neither over- nor underflow.
            const int e = std::max(ex, ey);
            const double sx = std::ldexp(ax, -e), sy = std::ldexp(ay, -e);
            a = sy <= sx ? AtanUpToOne(Div(DD{sy, 0}, DD{sx, 0}))
                         : Add(kPiOver2, Neg(AtanUpToOne(Div(DD{sx, 0}, DD{sy, 0}))));
        }
        if (negX) a = Add(kPi, Neg(a));
    }
    return negY ? -a.hi : a.hi;
}

double Hypot(double x, double y) {
    if (std::isinf(x) || std::isinf(y)) return kInf;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    double big = std::fabs(x), small = std::fabs(y);
    if (small > big) std::swap(big, small);
    if (small == 0) return big;
    int eb = 0, es = 0;
    std::frexp(big, &eb);
    std::frexp(small, &es);
    // sqrt(1 + t^2) = 1 + t^2/2: under 2^-108 when t < 2^-54, never a rounding.
    if (eb - es > 55) return big;
    // Scaled by a power of two (exact) so neither square over- nor underflows.
    big = std::ldexp(big, -eb);
    small = std::ldexp(small, -eb);
    const DD sum = Add(TwoProd(big, big), TwoProd(small, small));
    return std::ldexp(Sqrt(sum).hi, eb);
}

double Pow(double x, double y) {
    if (y == 0 || x == 1) return 1;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double ax = std::fabs(x);
    if (std::isinf(y)) {
        if (ax == 1) return 1;
        return (ax < 1) == (y > 0) ? 0.0 : kInf;
    }
    // Past 2^64 every |x| other than 1 (whose log is at least 2^-53) over- or underflows.
    if (std::fabs(y) > 0x1p64 && ax != 0 && ax != 1 && !std::isinf(ax)) return (ax < 1) == (y > 0) ? 0.0 : kInf;
    const bool odd = IsOdd(y);
    const bool negResult = std::signbit(x) && odd;
    if (x < 0 && !IsInteger(y)) return std::numeric_limits<double>::quiet_NaN();
    if (ax == 0 || std::isinf(ax)) {
        const double r = (ax == 0) == (y < 0) ? kInf : 0.0;
        return negResult ? -r : r;
    }
    const DD z = Mul(Log(ax), y);
    double r;
    if (z.hi > 710) {
        r = kInf;
    } else if (z.hi < -746) {
        r = 0;
    } else {
        int k = 0;
        const DD m = ExpSplit(z, k);
        r = std::ldexp(Add(m, 1.0).hi, k);
    }
    return negResult ? -r : r;
}

double Tanh(double x) {
    if (std::isnan(x)) return x + x;
    const double ax = std::fabs(x);
    // tanh x = x - x^3/3: below 2^-27 the cube is under half an ulp.
    if (ax < 0x1p-27) return x;
    // 1 - tanh x is about 2 e^-2x, under 2^-55 from here on.
    if (ax > 22) return std::copysign(1.0, x);
    // tanh x = (e^2x - 1) / (e^2x - 1 + 2)
    int k = 0;
    DD m = ExpSplit(DD{2 * ax, 0}, k);
    if (k != 0) {
        const double scale = std::ldexp(1.0, k);
        const DD e = Add(m, 1.0);
        m = Add(DD{e.hi * scale, e.lo * scale}, -1.0);
    }
    const double t = Div(m, Add(m, 2.0)).hi;
    return std::copysign(t, x);
}

float TanhF(float x) { return float(Tanh(double(x))); }

}  // namespace same
