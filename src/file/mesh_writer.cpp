/*
 * Turns a mesh held in memory into a text file: a head line, then the nodes, then the elements.
 * SaveMesh2dm walks both lists once and sends each line through TMeshFile, which owns the open
 * file and turns a failed open, write or close into an error. Elements name their nodes by Nr, so
 * node numbers go out as they are, while the elements are counted afresh.
 */
#include "file/mesh_writer.h"

#include "base/path.h"
#include "base/write_failure.h"
#include "report/progress.h"
#include "report/report.h"
#include "xy/elements.h"
#include "xy/nodes.h"

#include <cerrno>
#include <cstdio>

namespace floodlib {

namespace {

// Metres that MetresToCm turns back into cm: its truncation toward zero
// moves negative values up by one centimetre, which the - 1 makes up for.
double ReadableMetres(int cm) {
    // For -150 cm this gives -1.51, and -1.51 × 100 + 0.5 = -150.5 is truncated to -150; -1.50
    // would come back as -149.
    return (cm >= 0 ? cm : cm - 1.0) / 100.0;
}

class TMeshFile {
public:
    explicit TMeshFile(const std::string& fileName)
        : Name(fileName), File(OpenFile(fileName, "w")) {
        if (File == nullptr) {
            NoteWriteFailure(Name, errno);
            WriteError(4201, "Kann Datei '%s' nicht zum Schreiben öffnen\n", Name.c_str());
        }
    }
    // Closes the file when an error leaves SaveMesh2dm before Close was reached; the result is not
    // checked here.
    ~TMeshFile() {
        if (File != nullptr) {
            std::fclose(File);
        }
    }
    TMeshFile(const TMeshFile&) = delete;
    TMeshFile& operator=(const TMeshFile&) = delete;

    template <typename... T> void Line(const char* format, T... values) {
        if (std::fprintf(File, format, values...) < 0) {
            Failed();
        }
    }

    void Close() {
        FILE* file = File;
        // Cleared before fclose, so that the destructor does not close the file a second time when
        // Failed throws.
        File = nullptr;
        // Buffered text may reach the disk only now, so a full disk can first show here.
        if (std::fclose(file) != 0) {
            Failed();
        }
    }

private:
    [[noreturn]] void Failed() {
        NoteWriteFailure(Name, errno);
        WriteError(4400, "Beim Schreiben der Datei '%s' ist ein Fehler aufgetreten\n",
                   Name.c_str());
    }

    std::string Name;
    FILE* File;
};

void WriteElementLine(TMeshFile* file, const TElement* element, int number) {
    if (element->Type == 2) {
        file->Line("E4Q %d %d %d %d %d 1\n", number, element->Node1->Nr, element->Node2->Nr,
                   element->Node3->Nr, element->Node4->Nr);
    } else {
        file->Line("E3T %d %d %d %d 1\n", number, element->Node1->Nr, element->Node2->Nr,
                   element->Node3->Nr);
    }
}

} // namespace

bool SaveMesh2dm(const std::string& fileName, TNodeList* nodes, TElementList* elements, int debug) {
    WriteProgress("->Speichern des Netzes in Datei '%s' gestartet\n", fileName.c_str());
    TMeshFile file(fileName);
    file.Line("MESH2D\n");
    int written = 0;
    for (const TNode* node : *nodes) {
        if (node->Z == kCornerNodeZ) {
            continue;
        }
        file.Line("ND %d %.2f %.2f %.2f\n", node->Nr, ReadableMetres(node->X),
                  ReadableMetres(node->Y), ReadableMetres(node->Z));
        written++;
        if (CounterDue(debug, written, 10000, 100000)) {
            WriteProgress("%d Knoten gespeichert\n", written);
        }
    }
    int number = 0;
    for (const TElement* element : *elements) {
        if (element->Type == 1 || element->Type == 2) {
            // Counting up only here keeps the numbers free of gaps when elements of other types
            // are passed over.
            WriteElementLine(&file, element, ++number);
        }
    }
    file.Close();
    WriteProgress("%d Knoten und %d Elemente gespeichert\n", written, number);
    WriteProgress("<-Speichern des Netzes in Datei '%s' beendet\n", fileName.c_str());
    return true;
}

} // namespace floodlib
