#pragma once
// Small text fixtures for the parameter and projection file tests: each test
// gets a fresh folder of its own below the working directory.

#include "support/test_files.h"

class TTextFixture : public TFolderFixture {
protected:
    TTextFixture() : TFolderFixture("fixture_") {}
};
