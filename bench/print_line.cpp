// The floor on a terminal: a plain C++ program that prints one line.
#include <iostream>

int main()
{
    std::cout << "Quote of the Day!\n";
}
