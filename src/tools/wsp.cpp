#include "tools/wsp.h"

#include "base/parallel.h"
#include "plane/geometry.h"
#include "report/progress.h"
#include "report/report.h"
#include "tools/hull.h"
#include "xy/elements.h"
#include "xy/units.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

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
    // The probe serves as search key for its station. With levels at 100 and 200 and a station of
    // 150, upper_bound finds 200 and the entry before it is 100; for station 200 it goes past 200,
    // so the equal entry is answered. The list must not be empty.
    TProfil probe(station, kNoWsp);
    const auto above = levels->upper_bound(&probe);
    return above == levels->begin() ? *levels->begin() : *std::prev(above);
}

// The entry with the smallest station >= station, else the first entry.
const TProfil* UpperLevel(const TProfilList* levels, int station) {
    TProfil probe(station, kNoWsp);
    const auto atOrAbove = levels->lower_bound(&probe);
    // The first entry as fallback lies below the station asked for, by which SetLevel recognises a
    // station beyond the last level.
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
    // Taking the equal station here also keeps span from being zero below, since lower and upper
    // are then the same entry.
    if (lower->Station == profile->Station) {
        profile->Wsp = lower->Wsp;
        return "Bei Profil %.4f konnte der Wasserstand %.2f übernommen werden\n";
    }
    // The fallbacks show up here: with levels from 100 to 200, station 50 gets lower 100, and
    // station 250 gets upper 100. Past this test the station lies strictly between the two.
    if (lower->Station > profile->Station || upper->Station < profile->Station) {
        NoLevelFor(profile);
    }
    // Level and station differences multiply beyond 32 bits on long rivers.
    const int64_t rise = static_cast<int64_t>(upper->Wsp) - lower->Wsp;
    const int64_t offset = static_cast<int64_t>(profile->Station) - lower->Station;
    const int64_t span = static_cast<int64_t>(upper->Station) - lower->Station;
    // Multiplying before dividing keeps the fraction until the end: from 1000 at station 100 to
    // 899 at 200, station 150 gives -101 * 50 / 100 = -50 and so 950.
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

// What a spreading reads and writes of the nodes' levels: the nodes
// themselves, or, while the traces spread side by side, the nodes as they
// were with what one trace gave kept aside.
class TLevelBook {
public:
    virtual ~TLevelBook() = default;
    virtual bool HasLevel(const TNode* node) = 0;
    // The candidate node takes the trace's level and joins the wet nodes.
    virtual void Give(TNode* node, int level) = 0;
};

// The levels on the nodes, counted and appended to the wet nodes at once.
class TLevelsOnNodes : public TLevelBook {
public:
    TLevelsOnNodes(TNodeList* wetNodes, int* transferred)
        : WetNodes(wetNodes), Transferred(transferred) {}
    bool HasLevel(const TNode* node) override { return node->Wsp != kNoWsp; }
    void Give(TNode* node, int level) override {
        node->Wsp = level;
        ++*Transferred;
        WetNodes->Add(node);
    }

private:
    TNodeList* WetNodes;
    int* Transferred;
};

// The water level of one trace and what its spreading needs.
struct TSpreading {
    const TProfil* Profile;
    const TProfilList* Dams;
    const TEdgeWalk* Walk;
    TLevelBook* Book;
    bool WetOnly;
    int Debug;
    const TTransferObserver* Observer;

    double Station() const { return StationKm(Profile->Station); }
    bool MayGetWet(const TNode* node) const { return !WetOnly || node->Z < Profile->Wsp; }
};

void ConsiderNeighbour(const TSpreading& s, TNode* neighbour, TNodeList* candidates) {
    if (s.Book->HasLevel(neighbour) || !s.MayGetWet(neighbour)) {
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
            // Answering false lets the walk go on to the next edge; an edge across a dam is
            // skipped, though its far node may still be reached by another way.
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
                s.Book->Give(candidate, s.Profile->Wsp);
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
    // Runs before the destructor of TNodeList, also when an error leaves TransferWsp with nodes
    // still in the lists.
    ~TBorrowedNodes() { clear(); }
};

void ResetLevelsAboveGround(TNodeList* nodes) {
    WriteProgress("->Zurücksetzen der Wasserstände gestartet\n");
    for (TNode* node : *nodes) {
        // A node without a level ends up with kNoWsp either way. A node exactly at its level keeps
        // it.
        if (node->Z > node->Wsp) {
            node->Wsp = kNoWsp;
        }
    }
    WriteProgress("<-Zurücksetzen der Wasserstände beendet\n");
}

// The traces spread one after the other, each on the nodes' levels as the
// traces before it left them.
void TransferOneByOne(TProfilList* profiles, TNodeList* nodes, TGewaesserAchseList* axes,
                      TProfilList* dams, const TEdgeWalk& walk, TNodeList* wetNodes, bool wetOnly,
                      int debug, const TTransferObserver* observer) {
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
            TLevelsOnNodes book(wetNodes, &transferred);
            const TSpreading spreading{profile, dams, &walk, &book, wetOnly, debug, observer};
            Spread(spreading, &front, &candidates);
            ++processed;
        }
        WriteProgress("%d von %d Knoten getestet, %d Wasserstände übertragen\n", processed,
                      static_cast<int>(nodes->size()), transferred);
    }
}

