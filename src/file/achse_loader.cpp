#include "file/achse_loader.h"

#include "file/prj.h"
#include "file/shape_vertices.h"
#include "report/progress.h"
#include "report/report.h"
#include "report/source_files.h"
#include "shape/shape_files.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kNullAxesLine = 2412;
constexpr int kNullBoundaryLine = 2678;

using TVertexSequence = std::vector<std::pair<int, int>>;

// The join's own counter rule: every test above level 8, every 10th at
// level 8 only, every 100th always.
bool JoinCounterDue(int debug, long long tests) {
    return debug > 8 || (debug == 8 && tests % 10 == 0) || tests % 100 == 0;
}

bool EndsMeet(const TPoint* a, const TPoint* b) {
    const double dx = static_cast<double>(static_cast<long long>(a->X) - b->X);
    const double dy = static_cast<double>(static_cast<long long>(a->Y) - b->Y);
    return dx * dx + dy * dy < kAxisJoinDistance2;
}

int VertexCount(const TGewaesserAchse* axis) {
    return axis->PointList == nullptr ? 0 : static_cast<int>(axis->PointList->size());
}

void AppendVertices(const TGewaesserAchse* axis, bool backwards, TVertexSequence* sequence) {
    if (backwards) {
        for (auto v = axis->PointList->rbegin(); v != axis->PointList->rend(); ++v) {
            sequence->emplace_back((*v)->X, (*v)->Y);
        }
    } else {
        for (const TPoint* v : *axis->PointList) {
            sequence->emplace_back(v->X, v->Y);
        }
    }
}

// The joined vertex sequence of a and b, running from b's free end to a's
// free end; empty when no end of a lies near an end of b.
TVertexSequence JoinedSequence(const TGewaesserAchse* a, const TGewaesserAchse* b) {
    TVertexSequence sequence;
    if (VertexCount(a) == 0 || VertexCount(b) == 0) {
        return sequence;
    }
    const TPoint* a1 = *a->PointList->begin();
    const TPoint* a2 = *a->PointList->rbegin();
    const TPoint* b1 = *b->PointList->begin();
    const TPoint* b2 = *b->PointList->rbegin();
    bool bBackwards = false;
    bool aBackwards = false;
    if (EndsMeet(a1, b1)) {
        bBackwards = true;
    } else if (EndsMeet(a1, b2)) {
    } else if (EndsMeet(a2, b2)) {
        aBackwards = true;
    } else if (EndsMeet(a2, b1)) {
        bBackwards = true;
        aBackwards = true;
    } else {
        return sequence;
    }
    AppendVertices(b, bBackwards, &sequence);
    AppendVertices(a, aBackwards, &sequence);
    return sequence;
}

// Gives a the joined vertices; its box is kept and so covers both pieces.
void ReplaceVertices(TGewaesserAchse* a, const TVertexSequence& sequence, int debug) {
    delete a->PointList;
    a->PointList = nullptr;
    if (debug > 8) {
        WriteProgress("Neue XYList (%d)\n", static_cast<int>(sequence.size()));
    }
    for (const auto& vertex : sequence) {
        a->AddPoint(vertex.first, vertex.second, 0);
    }
    if (debug > 8) {
        WriteProgress("Neue Anzahl (%d)\n", VertexCount(a));
    }
}

// Joins the first pair of axes (in the order i, then j > i) whose ends
// meet; false when no pair does. tests counts every pair tested and once
// more for each i whose j ran past the last position.
bool JoinFirstMeetingPair(TGewaesserAchseList* axes, long long* tests, int debug) {
    const int count = static_cast<int>(axes->size());
    for (int i = 0; i < count; ++i) {
        TGewaesserAchse* a = (*axes)[i];
        for (int j = i + 1;; ++j) {
            ++*tests;
            if (j >= count) {
                break;
            }
            TGewaesserAchse* b = (*axes)[j];
            if (JoinCounterDue(debug, *tests)) {
                WriteProgress("Teste Segment %d (%d) von %d Segmenten mit %d (%d)\n", i,
                              VertexCount(a), count, j, VertexCount(b));
            }
            TVertexSequence sequence = JoinedSequence(a, b);
            if (sequence.empty()) {
                continue;
            }
            if (debug > 8) {
                WriteProgress("Segment %d und %d werden verbunden\n", i, j);
            }
            ReplaceVertices(a, sequence, debug);
            axes->erase(axes->begin() + j);
            delete b;
            return true;
        }
    }
    return false;
}

void WriteAxesRead(int counted, int shapes, const TGewaesserAchseList* axes) {
    WriteProgress("%d von %d Objekten gelesen, %d Gewässerachsen im Speicher\n", counted, shapes,
                  static_cast<int>(axes->size()));
}

} // namespace

