#include "tools/wsp.h"

#include "report/progress.h"
#include "report/report.h"
#include "tools/hull.h"
#include "xy/elements.h"
#include "xy/units.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <unordered_set>

namespace floodlib {

namespace {

constexpr int kNoLevelForStation = 2203;
constexpr int kTooFewProfiles = 3205;
constexpr int kAxisMissesTrace = 3206;
constexpr int kNoNearestNode = 3230;

// First radius (cm) of the nearest-node search; it doubles until a node is
// found.
constexpr double kFirstSearchRadius = 100.0;

// The entry with the greatest station <= station, else the first entry.
const TProfil* LowerLevel(const TProfilList* levels, int station) {
    TProfil probe(station, kNoWsp);
    const auto above = levels->upper_bound(&probe);
    return above == levels->begin() ? *levels->begin() : *std::prev(above);
}

// The entry with the smallest station >= station, else the first entry.
const TProfil* UpperLevel(const TProfilList* levels, int station) {
    TProfil probe(station, kNoWsp);
    const auto atOrAbove = levels->lower_bound(&probe);
    return atOrAbove == levels->end() ? *levels->begin() : *atOrAbove;
}

[[noreturn]] void NoLevelFor(const TProfil* profile) {
    WriteError(kNoLevelForStation, "Bei Profil %.4f konnte kein Wasserstand interpoliert werden\n",
               StationKm(profile->Station));
}

// Sets the profile's level and answers the message of how it was found.
const char* SetLevel(TProfil* profile, const TProfilList* levels) {
    if (levels->empty()) {
        NoLevelFor(profile);
    }
    const TProfil* lower = LowerLevel(levels, profile->Station);
    const TProfil* upper = UpperLevel(levels, profile->Station);
    if (lower->Station == profile->Station) {
        profile->Wsp = lower->Wsp;
        return "Bei Profil %.4f konnte der Wasserstand %.2f übernommen werden\n";
    }
    if (lower->Station > profile->Station || upper->Station < profile->Station) {
        NoLevelFor(profile);
    }
    // Level and station differences multiply beyond 32 bits on long rivers.
    const int64_t rise = static_cast<int64_t>(upper->Wsp) - lower->Wsp;
    const int64_t offset = static_cast<int64_t>(profile->Station) - lower->Station;
    const int64_t span = static_cast<int64_t>(upper->Station) - lower->Station;
    profile->Wsp = static_cast<int>(rise * offset / span + lower->Wsp);
    return "Bei Profil %.4f konnte der Wasserstand %.2f interpoliert werden\n";
}

// Hands the points that the polygon holds over from the intermediate list,
// on every path: after an error of the hull the polygon owns what the hull
// had appended, and the intermediate list deletes only the rest.
class THullHandOver {
public:
    THullHandOver(TXYZList* from, const TXYZList* to) : From(from), To(to) {}
    ~THullHandOver() {
        const std::unordered_set<const TXYZ*> held(To->begin(), To->end());
        From->erase(std::remove_if(From->begin(), From->end(),
                                   [&](const TXYZ* point) { return held.count(point) != 0; }),
                    From->end());
    }
    THullHandOver(const THullHandOver&) = delete;
    THullHandOver& operator=(const THullHandOver&) = delete;

private:
    TXYZList* From;
    const TXYZList* To;
};

double DistanceTo(const TNode* node, double x, double y) {
    const double dx = x - node->X;
    const double dy = y - node->Y;
    return std::sqrt(dx * dx + dy * dy);
}

// The search's lines at debug 9, one per doubling of the radius, and error
// 3230 where it found no node.
TNode* ReportedNearestNode(const TNearestNode& found, const TProfil* profile, int debug) {
    double radius = kFirstSearchRadius;
    for (int k = 0; k < found.Doublings; ++k) {
        radius *= 2;
        if (debug >= 9) {
            WriteProgress("Suchradius ist %.0f\n", radius);
        }
    }
    if (found.Node == nullptr) {
        WriteError(kNoNearestNode, "Zur Profilspur %.4f wurde kein Knoten in der Nähe gefunden\n",
                   StationKm(profile->Station));
    }
    return found.Node;
}

bool CrossesDam(const TProfilList* dams, const TNode* node1, const TNode* node2) {
    for (const TProfil* dam : *dams) {
        if (dam->IntersectSegment(node1, node2)) {
            return true;
        }
    }
    return false;
}

// The water level of one trace and what its spreading needs.
struct TSpreading {
    const TProfil* Profile;
    const TProfilList* Dams;
    const TEdgeWalk* Walk;
    TNodeList* WetNodes;
    bool WetOnly;
    int Debug;
    const TTransferObserver* Observer;
    int* Transferred;

