/*
 * Passes the command line to RunExtent, whose result becomes the exit code.
 */
#include "extent/run.h"

int main(int argc, char** argv) {
    return floodlib::RunExtent(argc, argv);
}
