#pragma once

#include "tests/support/store/everystatement.h"

// Runs the operation once to count its steps (its statements and file steps in one sequence, as
// refuseEachStatement counts them; it must succeed), then, for each step k, runs it on a fresh program
// folder in a child process that ends itself abruptly (_exit) just before step k. After each, this
// process runs the next start's clean-up (runStartupCleanup) on that folder and checks what the bidder
// finds there: no row of the working or staging database names a missing file; no file stands in the
// project folder that neither the state before the operation nor the unfailed outcome holds; every row
// and file of the program folder equals one of those two states (zip files by their members); and
// each file written outside it is as before or as the unfailed run wrote it (missing or whole, never
// partial under its final name). Returns the number of steps; otherwise fails the running test with
// every step that breaks this, and returns -1.
int killAtEachStep(const RefusableOperation& operation);
