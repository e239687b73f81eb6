// The startup floor for the benchmark: a trivial program, built like
// pobblewick, that writes the same first screen and exits. The screen is the
// one the tests expect (tests/dialogue/), made a constant at build time.

#include <iostream>

#include "first_screen_text.h"

int main()
{
    std::cout << expected::first_screen;
}
