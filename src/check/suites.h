#pragma once
// The check suites of floodcheck; each prints its cases and verdicts.

namespace floodlib {

void TestTools();
void TestXY();
void TestProfil();
void TestNodes();
void TestQuadTree();
void TestFile();
void TestTri();
void TestQHull();

} // namespace floodlib
