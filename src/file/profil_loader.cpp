/*
 * Loads profile traces from a line shapefile, gives them a common direction and warns where
 * neighbouring ones cross. LoadProfiles runs these three stages in turn on the caller's list, and
 * the later two also cover profiles that the list held before. Direction comes from the water axes
 * if they are given, otherwise from the preceding profile, so the order of the list matters there.
 * Coordinates are in centimetres and are turned into metres for the messages about points that
 * coincide. Doubtful records are skipped with a warning, while coinciding points met during
 * orientation end in an error.
 */
#include "file/profil_loader.h"

#include "file/field_names.h"
#include "file/prj.h"
#include "file/shape_vertices.h"
#include "plane/geometry.h"
#include "report/progress.h"
#include "report/report.h"
#include "report/source_files.h"
#include "shape/shape_files.h"

#include <iterator>
#include <memory>
#include <utility>

namespace floodlib {

namespace {

constexpr int kNullProfilesLine = 1138;
// Bounds at or below this mean "no bound" in the range message.
constexpr double kNoBoundKm = -9999.0;

// Gives loading, orienting and checking the same steps for their progress messages.
bool ProfileCounterDue(int debug, int counter) {
    return CounterDue(debug, counter, 10, 100);
}

void WriteTracesChecked(int visited, const TProfilList* profiles) {
    WriteProgress("%d von %d Profilspuren überprüft\n", visited,
                  static_cast<int>(profiles->size()));
}

bool SamePlace(const TXYZ* a, const TXYZ* b) {
    return a->X == b->X && a->Y == b->Y;
}

// FirstVertex, LastVertex and the loops that start at std::next need at least one vertex, so
// orienting and checking test this first.
bool HasVertices(const TProfil* profile) {
    return profile->PointList != nullptr && !profile->PointList->empty();
}

const TPoint* FirstVertex(const TPointList* list) {
    return *list->begin();
}
const TPoint* LastVertex(const TPointList* list) {
    return *list->rbegin();
}

// Error 3207 or 3208 with the two points in metres.
[[noreturn]] void PointsTooClose(int code, const char* format, const TXYZ* a, const TXYZ* b) {
    WriteError(code, format, CmToMetres(a->X), CmToMetres(a->Y), CmToMetres(b->X),
               CmToMetres(b->Y));
}

// ---------------------------------------------------------------- loading

void WriteRange(double vonKm, double bisKm) {
    // Chooses the message only; the records themselves are filtered in LoadTrace.
    if (vonKm > kNoBoundKm && bisKm > kNoBoundKm) {
        WriteProgress("Nur Profile von Station %.4f bis %.4f werden geladen\n", vonKm, bisKm);
    } else if (vonKm > kNoBoundKm) {
        WriteProgress("Nur Profile mit einer Station größer als %.4f werden geladen\n", vonKm);
    } else if (bisKm > kNoBoundKm) {
        WriteProgress("Nur Profile mit einer Station kleiner als %.4f werden geladen\n", bisKm);
    }
}

// The station column of the checked table.
int OpenAndCheck(TShapeFiles* files) {
    files->OpenShp();
    files->OpenDbf();
    files->RequireShapes();
    files->RequireShapeType({SHPT_ARC, SHPT_ARCZ, SHPT_ARCM}, 2213,
                            "Der Typ ('%s') der Shape-Datei '%s' ist nicht ARC, ARCZ oder "
                            "ARCM.\nNur die genannten Typen sind für Profilspuren zulässig.\n");
    files->RequireRecords();
    files->RequireEqualCounts();
    files->RequireFields("In der DBF-Datei %s' sind keine Attribute definiert\nEs müssen aber "
                         "mindestens die Attibute Z und STATION definiert sein.\n");
    const char* found = nullptr;
    const int column = files->FindField(kStationFieldNames, &found);
    // The column must be known to exist before its type is checked below; found then names it in
    // the message.
    files->Require(column >= 0, 2208,
                   "In der DBF-Datei '%s' ist das Attribut 'STATION' nicht definiert\nEs muss "
                   "aber vorhanden sein.\n",
                   files->DbfName.c_str());
    files->RequireFieldType(column, TFieldType::FTDouble, 2210,
                            "In der DBF-Datei '%s' ist der Attribut-Typ des Attributes '%s' nicht "
                            "Fliesskommazahl.\n",
                            found);
    return column;
}

// Whether the record at index became a profile; a record outside the range
// is left out without a message.
enum class TRecordResult { Loaded, OutOfRange, Skipped };

// Tests run from cheap to costly: the station decides about range and duplicates before the
// geometry is read. A duplicate outside the range therefore gives no warning.
TRecordResult LoadTrace(const TShapeFiles& files, int index, int stationColumn, int von, int bis,
                        TProfilList* profiles) {
    // Records are indexed from 0 but named from 1 in messages, hence index + 1.
    const int station = KmToStation(DBFReadDoubleAttribute(files.Dbf, index, stationColumn),
                                    AtRecord(files.DbfName.c_str(), index + 1));
    // Both bounds belong to the range: with von 1000 and bis 2000, stations 1000 and 2000 are
    // loaded and 2001 is not.
    if (station < von || station > bis) {
        return TRecordResult::OutOfRange;
    }
    // Looks through the whole list, so a station that was there before this call also counts as
    // the first definition.
    if (profiles->FindByStation(station) != nullptr) {
        WriteWarning(2111,
                     "In der DBF-Datei '%s' kommt das Profil (%.4f) mehrfach vor.\nEs wird nur "
                     "die erste Definition berücksichtigt.\n",
                     files.DbfName.c_str(), StationKm(station));
        return TRecordResult::Skipped;
    }
    TShapeObject shape = files.ReadObject(index);
    // A record may lack a readable shape or have one with no vertices; both are treated alike, so
    // that no profile without vertices is added here.
    if (shape == nullptr || shape->nVertices == 0) {
        WriteWarning(2112,
                     "In der DBF-Datei '%s' hat das Profil (%.4f) keine Stützstellen.\nEs wird "
                     "ignoriert.\n",
                     files.DbfName.c_str(), StationKm(station));
        return TRecordResult::Skipped;
    }
    const std::vector<TCmVertex> vertices =
        ShapeVerticesCm(shape.get(), shape->nVertices, AtRecord(files.ShpName.c_str(), index + 1));
    // Built whole before it joins the list: a line too long ends in an error.
    auto profile = std::make_unique<TProfil>(station, 0);
    AddVertices(vertices, profile.get());
    // release hands the profile over to the list; until then the unique_ptr frees it if adding the
    // vertices fails.
    profiles->insert(profile.release());
    return TRecordResult::Loaded;
}

void WriteObjectsLoaded(int counted, int records, const TProfilList* profiles) {
    WriteProgress("%d von %d Objekten geladen, %d Profilspuren im Speicher\n", counted, records,
                  static_cast<int>(profiles->size()));
}

void LoadTraces(const std::string& fileName, TProfilList* profiles, double vonKm, double bisKm,
                int debug) {
    TShapeFiles files(fileName);
    const int stationColumn = OpenAndCheck(&files);
    // The bounds are rounded without the sign rule of the stations.
    const int von = KmToStationBound(vonKm, AtOption("als untere Grenze der Profilspuren"));
    const int bis = KmToStationBound(bisKm, AtOption("als obere Grenze der Profilspuren"));
    int counted = 0;
    for (int i = 0; i < files.ShapeCount; ++i) {
        if (LoadTrace(files, i, stationColumn, von, bis, profiles) == TRecordResult::Skipped) {
            continue;
        }
        // Records outside the range are counted too, those skipped with a warning are not. Of 10
        // records with 3 outside the range and 1 duplicate, 9 are counted and at most 6 profiles
        // added.
        ++counted;
        if (ProfileCounterDue(debug, counted)) {
            WriteObjectsLoaded(counted, files.ShapeCount, profiles);
        }
    }
    WriteObjectsLoaded(counted, files.ShapeCount, profiles);
    files.Close();
}

// ------------------------------------------------------------- orientation

void WriteOriented(int visited, const TProfilList* profiles, int turned) {
    WriteProgress("%d von %d Profilspuren ausgerichtet, %d gedreht\n", visited,
                  static_cast<int>(profiles->size()), turned);
}

// Whether cur runs against prev: then the lines joining their first and
// their last vertices cross.
bool RunsAgainst(const TProfil* prev, const TProfil* cur) {
    const TPoint* p1 = FirstVertex(prev->PointList);
    const TPoint* p2 = LastVertex(prev->PointList);
    const TPoint* q1 = FirstVertex(cur->PointList);
    const TPoint* q2 = LastVertex(cur->PointList);
    constexpr const char* kTooClose =
        "Profil-Punkteabstand (%.3f %.3f) - (%.3f %.3f) ist zu klein\n";
    // Two first vertices in one place leave no joining line to test, so this ends in an error; the
    // same holds for the last vertices below.
    if (SamePlace(p1, q1)) {
        PointsTooClose(3207, kTooClose, p1, q1);
    }
    if (SamePlace(p2, q2)) {
        PointsTooClose(3207, kTooClose, p2, q2);
    }
    double sx = 0.0;
    double sy = 0.0;
    // Take prev from (0,0) to (10,0). If cur runs from (0,5) to (10,5), the joining lines are x =
    // 0 and x = 10 and do not meet. If cur runs from (10,5) to (0,5), they cross at (5,2.5), and
    // cur has to be turned. The crossing point itself is not used.
    return Calc2Schnitt(p1->X, p1->Y, q1->X, q1->Y, p2->X, p2->Y, q2->X, q2->Y, &sx, &sy);
}

bool BoxesOverlap(const TProfil* profile, const TGewaesserAchse* axis) {
    // Boxes that merely touch count as overlapping, so a trace ending exactly on the edge of the
    // axis box is still examined.
    return profile->MaxX >= axis->MinX && profile->MinX <= axis->MaxX &&
           profile->MaxY >= axis->MinY && profile->MinY <= axis->MaxY;
}

// A quick test that may let a segment through but drops none that reaches the box: both ends must
// lie beyond the same side. For a box from 0 to 10 in X and Y, the segment (-5,8)-(2,15) passes
// outside the corner, yet gives false and is left to the exact test.
bool SegmentMissesBox(const TPoint* p1, const TPoint* p2, const TGewaesserAchse* axis) {
    return (p1->X < axis->MinX && p2->X < axis->MinX) ||
           (p1->X > axis->MaxX && p2->X > axis->MaxX) ||
           (p1->Y < axis->MinY && p2->Y < axis->MinY) || (p1->Y > axis->MaxY && p2->Y > axis->MaxY);
}

// At the first crossing of the trace segment p1-p2 with the axis: +1 when
// the axis runs to the left of the trace (or along it), -1 to its right;
// 0 when the segment crosses no segment of the axis.
int AxisSideAtSegment(const TPoint* p1, const TPoint* p2, const TGewaesserAchse* axis) {
    // Each segment ends at a2 and starts at the vertex before it, so an axis with one vertex has
    // no segment and gives 0.
    for (auto a2 = std::next(axis->PointList->begin()); a2 != axis->PointList->end(); ++a2) {
        const TPoint* a1 = *std::prev(a2);
        if (SamePlace(a1, *a2)) {
            PointsTooClose(3208,
                           "Gewässerachsen-Stützpunkteabstand (%.3f %.3f) - (%.3f %.3f) ist zu "
                           "klein\n",
                           a1, *a2);
        }
        double sx = 0.0;
        double sy = 0.0;
        if (!Calc2Schnitt(p1->X, p1->Y, p2->X, p2->Y, a1->X, a1->Y, (*a2)->X, (*a2)->Y, &sx, &sy)) {
            continue;
        }
        // Seen from the crossing point, the ends of both segments are compared. A trace from (0,0)
        // to (10,0) and an axis from (5,-5) to (5,5) cross at (5,0); the axis leads to the left
        // there, giving 1. With the axis reversed the result is -1. A product of zero counts as 1,
        // so the trace is not turned.
        const long double side = CrossProduct(sx, sy, p2->X, p2->Y, (*a2)->X, (*a2)->Y);
        return side < 0 ? -1 : 1;
    }
    return 0;
}

// The side of the axis at the trace's first crossing, searched in the order
// axis, trace segment, axis segment; 0 when it crosses none.
int AxisSide(const TProfil* profile, const TGewaesserAchseList* axes) {
    // A direction needs two vertices; a shorter trace has no segment that could cross an axis.
    if (profile->PointList == nullptr || profile->PointList->size() < 2) {
        return 0;
    }
    for (const TGewaesserAchse* axis : *axes) {
        if (!BoxesOverlap(profile, axis) || axis->PointList == nullptr) {
            continue;
        }
        for (auto p2 = std::next(profile->PointList->begin()); p2 != profile->PointList->end();
             ++p2) {
            const TPoint* p1 = *std::prev(p2);
            // This comes before the check for coinciding points, so doubled vertices beyond the
            // axis box do not stop the run.
            if (SegmentMissesBox(p1, *p2, axis)) {
                continue;
            }
            if (SamePlace(p1, *p2)) {
                PointsTooClose(
                    3207, "Profil-Punktabstand (%.3f %.3f) - (%.3f %.3f) ist zu\tklein\n", p1, *p2);
            }
            const int side = AxisSideAtSegment(p1, *p2, axis);
            // The first crossing decides; a later one, with this axis or another, has no say even
            // if it points the other way.
            if (side != 0) {
                return side;
            }
        }
    }
    return 0;
}

// Reverses the vertex order in place; the Meter values are counted anew
// from the former last vertex, station, water level and box stay.
void TurnProfile(TProfil* profile) {
    if (profile->PointList == nullptr) {
        return;
    }
    // Serves only to build the new point list. Only X and Y of the old vertices are passed on, so
    // other values stored in them are not carried over.
    TProfil reversed(profile->Station, 0);
    for (auto v = profile->PointList->rbegin(); v != profile->PointList->rend(); ++v) {
        reversed.AddPoint((*v)->X, (*v)->Y, 0);
    }
    // The profile keeps its identity and its place in the list; the old points go to reversed,
    // which ends with this method.
    std::swap(profile->PointList, reversed.PointList);
}

// Profiles without vertices have no direction and are passed over.
void OrientProfiles(TProfilList* profiles, const TGewaesserAchseList* axes, int debug) {
    WriteProgress("->Ausrichten der Profilspuren gestartet\n");
    int visited = 0;
    int turned = 0;
    const TProfil* prev = nullptr;
    for (TProfil* cur : *profiles) {
        ++visited;
        if (ProfileCounterDue(debug, visited)) {
            WriteOriented(visited, profiles, turned);
        }
        if (!HasVertices(cur)) {
            continue;
        }
        // With axes given, the neighbour is not consulted: a trace that crosses no axis keeps its
        // order. An empty axis list therefore turns nothing, unlike a null one.
        if (axes != nullptr) {
            // A negative side means that the axis runs to the right; after turning, it runs to the
            // left of the trace.
            if (AxisSide(cur, axes) < 0) {
                TurnProfile(cur);
                ++turned;
                if (debug > 8) {
                    WriteProgress("Profil '%.4f' wurde umgedreht\n", StationKm(cur->Station));
                }
            }
        } else if (prev != nullptr && RunsAgainst(prev, cur)) {
            TurnProfile(cur);
            ++turned;
        }
        // Set after any turning, so cur is compared with the final direction of its predecessor.
        // Without axes, the first profile with vertices thus sets the direction for all that
        // follow.
        prev = cur;
    }
    WriteOriented(visited, profiles, turned);
    WriteProgress("<-Ausrichten der Profilspuren beendet\n");
}

// ---------------------------------------------------------- crossing check

void WarnCrossings(const TProfil* prev, const TProfil* cur) {
    // Tests each segment of one trace against each of the other and warns at every crossing, so
    // one pair can give several warnings. Traces with 5 and 4 vertices need 4 × 3 = 12 tests.
    for (auto p2 = std::next(prev->PointList->begin()); p2 != prev->PointList->end(); ++p2) {
        const TPoint* p1 = *std::prev(p2);
        for (auto q2 = std::next(cur->PointList->begin()); q2 != cur->PointList->end(); ++q2) {
            const TPoint* q1 = *std::prev(q2);
            double sx = 0.0;
            double sy = 0.0;
            if (Calc2Schnitt(p1->X, p1->Y, (*p2)->X, (*p2)->Y, q1->X, q1->Y, (*q2)->X, (*q2)->Y,
                             &sx, &sy)) {
                WriteWarning(3117, "Die Profile %d und %d schneiden sich bei (%.2f, %.2f)\n",
                             prev->Station / 1000, cur->Station / 1000, sx, sy);
            }
        }
    }
}

// Only neighbours in list order are compared, not all pairs. Profiles without vertices are passed
// over, so those on either side of them become neighbours.
void CheckCrossings(const TProfilList* profiles, int debug) {
    WriteProgress("->Überprüfung der Profilspuren gestartet\n");
    int visited = 0;
    const TProfil* prev = nullptr;
    for (const TProfil* cur : *profiles) {
        ++visited;
        if (ProfileCounterDue(debug, visited)) {
            WriteTracesChecked(visited, profiles);
        }
        if (!HasVertices(cur)) {
            continue;
        }
        if (prev != nullptr) {
            WarnCrossings(prev, cur);
        }
        prev = cur;
    }
    WriteTracesChecked(visited, profiles);
    WriteProgress("<-Überprüfung der Profilspuren beendet\n");
}

} // namespace

bool LoadProfiles(const std::string& fileName, TProfilList* profiles,
                  const TGewaesserAchseList* axes, double vonKm, double bisKm, int debug) {
    WriteProgress("->Laden der Profilspuren gestartet\n");
    // Runs before the traces are opened, so the projection is remembered even if loading them then
    // ends in an error.
    LoadPrj(fileName, debug);
    WriteRange(vonKm, bisKm);
    if (profiles == nullptr) {
        WriteCriticalError(kFileFile, kNullProfilesLine, "ProfilListe ist undefiniert\n");
    }
    LoadTraces(fileName, profiles, vonKm, bisKm, debug);
    WriteProgress("<-Laden der Profilspuren beendet\n");
    if (debug > 8) {
        for (const TProfil* profile : *profiles) {
            WriteProgress("%d\n", profile->Station);
        }
    }
    // Needs the complete list, since each profile may be judged by the one before it, and that one
    // may have been loaded later.
    OrientProfiles(profiles, axes, debug);
    CheckCrossings(profiles, debug);
    return true;
}

} // namespace floodlib
