#include "lib/run.h"

int main(int argc, char** argv) { return morvane::lib::main_entry(argc, argv, nullptr); }
