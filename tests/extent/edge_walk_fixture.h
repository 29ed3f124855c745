#pragma once
// Runs the edge building and the level transfer of one run both ways, the
// library's edge list with the nodes' edge index and the flat graph, and
// keeps what each gave for comparison.

#include "extent/run.h"
#include "support/reports.h"
#include "tools/edgelist.h"
#include "tools/wsp.h"
#include "xy/elements.h"

#include <string>
#include <vector>

namespace floodlib {

struct TEdgeComparison {
    TMeshGraph FromElements;
    TMeshGraph FromEdgeList;
    std::vector<int> TypesFromElements;
    std::vector<int> TypesFromEdgeList;
    std::string LogFromElements;
    std::string LogFromEdgeList;
};

inline std::vector<int> ElementTypes(const TElementList& elements) {
    std::vector<int> types;
    for (const TElement* element : elements) {
        types.push_back(element->Type);
    }
    return types;
}

inline void SetElementTypes(TElementList* elements, const std::vector<int>& types) {
    for (size_t k = 0; k < types.size(); ++k) {
        (*elements)[k]->Type = types[k];
    }
}

// Both edge buildings over the run's nodes and elements, each from the
// element types the run had. Leaves the types of BuildFromElements and no
// edge index.
inline TEdgeComparison CompareEdgeBuilding(TExtentRun* run) {
    TEdgeComparison c;
    const std::vector<int> types = ElementTypes(run->Elements);
    {
        TEdgeList edges;
        {
            TCapturedReports reports;
            BuildEdgeList(&run->Nodes, &run->Elements, &edges, run->Debug);
            c.LogFromEdgeList = PlainProgress(reports.ProgressText());
        }
        c.TypesFromEdgeList = ElementTypes(run->Elements);
        c.FromEdgeList.Build(&run->Nodes, &edges);
        run->Nodes.ClearEdgeIndex();
    }
    SetElementTypes(&run->Elements, types);
    TCapturedReports reports;
    c.FromElements.BuildFromElements(&run->Nodes, &run->Elements, run->Debug);
    c.LogFromElements = PlainProgress(reports.ProgressText());
    c.TypesFromElements = ElementTypes(run->Elements);
    return c;
}

// What one level transfer left: every node's level, the nodes reached in
// order (numbers) and the log.
struct TTransferResult {
    std::vector<int> Wsp;
    std::vector<int> WetNrs;
    std::string Log;
};

inline TTransferResult TransferOnce(TExtentRun* run, const TEdgeWalk& walk, bool wetOnly) {
    for (TNode* node : run->Nodes) {
        node->Wsp = kNoWsp;
    }
    TTransferResult result;
    {
        TCapturedReports reports;
        TNodeList reached;
        TransferWsp(&run->Profiles, &run->Nodes, &run->Axes, &run->Dams, walk, &reached, wetOnly,
                    run->Debug);
        for (const TNode* node : reached) {
            result.WetNrs.push_back(node->Nr);
        }
        // The list only borrows its nodes.
        reached.clear();
        result.Log = PlainProgress(reports.ProgressText());
    }
    for (const TNode* node : run->Nodes) {
        result.Wsp.push_back(node->Wsp);
    }
    return result;
}

struct TTransferComparison {
    TTransferResult OverGraph;
    TTransferResult OverIndex;
};

// The transfer over the graph built from the elements from the run's trace
// starts, then over the edge index of the library's edge list from the
// nodes' index (built again where the run dropped it); the run keeps the
// graph and the levels of the second transfer.
inline TTransferComparison CompareTransfer(TExtentRun* run, bool wetOnly) {
    TTransferComparison c;
    {
        TCapturedReports reports;
        run->Graph.BuildFromElements(&run->Nodes, &run->Elements, run->Debug);
    }
    c.OverGraph = TransferOnce(run, TGraphEdgeWalk(&run->Graph, &run->TraceStarts), wetOnly);
    TEdgeList edges;
    {
        TCapturedReports reports;
        BuildEdgeList(&run->Nodes, &run->Elements, &edges, run->Debug);
        if (run->Nodes.QuadTree == nullptr) {
            run->Nodes.Sort();
        }
    }
    c.OverIndex = TransferOnce(run, TEdgeIndexWalk(), wetOnly);
    run->Nodes.ClearEdgeIndex();
    return c;
}

} // namespace floodlib
