#pragma once

#include "tests/support/platform/programfolderfixture.h"

class TDM;

// A program folder (see ProgramFolderFixture) with a data module connected to it. The open-project
// state is reset.
class ProgramFixture : public ProgramFolderFixture {
public:
    explicit ProgramFixture(bool withDataModule = true);
    ~ProgramFixture();
};
