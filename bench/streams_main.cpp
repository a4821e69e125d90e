// The floor of a program that may have to capture what is written to std::cout: the standard
// streams are constructed (with the locale they need) before main, and nothing else happens.
#include <iostream>

int main() {}