void JoinAxisPieces(TGewaesserAchseList* axes, int debug) {
    WriteProgress("->Zusammenführen von Achsensegmenten gestart\n");
    long long tests = 0;
    while (JoinFirstMeetingPair(axes, &tests, debug)) {
    }
    WriteProgress("<-Zusammenführen von Achsensegmenten beendet\n");
}

bool LoadAchse(const std::string& fileName, TGewaesserAchseList* axes, int debug) {
    WriteProgress("->Laden der Gewässerachsen gestartet\n");
    LoadPrj(fileName, debug);
    if (axes == nullptr) {
        WriteCriticalError(kFileFile, kNullAxesLine, "GewässerAchse ist undefiniert\n");
    }
    TShapeFiles files(fileName);
    files.OpenShp();
    files.OpenDbf();
    files.RequireShapes();
    files.RequireShapeType(
        {SHPT_ARC, SHPT_ARCZ, SHPT_ARCM}, 2217,
        "Der Typ ('%s') der Shape-Datei '%s' ist nicht ARC, ARCZ oder ARCM.\nNur "
        "die genannten Typen sind für die Gewässerachse zulässig.\n");
    files.RequireRecords();
    files.RequireEqualCounts();

    int counted = 0;
    for (int i = 0; i < files.ShapeCount; ++i) {
        TShapeObject shape = files.ReadObject(i);
        if (shape == nullptr || shape->nVertices < 2) {
            WriteWarning(2118,
                         "In der SHP-Datei '%s' hat eine Gewässerachse keine weniger als 2 "
                         "Stützstellen.\nSie wird ignoriert.\n",
                         files.ShpName.c_str());
            continue;
        }
        const std::vector<TCmVertex> vertices =
            ShapeVerticesCm(shape.get(), shape->nVertices, AtRecord(files.ShpName.c_str(), i + 1));
        // Built whole before it joins the list: a line too long ends in an error.
        auto axis = std::make_unique<TGewaesserAchse>();
        AddVertices(vertices, axis.get());
        axes->push_back(axis.release());
        ++counted;
        if (CounterDue(debug, counted, 10, 100)) {
            WriteAxesRead(counted, files.ShapeCount, axes);
        }
    }
    WriteAxesRead(counted, files.ShapeCount, axes);
    files.Close();
    WriteProgress("<-Laden der Gewässerachsen beendet\n");

    JoinAxisPieces(axes, debug);
    return true;
}

bool LoadHydGrenze(const std::string& fileName, TXYZList* boundary, int debug) {
    WriteProgress("->Laden der hydraulischen Grenze gestartet\n");
    LoadPrj(fileName, debug);
    if (boundary == nullptr) {
        WriteCriticalError(kFileFile, kNullBoundaryLine, "XyList ist undefiniert\n");
    }
    TShapeFiles files(fileName);
    files.OpenShp();
    files.RequireShapes();
    files.Require(files.ShapeCount <= 1, 2222,
                  "Es ist mehr als ein Objekt in der Shape-Datei '%s'\n", files.ShpName.c_str());
    files.RequireShapeType({SHPT_POLYGON, SHPT_POLYGONZ, SHPT_POLYGONM}, 2221,
                           "Der Typ ('%s') der Shape-Datei '%s' ist nicht POLYGON, POLYGONZ oder "
                           "POYGONM.\nNur die genannten Typen sind für die hydraulische Grenze "
                           "zulässig.\n");

    TShapeObject shape = files.ReadObject(0);
    const bool hasParts = shape != nullptr && shape->nParts > 0;
    files.Require(!hasParts || shape->panPartType[0] == SHPP_RING, 2225,
                  "Der erste Teil des Begrenzungpolygon '%s' ist keine äußerer Ring.\n",
                  files.ShpName.c_str());
    int counted = hasParts ? shape->nVertices : 0;
    if (hasParts && shape->nParts > 1) {
        WriteWarning(2124,
                     "Das Begrenzungpolygon '%s' besteht aus mehreren Teilen.\nEs wird nur der "
                     "erste Teil verwendet.\n",
                     files.ShpName.c_str());
        counted = std::min(shape->panPartStart[1], shape->nVertices);
    }
    files.Require(counted >= 3, 2223,
                  "In der SHP-Datei '%s' hat die hydraulische Grenze weniger als 3 "
                  "Stützstellen.\n",
                  files.ShpName.c_str());
    // The last vertex closes the ring by repeating the first.
    AddVertices(ShapeVerticesCm(shape.get(), counted - 1, AtRecord(files.ShpName.c_str(), 1)),
                boundary);
    shape.reset();
    files.Close();
    WriteProgress("<-Laden der hydraulischen Grenze beendet\n");
    return true;
}
