// A program that uses the installed floodlib: loads a terrain model,
// triangulates it and prints the number of elements.
#include <floodlib/floodlib.h>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: consumer DGM-Datei\n");
        return 1;
    }
    ErrorStream = stderr;
    try {
        TNodeList nodes;
        TElementList elements;
        LoadDgm(argv[1], &nodes, &elements, nullptr, 0);
        Triangulate(&nodes, &elements, nullptr, 0);
        std::printf("%zu Elemente\n", elements.size());
    } catch (const std::exception&) {
        return 2;
    }
    return 0;
}
