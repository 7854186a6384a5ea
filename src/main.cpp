/*
 * Process entry: hands argc, argv and a null pointer to main_entry.
 */
#include "startup/run.h"

int main(int argc, char** argv) { return morvane::startup::main_entry(argc, argv, nullptr); }
