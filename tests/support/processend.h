#pragma once

#include "tests/support/everystatement.h"

// Runs the operation once to count its steps (its statements and file steps in one sequence, as
// refuseEachStatement counts them; it must succeed), then, for each step k, runs it on a fresh program
// folder in a child process that ends itself abruptly just before step k. After each, this process
// runs the next start's clean-up (runStartupCleanup) on that folder and checks what a bidder finds
// there: no row of the working or staging database names a missing file; no file stands in the
// project folder that neither the state before the operation nor the unfailed outcome holds; the
// rows of both databases and the files of the project folder equal one of those two states (zip
// files by their members). Returns the number of steps; otherwise fails the running test with every
// step that breaks this, and returns -1.
int endProcessAtEachStep(const RefusableOperation& operation);
