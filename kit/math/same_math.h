// The transcendental functions the simulation, the drawing and the mixer
// use, the same to the last bit in every build: C libraries round sin, cos,
// atan2, hypot, pow and tanh differently in their last bit, and a replay
// made on one machine must play the same run on another (the browser's C
// library among them). Each result is worked out in double-double
// arithmetic from IEEE basic operations only and then rounded once, which
// gives the correctly rounded value for all but vanishingly rare inputs.
#pragma once

namespace same {

double Sin(double x);
double Cos(double x);
double Atan2(double y, double x);
double Hypot(double x, double y);
double Pow(double x, double y);
double Tanh(double x);
// The double result rounded to float once more.
float TanhF(float x);

}  // namespace same
