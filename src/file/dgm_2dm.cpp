/*
 * Reads a mesh in two passes over the same open file: the first stores the nodes and counts the
 * element lines, the second builds the elements from the stored nodes. Between them the node list
 * is sorted by number and the file is rewound, so element lines may stand before the nodes they
 * name. Nodes that the boundary keeps out are missing in the second pass, and the elements using
 * them drop out with them. With a boundary, a last step marks elements whose sides leave the area.
 */
#include "file/dgm.h"

#include "base/text.h"
#include "file/dgm_read.h"
#include "report/progress.h"
#include "report/report.h"
#include "xy/elements.h"
#include "xy/nodes.h"
#include "xy/points.h"
#include "xy/units.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace floodlib {

namespace {

// Compares only the length of word, so whatever follows the keyword is left to the caller to
// parse.
bool StartsWith(const char* line, const char* word) {
    return std::strncmp(line, word, std::strlen(word)) == 0;
}

bool IsElementLine(const char* line) {
    return StartsWith(line, "E3T") || StartsWith(line, "E4Q");
}

// Up to count integers from text on, as repeated "%d" conversions read
// them, into values; *rest receives the end of the last one read. Answers
// how many were read. Error 3258 naming the digits, the file and the line
// when one lies outside the int range.
int ReadMeshIntegers(const char* text, int count, int* values, const char** rest,
                     const std::string& fileName, int lineNumber) {
    // Stops at the first text that is no integer: for " 1 2 x" and a count of 3 it answers 2, and
    // *rest points behind the 2.
    int read = 0;
    for (; read < count; ++read) {
        long long value = 0;
        const char* digits = nullptr;
        const char* end = ReadWideInteger(text, &value, &digits);
        if (end == nullptr)
            break;
        // The range is tested on the wide value because the cast below would silently change it.
        // The digits are printed by length, as they are not terminated inside the line.
        if (value < INT_MIN || value > INT_MAX)
            WriteError(3258,
                       "Die Zahl %.*s in der Datei '%s' in der Zeile %d ist keine ganze Zahl von "
                       "-2147483648 bis 2147483647.\n",
                       static_cast<int>(end - digits), digits, fileName.c_str(), lineNumber);
        values[read] = static_cast<int>(value);
        text = end;
    }
    *rest = text;
    return read;
}

// Consumes the first line, which is why the node pass starts its line count at 1.
void ReadMeshHeader(FILE* file, const std::string& fileName) {
    TLinePiece line;
    if (!ReadLinePiece(file, line))
        WriteError(2298, "Konnte die Kopfzeile in der Datei '%s' nicht lesen\n", fileName.c_str());
    if (!StartsWith(line, "MESH2D"))
        WriteError(2298, "Die Kopfzeile in der Datei '%s' war nicht korrekt\n", fileName.c_str());
}

// First pass: the nodes, and the number of element lines. Answers that number.
int ReadMeshNodes(FILE* file, const std::string& fileName, TNodeList* nodes,
                  const TXYZList* boundary, int debug) {
    TLinePiece line;
    int lineNumber = 1, counted = 0;
    while (ReadLinePiece(file, line)) {
        lineNumber++;
        if (CounterDue(debug, lineNumber, 10000, 100000))
            WriteProgress("%d Zeilen, %d Knoten geladen, %d Elemente gezählt\n", lineNumber,
                          static_cast<int>(nodes->size()), counted);
        // Elements are only counted here, since nodes they name may still follow further down.
        if (IsElementLine(line)) {
            counted++;
            continue;
        }
        if (!StartsWith(line, "ND"))
            continue;
        int nr;
        double x, y, z;
        const char* rest = nullptr;
        // For "ND 12 3.5 4.0 101.2" nr becomes 12 and rest points to " 3.5 4.0 101.2", where the
        // three coordinates are read. The integer is read separately so that one outside the int
        // range is reported as such. The order of the two tests matters: rest is set by the first.
        if (ReadMeshIntegers(line + 2, 1, &nr, &rest, fileName, lineNumber) < 1 ||
            std::sscanf(rest, "%lf%lf%lf", &x, &y, &z) < 3)
            WriteError(2297, "Konnte keine 3 Werte in der Datei '%s' in der Zeile %d lesen\n",
                       fileName.c_str(), lineNumber);
        AddTerrainPoint(nodes, boundary, nr, x, y, z, AtLine(fileName.c_str(), lineNumber));
    }
    return counted;
}

// The nodes of the numbers, or false when one of them does not exist.
bool FindMeshNodes(const TNodeList* nodes, const int* numbers, int count, TNode** found) {
    // After false, found is filled only up to the missing number and must not be used.
    for (int k = 0; k < count; ++k) {
        found[k] = nodes->FindByNumber(numbers[k]);
        if (found[k] == nullptr)
            return false;
    }
    return true;
}

// Second pass: the elements; stops once all counted elements are loaded.
void ReadMeshElements(FILE* file, const std::string& fileName, const TNodeList* nodes,
                      TElementList* elements, int counted, int debug) {
    // Also clears the end-of-file state left by the first pass. The header line is read again and
    // matches neither keyword, so the line count starts at 0 and messages name the same lines as
    // in the first pass.
    std::rewind(file);
    TLinePiece line;
    int lineNumber = 0, loaded = 0;
    // A skipped element does not raise loaded, so a file with one is read to its end; otherwise
    // reading ends at the last element line.
    while (loaded < counted && ReadLinePiece(file, line)) {
        lineNumber++;
        if (CounterDue(debug, lineNumber, 10000, 100000))
            WriteProgress("%d Zeilen, %d Knoten geladen, %d Elemente geladen\n", lineNumber,
                          static_cast<int>(nodes->size()), static_cast<int>(elements->size()));
        // The element's number, its corners and its material.
        int numbers[6];
        // In "E3T 7 1 2 3 9" numbers[0] is 7 and n points to the corners 1, 2, 3. The 7 and the 9
        // must be present but are not passed on to the element.
        const int* n = numbers + 1;
        const char* rest = nullptr;
        TNode* corner[4];
        if (StartsWith(line, "E3T")) {
            if (ReadMeshIntegers(line + 3, 5, numbers, &rest, fileName, lineNumber) < 5)
                WriteError(2297, "Konnte keine 5 Werte in der Datei '%s' in der Zeile %d lesen\n",
                           fileName.c_str(), lineNumber);
            if (FindMeshNodes(nodes, n, 3, corner)) {
                elements->Add(new TElement(corner[0], corner[1], corner[2]));
                loaded++;
            }
        } else if (StartsWith(line, "E4Q")) {
            if (ReadMeshIntegers(line + 3, 6, numbers, &rest, fileName, lineNumber) < 6)
                WriteError(2297, "Konnte keine 6 Werte in der Datei '%s' in der Zeile %d lesen\n",
                           fileName.c_str(), lineNumber);
            if (FindMeshNodes(nodes, n, 4, corner)) {
                elements->Add(new TElement(corner[0], corner[1], corner[2], corner[3]));
                loaded++;
            }
        }
    }
}

// The sum is formed in 64 bits because two large coordinates can exceed an int: 2000000000 and
// 2000000002 give 2000000001. Halves are cut toward zero, so -3 and 0 give -1.
int SideMidpoint(int a, int b) {
    return static_cast<int>((static_cast<int64_t>(a) + b) / 2);
}

// An element with a side midpoint outside the boundary is deleted (Type 0).
void DeleteOutsideElements(TElementList* elements, const TXYZList* boundary, int debug) {
    WriteProgress("->Löschen aussenliegender Kanten gestartet\n");
    int passed = 0;
    for (TElement* element : *elements) {
        const TNode* corners[3] = {element->Node1, element->Node2, element->Node3};
        bool inside = true;
        // Takes the sides 1-2, 2-3 and 3-1 and stops at the first midpoint outside. Corners inside
        // the area are not enough: where the boundary has a notch, a side between two inside nodes
        // can cross it.
        for (int k = 0; k < 3 && inside; ++k) {
            const TNode* a = corners[k];
            const TNode* b = corners[(k + 1) % 3];
            inside = boundary->LocatePoint(SideMidpoint(a->X, b->X), SideMidpoint(a->Y, b->Y)) != 0;
        }
        if (!inside) {
            // The element stays in the list, so the loop and the list's size are unaffected; only
            // its Type tells that it is deleted.
            element->Type = 0;
            continue;
        }
        passed++;
        if (CounterDue(debug, passed, 5000, 50000))
            WriteProgress("%d von %d Elementen überprüft\n", passed,
                          static_cast<int>(elements->size()));
    }
    WriteProgress("<-Löschen aussenliegender Kanten beendet\n");
}

} // namespace

