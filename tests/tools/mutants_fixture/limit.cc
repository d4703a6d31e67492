// A tiny project for the planted-fault runner's own check: one function
// with a bound, and its test.
int Clamp(int v, int top) { return v > top ? top : v; }
