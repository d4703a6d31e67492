#include <cstdio>

int Clamp(int v, int top);

int main() {
    const int kLow = 3;  // a named constant whose name may change freely
    if (Clamp(kLow, 5) != 3 || Clamp(5, 5) != 5 || Clamp(6, 5) != 5) {
        std::puts("Clamp is wrong");
        return 1;
    }
    return 0;
}