// ---- The traces spread side by side: each on its own, reading the nodes'
// levels as they were before the transfer and keeping what it gives aside.
// Every node a trace reads or gives lies within its reach of the trace, so
// two traces that come no nearer than their reaches together never read a
// node the other gives. Traces whose reaches meet form groups; each group
// spreads again, its traces one after the other sharing what they gave, and
// reads no more than its traces read alone (a node with a level stops a
// spreading, never widens it). So the levels, the wet nodes and the lines
// come out as from the traces one after the other.

// A set of nodes by address, open addressed in a table made by the calling
// thread; the table grows only past half full. Clear empties only the slots
// taken, so that a trace of few nodes does not pay for the whole table.
class TNodeSet {
public:
    explicit TNodeSet(size_t slots) : Slots(slots, nullptr) { Taken.reserve(slots / 2); }

    void Clear() {
        for (const size_t slot : Taken) {
            Slots[slot] = nullptr;
        }
        Taken.clear();
    }
    bool Contains(const TNode* node) const { return Slots[SlotOf(node)] == node; }
    void Insert(const TNode* node) {
        if (2 * (Taken.size() + 1) > Slots.size()) {
            Grow();
        }
        const size_t slot = SlotOf(node);
        if (Slots[slot] == nullptr) {
            Slots[slot] = node;
            Taken.push_back(slot);
        }
    }

private:
    // The slot of node, or the empty one where it would go.
    size_t SlotOf(const TNode* node) const {
        const size_t mask = Slots.size() - 1;
        size_t slot = (reinterpret_cast<uintptr_t>(node) >> 3) * 0x9E3779B97F4A7C15ULL & mask;
        while (Slots[slot] != nullptr && Slots[slot] != node) {
            slot = (slot + 1) & mask;
        }
        return slot;
    }
    void Grow() {
        std::vector<const TNode*> old(2 * Slots.size(), nullptr);
        old.swap(Slots);
        Taken.clear();
        for (const TNode* node : old) {
            if (node != nullptr) {
                Insert(node);
            }
        }
    }

    std::vector<const TNode*> Slots;
    std::vector<size_t> Taken;
};

// The plane distance (cm) of a point from a trace's polyline.
long double DistanceToTrace(const TProfil* trace, long double x, long double y) {
    long double best = std::numeric_limits<long double>::max();
    for (auto p2 = std::next(trace->PointList->begin()); p2 != trace->PointList->end(); ++p2) {
        const TPoint* p1 = *std::prev(p2);
        best = std::min(best, SquaredSegmentDistance(x, y, p1->X, p1->Y, (*p2)->X, (*p2)->Y));
    }
    return std::sqrt(best);
}

// The least plane distance (cm) between two traces' polylines: 0 where
// segments cross or touch, or lie on one line.
long double DistanceBetweenTraces(const TProfil* a, const TProfil* b) {
    long double best = std::numeric_limits<long double>::max();
    for (auto a2 = std::next(a->PointList->begin()); a2 != a->PointList->end(); ++a2) {
        const TPoint* a1 = *std::prev(a2);
        for (auto b2 = std::next(b->PointList->begin()); b2 != b->PointList->end(); ++b2) {
            const TPoint* b1 = *std::prev(b2);
            const long double s1 = CrossProduct(a1->X, a1->Y, (*a2)->X, (*a2)->Y, b1->X, b1->Y);
            const long double s2 =
                CrossProduct(a1->X, a1->Y, (*a2)->X, (*a2)->Y, (*b2)->X, (*b2)->Y);
            const long double s3 = CrossProduct(b1->X, b1->Y, (*b2)->X, (*b2)->Y, a1->X, a1->Y);
            const long double s4 =
                CrossProduct(b1->X, b1->Y, (*b2)->X, (*b2)->Y, (*a2)->X, (*a2)->Y);
            if (s1 * s2 <= 0 && s3 * s4 <= 0) {
                return 0;
            }
            for (const TPoint* p : {a1, static_cast<const TPoint*>(*a2)}) {
                best = std::min(
                    best, SquaredSegmentDistance(p->X, p->Y, b1->X, b1->Y, (*b2)->X, (*b2)->Y));
            }
            for (const TPoint* p : {b1, static_cast<const TPoint*>(*b2)}) {
                best = std::min(
                    best, SquaredSegmentDistance(p->X, p->Y, a1->X, a1->Y, (*a2)->X, (*a2)->Y));
            }
        }
    }
    return std::sqrt(best);
}

