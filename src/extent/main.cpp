/*
 * Runs the flood-extent computation with the command line's arguments and answers its result as
 * exit code.
 */
#include "extent/run.h"

int main(int argc, char** argv) {
    return RunExtent(argc, argv);
}