bool LoadDgm2dm(const std::string& fileName, TNodeList* nodes, TElementList* elements,
                TXYZList* boundary, int debug) {
    WriteProgress("->Laden des DGM in Datei '%s' als 2DM gestartet\n", fileName.c_str());
    TFileHandle file = OpenForReading(fileName);
    ReadMeshHeader(file.get(), fileName);
    // The list may already hold nodes when this reader is called directly, so the old size is kept
    // for the count reported below.
    const size_t nodesBefore = nodes->size();
    const int counted = ReadMeshNodes(file.get(), fileName, nodes, boundary, debug);
    // Must come before the second pass, which looks nodes up by number.
    nodes->SortByNumber();
    if (counted > 0)
        ReadMeshElements(file.get(), fileName, nodes, elements, counted, debug);
    file.reset();
    WriteProgress("%d Elemente und %d Knoten geladen\n", static_cast<int>(elements->size()),
                  static_cast<int>(nodes->size()));
    WriteProgress("%d Knoten insgesamt\n", static_cast<int>(nodes->size() - nodesBefore));
    if (UsesBoundary(boundary))
        DeleteOutsideElements(elements, boundary, debug);
    WriteProgress("<-Laden des DGM in Datei '%s' als 2DM beendet\n", fileName.c_str());
    return true;
}

} // namespace floodlib