// What one trace's spreading gave, kept aside, and how far from the trace it
// read the nodes' levels.
struct TTraceSpread {
    const TProfil* Trace = nullptr;
    TNode* Nearest = nullptr;
    bool NearestGiven = false;
    // Whether a candidate was taken (the candidates' list then first grows).
    bool TookCandidates = false;
    // The nodes given the level, in order: (*Given) from Begin to End.
    const std::vector<TNode*>* Given = nullptr;
    size_t Begin = 0;
    size_t End = 0;
    long double Reach = 0;
};

// The room a node list first grows to (TNodeList::Add): the work lists of
// the traces side by side start with it, so that none grows on a thread.
constexpr size_t kWorkListRoom = 100000;

// The work lists and the kept nodes of one thread's traces, made by the
// calling thread.
struct TSpreadPart {
    explicit TSpreadPart(size_t givenRoom) : Own(size_t(1) << 16) {
        Given.reserve(givenRoom);
        Front.reserve(kWorkListRoom);
        Candidates.reserve(kWorkListRoom);
    }
    TNodeSet Own;
    std::vector<TNode*> Given;
    TBorrowedNodes Front;
    TBorrowedNodes Candidates;
};

// The levels of one trace kept aside: the nodes read as they were, and the
// ones the trace gave.
class TKeptLevels : public TLevelBook {
public:
    TKeptLevels(TSpreadPart* part, TTraceSpread* spread) : Part(part), Spread(spread) {}
    bool HasLevel(const TNode* node) override {
        Spread->Reach = std::max(Spread->Reach, DistanceToTrace(Spread->Trace, node->X, node->Y));
        const bool has = node->Wsp != kNoWsp || Part->Own.Contains(node);
        Spread->TookCandidates = Spread->TookCandidates || !has;
        return has;
    }
    void Give(TNode* node, int) override {
        Part->Own.Insert(node);
        Part->Given.push_back(node);
    }

private:
    TSpreadPart* Part;
    TTraceSpread* Spread;
};

bool HasRepeatedPoint(const TProfil* line) {
    const TPointList* points = line->PointList;
    if (points == nullptr) {
        return false;
    }
    for (auto p2 = points->begin(); p2 != points->end() && std::next(p2) != points->end(); ++p2) {
        const TPoint* next = *std::next(p2);
        if ((*p2)->X == next->X && (*p2)->Y == next->Y) {
            return true;
        }
    }
    return false;
}

// The traces with a level and their nearest nodes, where every one of them
// is had without a line or an error and no line can fail on a repeated
// point; else false, and the traces spread one after the other, with their
// lines and errors in order.
bool FindStarts(TProfilList* profiles, TNodeList* nodes, TGewaesserAchseList* axes,
                const TProfilList* dams, const TEdgeWalk& walk,
                std::vector<TTraceSpread>* spreads) {
    for (const TProfil* dam : *dams) {
        if (HasRepeatedPoint(dam)) {
            return false;
        }
    }
    for (const TProfil* profile : *profiles) {
        if (profile->Wsp == kNoWsp) {
            continue;
        }
        double sx = 0;
        double sy = 0;
        if (HasRepeatedPoint(profile) || !profile->IntersectAxis(axes, &sx, &sy)) {
            return false;
        }
        TTraceSpread spread;
        spread.Trace = profile;
        spread.Nearest = walk.NearestNode(nodes, profile, sx, sy).Node;
        if (spread.Nearest == nullptr) {
            return false;
        }
        spreads->push_back(spread);
    }
    return spreads->size() >= 2;
}

