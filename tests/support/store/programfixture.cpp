/*
 * Resets the open-project globals and, when asked, replaces the data module; destruction deletes
 * whatever data module is current.
 */
#include "tests/support/store/programfixture.h"

#include "store/datamodule.h"

ProgramFixture::ProgramFixture(bool withDataModule) {
    sCurPrjName.clear();
    sCurTypeIndex.clear();
    bPrjChanged = false;
    if (withDataModule) {
        delete DM;
        DM = new TDM;
    }
}

ProgramFixture::~ProgramFixture() {
    delete DM;
    DM = nullptr;
}
