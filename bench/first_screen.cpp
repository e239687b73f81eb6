// The startup floor for the benchmark: a trivial program, built like
// pobblewick, that writes the same first screen and exits.

#include <iostream>

int main()
{
    std::cout << "\nPobblewick v0.01 alpha\n\nRecognized commands:\n"
                 "\ncalc          calculate"
                 "\nroot          become root"
                 "\nhelp          list valid commands"
                 "\nexit          exit the program"
                 "\nquit          same as quit"
                 "\ntux"
                 "\n\nWhat is thy bidding, O Master?\n>";
}
