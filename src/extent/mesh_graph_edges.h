#pragma once
// The edges of TMeshGraph::BuildFromElements found over the threads.

namespace floodlib {

class TMeshGraph;
class TElementList;

// Builds From, To, ElementType and ElementSides of the graph (its nodes
// indexed, From reserved and its capacity reported) from the elements, with
// the progress lines and the growth of the edge arrays of the build element
// by element, and the same edges, numbers and directions. Sets Type 0 for
// the elements with a corner node. Returns false, with nothing of the
// graph changed, where that build would report an error or meet repeated
// numbers: an element that gives edges has a corner outside the list or of
// a negative number, or a side between two nodes of one number or at one
// place.
bool BuildEdgesOverThreads(TMeshGraph* graph, TElementList* elements, int debug);

// The progress line of the build: counter of total elements, edges so far.
void WriteEdgesMade(int counter, int total, int edges);

} // namespace floodlib
