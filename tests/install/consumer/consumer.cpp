// A program that uses the installed floodlib, as the README shows it: loads
// the terrain model named on the command line, triangulates it and prints
// the number of elements.
#include <floodlib/floodlib.h>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2)
        return 1;
    floodlib::ErrorStream = stderr; // warnings and errors; ProgressStream takes the progress log
    try {
        floodlib::TNodeList nodes;
        floodlib::TElementList elements;
        floodlib::LoadDgm(argv[1], &nodes, &elements, nullptr, 0);
        floodlib::Triangulate(&nodes, &elements, nullptr, 0);
        std::printf("%zu Elemente\n", elements.size());
    } catch (const std::exception&) {
        return 2; // the error block has been written
    }
    return 0;
}