// Whether two traces come nearer to each other than their reaches together
// (with a centimetre to spare).
bool ReachesMeet(const TTraceSpread& a, const TTraceSpread& b) {
    const long double reach = a.Reach + b.Reach + 1;
    const TProfil& p = *a.Trace;
    const TProfil& q = *b.Trace;
    if (p.MaxX + reach < q.MinX || q.MaxX + reach < p.MinX || p.MaxY + reach < q.MinY ||
        q.MaxY + reach < p.MinY) {
        return false;
    }
    return DistanceBetweenTraces(a.Trace, b.Trace) <= reach;
}

// The groups of two or more traces (positions in spreads, in order) joined
// by reaches that meet.
std::vector<std::vector<size_t>> GroupsOfMeetingTraces(const std::vector<TTraceSpread>& spreads) {
    std::vector<size_t> root(spreads.size());
    for (size_t t = 0; t < root.size(); ++t) {
        root[t] = t;
    }
    const auto rootOf = [&](size_t t) {
        while (root[t] != t) {
            t = root[t];
        }
        return t;
    };
    for (size_t i = 0; i < spreads.size(); ++i) {
        for (size_t j = i + 1; j < spreads.size(); ++j) {
            if (ReachesMeet(spreads[i], spreads[j])) {
                const size_t a = rootOf(i), b = rootOf(j);
                root[std::max(a, b)] = std::min(a, b);
            }
        }
    }
    std::vector<std::vector<size_t>> byRoot(spreads.size());
    for (size_t t = 0; t < spreads.size(); ++t) {
        byRoot[rootOf(t)].push_back(t);
    }
    std::vector<std::vector<size_t>> groups;
    for (std::vector<size_t>& members : byRoot) {
        if (members.size() >= 2) {
            groups.push_back(std::move(members));
        }
    }
    return groups;
}

std::vector<std::unique_ptr<TSpreadPart>> MakeParts(int parts, const TNodeList* nodes) {
    std::vector<std::unique_ptr<TSpreadPart>> work;
    for (int part = 0; part < parts; ++part) {
        work.push_back(std::make_unique<TSpreadPart>(nodes->size() / size_t(parts) + 1024));
    }
    return work;
}

// One trace spread with the levels its part keeps aside.
void SpreadKept(TTraceSpread* spread, TSpreadPart* mine, const TProfilList* dams,
                const TEdgeWalk& walk, bool wetOnly, int debug) {
    spread->Given = &mine->Given;
    spread->Begin = mine->Given.size();
    spread->TookCandidates = false;
    spread->NearestGiven = false;
    TKeptLevels book(mine, spread);
    TNode* nearest = spread->Nearest;
    spread->Reach = DistanceToTrace(spread->Trace, nearest->X, nearest->Y);
    if (nearest->Z < spread->Trace->Wsp) {
        mine->Own.Insert(nearest);
        spread->NearestGiven = true;
    }
    mine->Front.Add(nearest);
    const TSpreading spreading{spread->Trace, dams, &walk, &book, wetOnly, debug, nullptr};
    Spread(spreading, &mine->Front, &mine->Candidates);
    spread->End = mine->Given.size();
}

// Every trace spread on the threads, each on its own, kept aside.
std::vector<std::unique_ptr<TSpreadPart>>
SpreadSideBySide(std::vector<TTraceSpread>* spreads, TNodeList* nodes, const TProfilList* dams,
                 const TEdgeWalk& walk, bool wetOnly, int debug) {
    std::vector<std::unique_ptr<TSpreadPart>> work =
        MakeParts(RangeCount(spreads->size(), 1), nodes);
    ForRanges(spreads->size(), 1, [&](int part, size_t begin, size_t end) {
        TSpreadPart& mine = *work[size_t(part)];
        for (size_t t = begin; t < end; ++t) {
            mine.Own.Clear();
            SpreadKept(&(*spreads)[t], &mine, dams, walk, wetOnly, debug);
        }
    });
    return work;
}

// Each group spread again on the threads, its traces one after the other
// sharing what they gave, kept aside.
std::vector<std::unique_ptr<TSpreadPart>>
SpreadGroups(const std::vector<std::vector<size_t>>& groups, std::vector<TTraceSpread>* spreads,
             TNodeList* nodes, const TProfilList* dams, const TEdgeWalk& walk, bool wetOnly,
             int debug) {
    std::vector<std::unique_ptr<TSpreadPart>> work = MakeParts(RangeCount(groups.size(), 1), nodes);
    ForRanges(groups.size(), 1, [&](int part, size_t begin, size_t end) {
        TSpreadPart& mine = *work[size_t(part)];
        for (size_t g = begin; g < end; ++g) {
            mine.Own.Clear();
            for (const size_t t : groups[g]) {
                SpreadKept(&(*spreads)[t], &mine, dams, walk, wetOnly, debug);
            }
        }
    });
    return work;
}