    double Station() const { return StationKm(Profile->Station); }
    bool MayGetWet(const TNode* node) const { return !WetOnly || node->Z < Profile->Wsp; }
};

void ConsiderNeighbour(const TSpreading& s, TNode* neighbour, TNodeList* candidates) {
    if (neighbour->Wsp != kNoWsp || !s.MayGetWet(neighbour)) {
        return;
    }
    candidates->AddUnique(neighbour);
    if (s.Debug >= 8) {
        WriteProgress("möglicher nasser Knoten bei Profil %.4f: (%ld,%ld)\n", s.Station(),
                      static_cast<long>(neighbour->X), static_cast<long>(neighbour->Y));
    }
}

// The neighbours of the front across edges that cross no dam.
void CollectCandidates(const TSpreading& s, const TNodeList* front, TNodeList* candidates) {
    for (TNode* node : *front) {
        s.Walk->ForEachEdge(node, [&](TNode* node1, TNode* node2) {
            if (CrossesDam(s.Dams, node1, node2)) {
                return false;
            }
            if (node1 == node) {
                ConsiderNeighbour(s, node2, candidates);
            }
            if (node2 == node) {
                ConsiderNeighbour(s, node1, candidates);
            }
            return false;
        });
    }
}

void WriteWetNode(const TSpreading& s, const TNode* node) {
    WriteProgress("nasser Knoten bei Profil %.4f: (%ld,%ld)\n", s.Station(),
                  static_cast<long>(node->X), static_cast<long>(node->Y));
}

// The candidates with an edge that crosses the trace take the level and
// form the next front.
void TakeCandidates(const TSpreading& s, const TNodeList* candidates, TNodeList* front) {
    for (TNode* candidate : *candidates) {
        s.Walk->ForEachEdge(candidate, [&](const TNode* node1, const TNode* node2) {
            if (!s.Profile->IntersectSegment(node1, node2)) {
                return false;
            }
            if (s.MayGetWet(candidate)) {
                candidate->Wsp = s.Profile->Wsp;
                ++*s.Transferred;
                s.WetNodes->Add(candidate);
                if (s.Debug >= 9) {
                    WriteWetNode(s, candidate);
                }
            }
            front->Add(candidate);
            return true;
        });
        if (s.Debug >= 9) {
            WriteWetNode(s, candidate);
        }
    }
}

void Spread(const TSpreading& s, TNodeList* front, TNodeList* candidates) {
    while (!front->empty()) {
        if (s.Debug >= 9 && s.Observer != nullptr) {
            s.Observer->ShowFront(front);
        }
        if (s.Debug >= 8) {
            WriteProgress("%d Knoten in Temp1 bei Profil %.4f\n", static_cast<int>(front->size()),
                          s.Station());
        }
        CollectCandidates(s, front, candidates);
        if (s.Debug >= 9) {
            WriteProgress("%d Knoten in Temp2 bei Profil %.4f\n",
                          static_cast<int>(candidates->size()), s.Station());
            if (s.Observer != nullptr) {
                s.Observer->ShowCandidates(candidates);
            }
        }
        // The work lists only borrow their nodes.
        front->clear();
        TakeCandidates(s, candidates, front);
        candidates->clear();
    }
}

// The work lists only borrow their nodes: they are emptied, never Cleared.
class TBorrowedNodes : public TNodeList {
public:
    ~TBorrowedNodes() { clear(); }
};

void ResetLevelsAboveGround(TNodeList* nodes) {
    WriteProgress("->Zurücksetzen der Wasserstände gestartet\n");
    for (TNode* node : *nodes) {
        if (node->Z > node->Wsp) {
            node->Wsp = kNoWsp;
        }
    }
    WriteProgress("<-Zurücksetzen der Wasserstände beendet\n");
}

} // namespace

void InterpolateWsp(TProfilList* profiles, const TProfilList* levels, int debug) {
    WriteProgress("->Interpolieren der Wasserstände gestartet\n");
    int counter = 0;
    for (TProfil* profile : *profiles) {
        const char* message = SetLevel(profile, levels);
        if (debug >= 2) {
            WriteProgress(message, StationKm(profile->Station), CmToMetres(profile->Wsp));
        }
        ++counter;
        if (CounterDue(debug, counter, 10, 100)) {
            WriteProgress("%d Profile bearbeitet\n", counter);
        }
    }
    WriteProgress("%d Profile bearbeitet\n", counter);
    WriteProgress("<-Interpolieren der Wasserstände beendet\n");
}

void BuildBoundaryPolygon(const TProfilList* profiles, TXYZList* polygon, int debug) {
    WriteProgress("->Erzeugung des Begrenzungspolygons gestartet\n");
    if (profiles->size() < 2) {
        WriteError(kTooFewProfiles,
                   "Es gibt für das Gewaesser nur %d Querprofilspuren.\nEs werden aber mindestens "
                   "2 benötigt.\n",
                   static_cast<int>(profiles->size()));
    }
    polygon->Clear();
    TXYZList vertices;
    for (const TProfil* profile : *profiles) {
        if (profile->PointList == nullptr) {
            continue;
        }
        for (const TPoint* point : *profile->PointList) {
            vertices.AddPoint(point->X, point->Y, 0);
        }
    }
    {
        THullHandOver handOver(&vertices, polygon);
        ConvexHull(&vertices, polygon, debug);
    }
    WriteProgress("%d Begrenzungspunkte erzeugt\n", static_cast<int>(polygon->size()));
    if (debug >= 9) {
        WriteProgress("Polygon:\n");
        for (const TXYZ* point : *polygon) {
            WriteProgress("%.3f %.3f\n", CmToMetres(point->X), CmToMetres(point->Y));
        }
    }
    WriteProgress("<-Erzeugung des Begrenzungspolygons beendet\n");
}

TNearestNode FindNearestNode(TNodeList* nodes, double x, double y) {
    TNearestNode nearest;
    // A list without nodes or without index would never answer: the search
    // ends once the radius has no finite value left.
    double radius = kFirstSearchRadius;
    if (nodes->empty()) {
        return nearest;
    }
    for (;;) {
        if (!std::isfinite(radius)) {
            return nearest;
        }
        const TNodeList* found = nodes->FindInCircle(x, y, radius);
        radius *= 2;
        nearest.Doublings++;
        if (!found->empty()) {
            double best = 0;
            for (TNode* node : *found) {
                const double distance = DistanceTo(node, x, y);
                if (nearest.Node == nullptr || distance < best) {
                    nearest.Node = node;
                    best = distance;
                }
            }
            return nearest;
        }
    }
}

TNearestNode TEdgeWalk::NearestNode(TNodeList* nodes, const TProfil*, double x, double y) const {
    return FindNearestNode(nodes, x, y);
}

void TEdgeIndexWalk::ForEachEdge(TNode* node,
                                 const std::function<bool(TNode*, TNode*)>& visit) const {
    for (const TEdgeIndex* entry = node->EdgeIndex; entry != nullptr; entry = entry->Next) {
        if (visit(entry->Edge->Node1, entry->Edge->Node2)) {
            return;
        }
    }
}

void TransferWsp(TProfilList* profiles, TNodeList* nodes, TGewaesserAchseList* axes,
                 TProfilList* dams, TNodeList* wetNodes, bool wetOnly, int debug,
                 const TTransferObserver* observer) {
    TransferWsp(profiles, nodes, axes, dams, TEdgeIndexWalk(), wetNodes, wetOnly, debug, observer);
}

void TransferWsp(TProfilList* profiles, TNodeList* nodes, TGewaesserAchseList* axes,
                 TProfilList* dams, const TEdgeWalk& walk, TNodeList* wetNodes, bool wetOnly,
                 int debug, const TTransferObserver* observer) {
    WriteProgress("->Übertragen der Wasserstände gestartet\n");
    {
        TBorrowedNodes front;
        TBorrowedNodes candidates;
        int processed = 0;
        int transferred = 0;
        const int profileCount = static_cast<int>(profiles->size());
        for (const TProfil* profile : *profiles) {
            if (CounterDue(debug, processed, 100, 1000)) {
                WriteProgress("%d von %d Profilen übertragen, %d Wasserstände übertragen\n",
                              processed, profileCount, transferred);
            }
            const int level = profile->Wsp;
            if (level == kNoWsp) {
                continue;
            }
            double sx = 0;
            double sy = 0;
            if (!profile->IntersectAxis(axes, &sx, &sy)) {
                WriteError(kAxisMissesTrace,
                           "Die Gewässerachse schneidet die Profilspur %.4f nicht\n",
                           StationKm(profile->Station));
            }
            TNode* nearest =
                ReportedNearestNode(walk.NearestNode(nodes, profile, sx, sy), profile, debug);
            if (debug >= 8) {
                WriteProgress("dichtester Knoten zu Profil %.4f: (%ld,%ld)\n",
                              StationKm(profile->Station), static_cast<long>(nearest->X),
                              static_cast<long>(nearest->Y));
            }
            if (nearest->Z < level) {
                nearest->Wsp = level;
                ++transferred;
            }
            front.Add(nearest);
            const TSpreading spreading{profile, dams,  &walk,    wetNodes,
                                       wetOnly, debug, observer, &transferred};
            Spread(spreading, &front, &candidates);
            ++processed;
        }
        WriteProgress("%d von %d Knoten getestet, %d Wasserstände übertragen\n", processed,
                      static_cast<int>(nodes->size()), transferred);
    }
    if (wetOnly) {
        ResetLevelsAboveGround(nodes);
    }
    WriteProgress("<-Übertragen der Wasserstände beendet\n");
}

} // namespace floodlib
