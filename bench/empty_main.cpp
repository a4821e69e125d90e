// The cheapest C++ program there is: the start-up and memory floor of any executable.
int main() {}
