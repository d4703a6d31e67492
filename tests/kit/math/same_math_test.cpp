// Every build checks itself: each function against the correctly rounded
// value (worked out once at 200 bits), bit for bit, on the edges (signed
// zeros, subnormals, infinities, NaN, the far ends of each reduction) and
// on inputs from the ranges the game forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "kit/math/same_math.h"

namespace {

// Runs a table of inputs through the functions of same:: and compares each result with a stored
// one by its bits, so that a difference in the last place or in the sign of a zero fails. A row
// names its function by Fn; Call picks the function from that, and kNames gives its name for the
// failure message. Results that should be NaN are checked apart, since NaN has many bit patterns.
// TanhF has a small table of its own, with each input tried under both signs.
enum Fn { kSin, kCos, kAtan2, kHypot, kPow, kTanh };
// Indexed by Fn, so the order must be that of the enum: kPow is 4 and finds "pow". A function
// added there needs its name here and its case in Call.
const char* const kNames[] = {"sin", "cos", "atan2", "hypot", "pow", "tanh"};

constexpr double kInf = std::numeric_limits<double>::infinity();
// Stands both for an input and, as a wanted result, for any NaN at all.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One call and its result. Functions of one argument have 0x0p+0 in y, which Call does not pass
// on.
struct Case {
    Fn fn;
    // In the order the function takes them, so for atan2 x holds the ordinate: the row with 1 and
    // 0 wants pi/2, 0x1.921fb54442d18p+0.
    double x, y;  // y only for the functions of two arguments
    // The double nearest to the true result for exactly the x and y stored, not for the round
    // number they may stand near. The sine of 0x1.921fb54442d18p+1, the double closest to pi, is
    // therefore not 0 but 0x1.1a62633145c07p-53, about 1.22e-16, which is how far that double
    // falls short of pi.
    double want;
};

// Hexadecimal floats spell out the bits, with no decimal conversion in between: 0x1.8p+1 is 1.5 *
// 2 = 3, and 0x0.0000000000001p-1022 is the smallest subnormal, 2^-1074. The order of the rows
// does not matter, as each carries its function. The wanted value of a new row has to be worked
// out at higher precision; taken from the function's own output it would only check the function
// against itself.
const Case kCases[] = {
    {kSin, 0x0p+0, 0x0p+0, 0x0p+0},
    {kSin, -0x0p+0, 0x0p+0, -0x0p+0},
    {kSin, 0x0.0000000000001p-1022, 0x0p+0, 0x0.0000000000001p-1022},
    {kSin, -0x1p-27, 0x0p+0, -0x1p-27},
    {kSin, 0x1.0000000000001p-26, 0x0p+0, 0x1.0000000000001p-26},
    {kSin, 0x1p+0, 0x0p+0, 0x1.aed548f090ceep-1},
    {kSin, 0x1.921fb54442d18p+0, 0x0p+0, 0x1p+0},
    {kSin, 0x1.921fb54442d18p+1, 0x0p+0, 0x1.1a62633145c07p-53},
    {kSin, -0x1.921fb54442d18p+1, 0x0p+0, -0x1.1a62633145c07p-53},
    {kSin, 0x1.921fb54442d18p+2, 0x0p+0, -0x1.1a62633145c07p-52},
    {kSin, 0x1.63p+8, 0x0p+0, -0x1.f9bd0307d1de3p-16},
    {kSin, 0x1.6p+4, 0x0p+0, -0x1.220a29f6eb9f4p-7},
    {kSin, 0x1.86ap+16, 0x0p+0, 0x1.24daa9c527e96p-5},
    {kSin, 0x1.fffffffffffffp+51, 0x0p+0, 0x1.fffccfceaf107p-1},
    {kSin, kInf, 0x0p+0, kNaN},
    {kSin, -kInf, 0x0p+0, kNaN},
    {kSin, kNaN, 0x0p+0, kNaN},
    {kSin, 0x1.f258becf55574p+8, 0x0p+0, 0x1.d6bc87a1c8775p-1},
    {kSin, -0x1.7a271046f761p+5, 0x0p+0, 0x1.284b364047328p-3},
    {kSin, -0x1.44bce49e452e2p+9, 0x0p+0, -0x1.7b2f012bb2049p-1},
    {kSin, -0x1.01b2acb3ba258p+6, 0x0p+0, -0x1.ffe0bfa2bb0cep-1},
    {kSin, 0x1.04633ca67b2ep+9, 0x0p+0, -0x1.5517396f5ad6cp-1},
    {kSin, 0x1.dfe8a87cbf9e8p+7, 0x0p+0, 0x1.dbf69815d3455p-1},
    {kSin, 0x1.a865e8f85ec3p+7, 0x0p+0, -0x1.fae14a416491dp-1},
    {kSin, -0x1.851242ef05e38p+7, 0x0p+0, 0x1.ecef5904d98c5p-3},
    {kSin, 0x1.798515c8835fp+8, 0x0p+0, 0x1.02474f36cf7cbp-1},
    {kSin, -0x1.2c53c4c2f77c4p+9, 0x0p+0, 0x1.25693d83fe62fp-1},
    {kSin, 0x1.1df46a2529d39p-1, 0x0p+0, 0x1.0f5193eacdd2ap-1},
    {kSin, 0x1.acee9f37bebd5p-2, 0x0p+0, 0x1.a07f921061adp-2},
    {kSin, 0x1.54b0327646d51p+2, 0x0p+0, -0x1.a367e59158747p-1},
    {kSin, 0x1.becde5da115a9p-1, 0x0p+0, 0x1.8836fa2cf5039p-1},
    {kCos, 0x0p+0, 0x0p+0, 0x1p+0},
    {kCos, -0x0p+0, 0x0p+0, 0x1p+0},
    {kCos, 0x0.0000000000001p-1022, 0x0p+0, 0x1p+0},
    {kCos, -0x1p-27, 0x0p+0, 0x1p+0},
    {kCos, 0x1.0000000000001p-26, 0x0p+0, 0x1.fffffffffffffp-1},
    {kCos, 0x1p+0, 0x0p+0, 0x1.14a280fb5068cp-1},
    {kCos, 0x1.921fb54442d18p+0, 0x0p+0, 0x1.1a62633145c07p-54},
    {kCos, 0x1.921fb54442d18p+1, 0x0p+0, -0x1p+0},
    {kCos, -0x1.921fb54442d18p+1, 0x0p+0, -0x1p+0},
    {kCos, 0x1.921fb54442d18p+2, 0x0p+0, 0x1p+0},
    {kCos, 0x1.63p+8, 0x0p+0, -0x1.fffffffc18e4cp-1},
    {kCos, 0x1.6p+4, 0x0p+0, -0x1.fffadd8d4acdap-1},
    {kCos, 0x1.86ap+16, 0x0p+0, -0x1.ffac3841b3da7p-1},
    {kCos, 0x1.fffffffffffffp+51, 0x0p+0, -0x1.c91a4321f73c8p-8},
    {kCos, kInf, 0x0p+0, kNaN},
    {kCos, -kInf, 0x0p+0, kNaN},
    {kCos, kNaN, 0x0p+0, kNaN},
    {kCos, 0x1.f258becf55574p+8, 0x0p+0, -0x1.92bf1f283a8fdp-2},
    {kCos, -0x1.7a271046f761p+5, 0x0p+0, -0x1.fa9d06f23f82cp-1},
    {kCos, -0x1.44bce49e452e2p+9, 0x0p+0, -0x1.580a56e0d9f8fp-1},
    {kCos, -0x1.01b2acb3ba258p+6, 0x0p+0, -0x1.65c1f85ff82edp-6},
    {kCos, 0x1.04633ca67b2ep+9, 0x0p+0, 0x1.7dd6d12ce17adp-1},
    {kCos, 0x1.dfe8a87cbf9e8p+7, 0x0p+0, 0x1.79600179aba1p-2},
    {kCos, 0x1.a865e8f85ec3p+7, 0x0p+0, 0x1.20e7a43acfdc7p-3},
    {kCos, -0x1.851242ef05e38p+7, 0x0p+0, 0x1.f0f2b8c5f0b6dp-1},
    {kCos, 0x1.798515c8835fp+8, 0x0p+0, 0x1.ba14e750f3076p-1},
    {kCos, -0x1.2c53c4c2f77c4p+9, 0x0p+0, -0x1.a3967aa514e72p-1},
    {kCos, 0x1.1df46a2529d39p-1, 0x0p+0, 0x1.b2335c2cda945p-1},
    {kCos, 0x1.acee9f37bebd5p-2, 0x0p+0, 0x1.d3bc3aeff7f95p-1},
    {kCos, 0x1.54b0327646d51p+2, 0x0p+0, 0x1.25abcf87c4978p-1},
    {kCos, 0x1.becde5da115a9p-1, 0x0p+0, 0x1.491b7523c161dp-1},
    {kAtan2, 0x0p+0, 0x0p+0, 0x0p+0},
    {kAtan2, -0x0p+0, 0x0p+0, -0x0p+0},
    {kAtan2, 0x0p+0, -0x0p+0, 0x1.921fb54442d18p+1},
    {kAtan2, -0x0p+0, -0x0p+0, -0x1.921fb54442d18p+1},
    {kAtan2, 0x1p+0, 0x0p+0, 0x1.921fb54442d18p+0},
    {kAtan2, -0x1p+0, -0x0p+0, -0x1.921fb54442d18p+0},
    {kAtan2, kInf, kInf, 0x1.921fb54442d18p-1},
    {kAtan2, kInf, -kInf, 0x1.2d97c7f3321d2p+1},
    {kAtan2, -kInf, kInf, -0x1.921fb54442d18p-1},
    {kAtan2, -kInf, -kInf, -0x1.2d97c7f3321d2p+1},
    {kAtan2, 0x1p+0, kInf, 0x0p+0},
    {kAtan2, 0x1p+0, -kInf, 0x1.921fb54442d18p+1},
    {kAtan2, -0x1p+0, -kInf, -0x1.921fb54442d18p+1},
    {kAtan2, kInf, 0x1p+0, 0x1.921fb54442d18p+0},
    {kAtan2, 0x1.56e1fc2f8f359p-997, 0x1.7e43c8800759cp+996, 0x0p+0},
    {kAtan2, 0x1.7e43c8800759cp+996, 0x1.56e1fc2f8f359p-997, 0x1.921fb54442d18p+0},
    {kAtan2, -0x1.7e43c8800759cp+996, -0x1.56e1fc2f8f359p-997, -0x1.921fb54442d18p+0},
    {kAtan2, 0x1p+0, 0x1p+0, 0x1.921fb54442d18p-1},
    {kAtan2, -0x1p+0, -0x1p+0, -0x1.2d97c7f3321d2p+1},
    {kAtan2, 0x0.0000000000001p-1022, 0x0.0000000000002p-1022, 0x1.dac670561bb4fp-2},
    {kAtan2, kNaN, 0x1p+0, kNaN},
    {kAtan2, 0x1p+0, kNaN, kNaN},
    {kAtan2, -0x1.963f38337609fp+8, 0x1.09709a3944e5cp+9, -0x1.4e6d8ae791a07p-1},
    {kAtan2, -0x1.46cee41a03d5cp+8, -0x1.a245462a9c858p+8, -0x1.3d3a34ac24df2p+1},
    {kAtan2, 0x1.3261e019f4eacp+7, -0x1.e0cab24bad3bcp+8, 0x1.6aa4517f31434p+1},
    {kAtan2, -0x1.1de38e6904c7fp+8, 0x1.68f811ac80824p+8, -0x1.56f6168cc685ep-1},
    {kAtan2, 0x1.c97852428026p+4, -0x1.56f979e6eeaap+5, 0x1.46d6654d41f47p+1},
    {kAtan2, 0x1.04b48b0c681e8p+9, -0x1.262fe67145644p+9, 0x1.354e9672170c4p+1},
    {kAtan2, -0x1.74eb76a8b60cp+4, 0x1.129c7366b2c6p+4, -0x1.df44597423f75p-1},
    {kAtan2, -0x1.5f34f816e1d58p+7, -0x1.d4ca689980c52p+8, -0x1.643f579a696b7p+1},
    {kAtan2, -0x1.eb4ac9f3999cap+8, -0x1.268a7eb84b3dap+9, -0x1.3925b5a46b1c6p+1},
    {kAtan2, 0x1.a8ba8b765340cp+8, 0x1.0b940f56c956p+4, 0x1.880c913b56e13p+0},
    {kAtan2, 0x1.77f254ac0a5f8p+8, 0x1.088bfc07763ccp+9, 0x1.3c4c65c550c9p-1},
    {kAtan2, -0x1.9aee5f897f8eap+8, 0x1.855145eae66fp+7, -0x1.20df573e3abe4p+0},
    {kAtan2, 0x1.db421640ce6p+0, 0x1.73af97822f128p-11, 0x1.9206ae894f9b5p+0},
    {kAtan2, 0x1.b93548eddb8bp-1, 0x1.75310075eceep-14, 0x1.9218f0fc99823p+0},
    {kAtan2, 0x1.59815e4913b6cp+0, -0x1.382095b07d8d6p-11, 0x1.923c9ddda18c2p+0},
    {kAtan2, 0x1.2472215ad2974p+0, -0x1.50859b57d8c01p-11, 0x1.924487ed0be07p+0},
    {kHypot, kInf, kNaN, kInf},
    {kHypot, kNaN, -kInf, kInf},
    {kHypot, kNaN, 0x1p+0, kNaN},
    {kHypot, 0x0p+0, -0x0p+0, 0x0p+0},
    {kHypot, -0x1.8p+1, 0x1p+2, 0x1.4p+2},
    {kHypot, 0x1.1ccf385ebc8ap+1023, 0x1.1ccf385ebc8ap+1023, 0x1.92c80954c51f5p+1023},
    {kHypot, 0x1.fffffffffffffp+1023, 0x1.fffffffffffffp+1023, kInf},
    {kHypot, 0x0.0000000000001p-1022, 0x0.0000000000001p-1022, 0x0.0000000000001p-1022},
    {kHypot, 0x1p+0, 0x1p-60, 0x1p+0},
    {kHypot, 0x1p+0, 0x1p-26, 0x1p+0},
    {kHypot, 0x1p-1022, 0x0.cp-1022, 0x1.4p-1022},
    {kHypot, 0x1.87e92154ef7acp-665, 0x1.d64af4cc52935p-667, 0x1.992aafe65610cp-665},
    {kHypot, -0x1.3b6e8ec7e534cp+10, 0x1.ac7833840abdp+6, 0x1.3c910af8caf2ap+10},
    {kHypot, -0x1.44e76bedb93fap+10, -0x1.157c2bfb4ca6p+3, 0x1.44e945e59adfcp+10},
    {kHypot, -0x1.486a7609c5144p+10, -0x1.0a114023f5cbep+6, 0x1.48d62b7b99aeep+10},
    {kHypot, 0x1.91903f4335c9p+10, -0x1.0f192b1a8d798p+7, 0x1.92fda3749c82fp+10},
    {kHypot, -0x1.a95adcfcd6b84p+8, -0x1.67514f4b713dp+4, 0x1.a9f2862421a7bp+8},
    {kHypot, -0x1.8763699eabdc5p+10, 0x1.02d3bf77e24b8p+5, 0x1.8778ce46507c4p+10},
    {kHypot, 0x1.05512523c5afp+9, 0x1.35cd2232c3e3ap+7, 0x1.108d8e76a4f87p+9},
    {kHypot, 0x1.8be5e4e2e0304p+10, -0x1.03cd43ae0fc4p+6, 0x1.8c3b1a8ae49c5p+10},
    {kHypot, -0x1.c849e8449bd6p+9, 0x1.22c61605c4e82p+7, 0x1.ce0b00b284fc5p+9},
    {kHypot, -0x1.2b340eed15bdcp+8, -0x1.be22a6c29e434p+5, 0x1.305b2510a0e85p+8},
    {kHypot, -0x1.534f9a764eba8p+7, 0x1.ba686fc7952c8p+6, 0x1.950c0c2453344p+7},
    {kHypot, 0x1.5a0fbc07f65d4p+9, 0x1.8a830e3bbd7e6p+7, 0x1.67d7769407665p+9},
    {kPow, 0x1p+1, 0x1.4p+3, 0x1p+10},
    {kPow, 0x1p+1, 0x1p-1, 0x1.6a09e667f3bcdp+0},
    {kPow, -0x1p+1, 0x1.8p+1, -0x1p+3},
    {kPow, -0x1p+1, 0x1p-1, kNaN},
    {kPow, 0x0p+0, -0x1p+0, kInf},
    {kPow, -0x0p+0, -0x1p+0, -kInf},
    {kPow, -0x0p+0, 0x1.8p+1, -0x0p+0},
    {kPow, -0x0p+0, 0x1p+1, 0x0p+0},
    {kPow, 0x1p+0, kNaN, 0x1p+0},
    {kPow, kNaN, 0x0p+0, 0x1p+0},
    {kPow, 0x1p-1, kInf, 0x0p+0},
    {kPow, 0x1p-1, -kInf, kInf},
    {kPow, 0x1p+1, -kInf, 0x0p+0},
    {kPow, -0x1p+0, kInf, 0x1p+0},
    {kPow, -0x1p+0, -0x1p+70, 0x1p+0},
    {kPow, 0x1p+1, 0x1p+10, kInf},
    {kPow, 0x1p+1, -0x1.0ccp+10, 0x0p+0},
    {kPow, 0x1p+1, -0x1.0c8p+10, 0x0.0000000000001p-1022},
    {kPow, -kInf, 0x1.8p+1, -kInf},
    {kPow, -kInf, -0x1.8p+1, -0x0p+0},
    {kPow, kInf, -0x1p-1, 0x0p+0},
    {kPow, 0x1.ff7ced916872bp-1, 0x1p+70, 0x0p+0},
    {kPow, 0x1.8p+0, -0x1p+70, 0x0p+0},
    {kPow, 0x1.4p+3, -0x1.4p+2, 0x1.4f8b588e368f1p-17},
    {kPow, 0x1.cp+2, 0x1p-2, 0x1.a0675250ee9f2p+0},
    {kPow, 0x1.010101010101p-8, 0x1.4p+1, 0x1.0284669911c9cp-20},
    {kPow, 0x1.1111111111111p-4, 0x1.4p+1, 0x1.2cd2d18d6ffd5p-10},
    {kPow, 0x1.010101010101p-2, 0x1.4p+1, 0x1.0284669911c9cp-5},
    {kPow, 0x1.010101010101p-1, 0x1.4p+1, 0x1.6d993867fc1ep-3},
    {kPow, 0x1.9191919191919p-1, 0x1.4p+1, 0x1.16edf5d8d589ap-1},
    {kPow, 0x1.fdfdfdfdfdfep-1, 0x1.4p+1, 0x1.fafec1e451f0ap-1},
    {kPow, 0x1p+0, 0x1.4p+1, 0x1p+0},
    {kPow, 0x1.48c7ddda97892p+1, 0x1.a41875b8be0cp+1, 0x1.61c98328979eep+4},
    {kPow, 0x1.f3699fb431359p-3, 0x1.dd7b98843d55p+4, 0x1.2ef41112c4f0fp-61},
    {kPow, 0x1.e33cbf43122c9p-3, -0x1.bc9e04fd6f0d3p+4, 0x1.dc14661c3257dp+57},
    {kPow, 0x1.c36cc40f40242p+0, -0x1.2b0e9a137ea94p+2, 0x1.213b27d70c2f6p-4},
    {kPow, 0x1.d6e57f318919fp+1, 0x1.2365c8e50214ap+4, 0x1.2b623703e7783p+34},
    {kPow, 0x1.57538d2beb87p+1, -0x1.395bdb5329564p+4, 0x1.169bb7140fdd7p-28},
    {kPow, 0x1.3fc6267eceb44p-2, 0x1.42e1b125466b6p+4, 0x1.1563eba5c61a2p-34},
    {kPow, 0x1.a44ddc2325ff6p-2, 0x1.897956b78c6ap+3, 0x1.26b45151e76cdp-16},
    {kPow, 0x1.336551f0e9022p+0, 0x1.bdf99a0686dfep+4, 0x1.47f0ee4ee0217p+7},
    {kPow, 0x1.a40a7f4ad6b89p+0, 0x1.2376c3ccac8ep-1, 0x1.535c53cb6da96p+0},
    {kTanh, 0x0p+0, 0x0p+0, 0x0p+0},
    {kTanh, -0x0p+0, 0x0p+0, -0x0p+0},
    {kTanh, 0x0.0000000000001p-1022, 0x0p+0, 0x0.0000000000001p-1022},
    {kTanh, 0x1p-28, 0x0p+0, 0x1p-28},
    {kTanh, -0x1.0000000000001p-27, 0x0p+0, -0x1.0000000000001p-27},
    {kTanh, 0x1p-2, 0x0p+0, 0x1.f597ea69a1c86p-3},
    {kTanh, 0x1.62e42fefa39efp-2, 0x0p+0, 0x1.5555555555555p-2},
    {kTanh, 0x1.62eb1c432ca58p-2, 0x0p+0, 0x1.555b7cb87b1cap-2},
    {kTanh, -0x1p+0, 0x0p+0, -0x1.85efab514f394p-1},
    {kTanh, 0x1.4p+2, 0x0p+0, 0x1.fff419668df11p-1},
    {kTanh, 0x1.3p+4, 0x0p+0, 0x1.fffffffffffffp-1},
    {kTanh, 0x1.6p+4, 0x0p+0, 0x1p+0},
    {kTanh, 0x1.68p+4, 0x0p+0, 0x1p+0},
    {kTanh, kInf, 0x0p+0, 0x1p+0},
    {kTanh, -kInf, 0x0p+0, -0x1p+0},
    {kTanh, kNaN, 0x0p+0, kNaN},
    {kTanh, 0x1.ef5bb9326a328p+1, 0x0p+0, 0x1.ff8dfec2c611bp-1},
    {kTanh, -0x1.6d404fc016401p+3, 0x0p+0, -0x1.fffffffde8151p-1},
    {kTanh, 0x1.6a98d8dfad65p+1, 0x0p+0, 0x1.fc774a910687ep-1},
    {kTanh, 0x1.127f9c121e56ap+3, 0x0p+0, 0x1.fffffd9f96fap-1},
    {kTanh, 0x1.87b3ba35738p-3, 0x0p+0, 0x1.82fea3a92ad5p-3},
    {kTanh, -0x1.13ee95acbe85dp+3, 0x0p+0, -0x1.fffffdd3ba946p-1},
    {kTanh, -0x1.fd73b27fbd1e8p+1, 0x0p+0, -0x1.ffa485472ac96p-1},
    {kTanh, 0x1.39d652cd43298p+1, 0x0p+0, 0x1.f8757796a9205p-1},
    {kTanh, -0x1.563be7cb0bdcbp+2, 0x0p+0, -0x1.fffa0f335e834p-1},
    {kTanh, -0x1.38cf41c0761c8p+1, 0x0p+0, -0x1.f856741acb752p-1},
};

double Call(const Case& c) {
    switch (c.fn) {
        // The hard rows lie close to multiples of pi, where the reduction cancels nearly all
        // leading digits. 355 (0x1.63p+8) is almost 113 * pi, and its sine is only about -3.0e-5,
        // so too few bits of pi in the reduction show up at once. At the small end the result is
        // the input: for 2^-27 the next term, x^3/6, is too small to reach the last bit.
        case kSin: return same::Sin(c.x);
        // Two rows sit on either side of where the result leaves 1. At 2^-27 the drop x^2/2 is
        // 2^-55, less than half the gap of 2^-53 below 1, and the result stays 1. Just above 2^-26
        // the drop is about 2^-53, one whole gap, and gives 0x1.fffffffffffffp-1.
        case kCos: return same::Cos(c.x);
        // The signs of zeros choose the side: 0 over +0 gives 0, but 0 over -0 gives pi. The rows
        // pairing exponents -997 and +996 have a quotient too small or too large for a double, and
        // must still give 0 or a quarter turn. Two subnormals, 2^-1074 over 2^-1073, must give the
        // arctangent of 1/2, about 0.4636.
        case kAtan2: return same::Atan2(c.x, c.y);
        // An infinity wins even over NaN. The pair near 1.1 * 2^1023 has a result that fits
        // although its squares overflow, while two of the largest doubles give infinity. For 1 and
        // 2^-26 the true value lies a hair under halfway between 1 and the next double, so it
        // rounds down to 1.
        case kHypot: return same::Hypot(c.x, c.y);
        // A negative base needs a whole exponent: -2 to the 3 is -8, -2 to the 0.5 is NaN. An odd
        // exponent keeps the sign of -0 and of minus infinity; -2^70 counts as even, so -1 gives
        // 1. At the bottom, 2^-1074 is the smallest subnormal, and 2^-1075, exactly half of it, is
        // a tie that goes to even, which is 0. The base 1, or the exponent 0, gives 1 even beside
        // a NaN.
        case kPow: return same::Pow(c.x, c.y);
        // The result falls short of 1 by about 2 * e^(-2x). At 19 that is 6.3e-17, just over half
        // the gap below 1 (5.6e-17), so the last double before 1 is wanted; at 22 it is far less
        // and the result is 1. Half of ln 2 gives 1/3, 0x1.5555555555555p-2.
        case kTanh: return same::Tanh(c.x);
    }
    // Each enumerator has returned by now. Without this, any other value would run off the end of
    // a function that must return a double, which is undefined behaviour.
    return 0;
}

// Comparing doubles with == would let 0.0 pass for -0.0; as bits they are 0 and
// 0x8000000000000000.
uint64_t Bits(double d) {
    uint64_t b;
    // Copied, because reading a double through a pointer to uint64_t breaks the aliasing rules.
    std::memcpy(&b, &d, sizeof b);
    return b;
}

TEST(SameMath, EveryCaseGivesTheCorrectlyRoundedBits) {
    // EXPECT rather than ASSERT in the loop, so that one run reports every row that is off.
    for (const Case& c : kCases) {
        const double got = Call(c);
        // The sign and payload of a NaN are left open. The row ends here, or the comparison of
        // bits below would demand the very pattern of kNaN.
        if (std::isnan(c.want)) {
            EXPECT_TRUE(std::isnan(got)) << kNames[c.fn] << "(" << std::hexfloat << c.x << ", " << c.y << ")";
            continue;
        }
        // The message prints the arguments and both results as hexadecimal floats, the form of the
        // table, so a failing row can be found there and the differing digits seen.
        EXPECT_EQ(Bits(got), Bits(c.want)) << kNames[c.fn] << "(" << std::hexfloat << c.x << ", " << c.y
                                           << ") = " << got << ", want " << c.want;
    }
}

// The mixer's limiter bends float samples: correctly rounded to float too,
// and odd.
TEST(SameMath, FloatTanhGivesTheCorrectlyRoundedFloat) {
    // Only inputs from zero up, since the loop negates each one. The wanted values are rounded to
    // float: at 9.5 (0x1.3p+3) the result is about 1.1e-8 short of 1, under half a float's gap
    // there (3.0e-8), so exactly 1 is wanted, while 3 still gives 0x1.fd77d2p-1.
    const struct {
        float x, want;
    } cases[] = {{0x0p+0f, 0x0p+0f},          {0x1p-30f, 0x1p-30f},      {0x1.99999ap-4f, 0x1.983d78p-4f},
                 {0x1.8p-1f, 0x1.45323ep-1f}, {0x1.8p+1f, 0x1.fd77d2p-1f}, {0x1.3p+3f, 0x1p+0f},
                 {0x1.4p+5f, 0x1p+0f},        {0x1.2p-3f, 0x1.1e1ddp-3f}};
    for (const auto& c : cases) {
        EXPECT_EQ(same::TanhF(c.x), c.want) << std::hexfloat << c.x;
        // Oddness, to the last bit: a limiter that bent the two halves of a wave differently would
        // fail here.
        EXPECT_EQ(same::TanhF(-c.x), -c.want) << std::hexfloat << c.x;
    }
    // The loop compares by value, where -0 equals 0, so the sign of a zero needs this check of its
    // own.
    EXPECT_TRUE(std::signbit(same::TanhF(-0.0f)));
}

}  // namespace