// The kept levels onto the nodes, trace after trace, with the lines the
// traces one after the other write: the counter lines, the first growth of
// the work lists and the growth of the wet nodes' list.
void TakeKeptLevels(TProfilList* profiles, const std::vector<TTraceSpread>& spreads,
                    TNodeList* nodes, TNodeList* wetNodes, int debug) {
    TBorrowedNodes front;
    TBorrowedNodes candidates;
    int processed = 0;
    int transferred = 0;
    TLevelsOnNodes onNodes(wetNodes, &transferred);
    const int profileCount = static_cast<int>(profiles->size());
    auto spread = spreads.begin();
    for (const TProfil* profile : *profiles) {
        if (CounterDue(debug, processed, 100, 1000)) {
            WriteProgress("%d von %d Profilen übertragen, %d Wasserstände übertragen\n", processed,
                          profileCount, transferred);
        }
        const int level = profile->Wsp;
        if (level == kNoWsp) {
            continue;
        }
        if (spread->NearestGiven) {
            spread->Nearest->Wsp = level;
            ++transferred;
        }
        front.Add(spread->Nearest);
        front.clear();
        if (spread->TookCandidates) {
            candidates.Add(spread->Nearest);
            candidates.clear();
        }
        for (size_t k = spread->Begin; k < spread->End; ++k) {
            onNodes.Give((*spread->Given)[k], level);
        }
        ++spread;
        ++processed;
    }
    WriteProgress("%d von %d Knoten getestet, %d Wasserstände übertragen\n", processed,
                  static_cast<int>(nodes->size()), transferred);
}

// The threads' work lists go without the lines a node list writes as it
// goes: the traces one after the other have only their own two lists.
void DropQuietly(std::vector<std::unique_ptr<TSpreadPart>>* work) {
    FILE* const stream = ProgressStream;
    ProgressStream = nullptr;
    work->clear();
    ProgressStream = stream;
}

// The traces spread side by side, where every start is had without a line or
// an error; false where they must spread one after the other.
bool TransferSideBySide(TProfilList* profiles, TNodeList* nodes, TGewaesserAchseList* axes,
                        TProfilList* dams, const TEdgeWalk& walk, TNodeList* wetNodes, bool wetOnly,
                        int debug) {
    constexpr int kLeastLinesDebug = 8;
    std::vector<TTraceSpread> spreads;
    if (ThreadCount() < 2 || debug >= kLeastLinesDebug ||
        !FindStarts(profiles, nodes, axes, dams, walk, &spreads)) {
        return false;
    }
    std::vector<std::unique_ptr<TSpreadPart>> alone =
        SpreadSideBySide(&spreads, nodes, dams, walk, wetOnly, debug);
    std::vector<std::unique_ptr<TSpreadPart>> grouped =
        SpreadGroups(GroupsOfMeetingTraces(spreads), &spreads, nodes, dams, walk, wetOnly, debug);
    TakeKeptLevels(profiles, spreads, nodes, wetNodes, debug);
    DropQuietly(&alone);
    DropQuietly(&grouped);
    return true;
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
    // Comes after the check above, so that error 3205 leaves the old polygon untouched; ConvexHull
    // needs an empty list to append to.
    polygon->Clear();
    TXYZList vertices;
    for (const TProfil* profile : *profiles) {
        // Profiles without points count towards the 2 above but add nothing here; with fewer than
        // 3 vertices in total ConvexHull reports 3222.
        if (profile->PointList == nullptr) {
            continue;
        }
        for (const TPoint* point : *profile->PointList) {
            vertices.AddPoint(point->X, point->Y, 0);
        }
    }
    {
        // Declared after vertices and so destroyed before it: the hull points have left the list
        // by the time it deletes its own.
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
    // The next entry is read after visit returns, so visit must not remove the current one. A node
    // without edges has a null index and gets no call.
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
    if (!TransferSideBySide(profiles, nodes, axes, dams, walk, wetNodes, wetOnly, debug)) {
        TransferOneByOne(profiles, nodes, axes, dams, walk, wetNodes, wetOnly, debug, observer);
    }
    if (wetOnly) {
        ResetLevelsAboveGround(nodes);
    }
    WriteProgress("<-Übertragen der Wasserstände beendet\n");
}

} // namespace floodlib
