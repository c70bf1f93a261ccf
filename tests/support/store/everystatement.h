#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>

class ProgramFixture;

// What one run of an operation gets: a fresh program folder with its data module, and an empty folder
// outside it for what the operation writes elsewhere (an exported file); the content of both counts.
struct OperationRun {
    ProgramFixture& program;
    QString outside;
};

// An operation that writes, for refuseEachStatement and killAtEachStep (killatstep.h).
struct RefusableOperation {
    // Makes the state the operation starts from; its steps are neither counted nor refused.
    std::function<void(OperationRun&)> prepare;
    // The operation; true when it reported success, false or an exception (what a window's handler
    // shows) when it reported failure. Boxes it shows go through the scripted dialogs, cleared before
    // each run: queue the answers here.
    std::function<bool(OperationRun&)> run;
    // What the operation refreshes before its own work, relative to the program folder (a file, a
    // folder or a database): each such path is judged on its own and may hold what it held before or a
    // part of what the unfailed run left there (entries missing, none that differs), whatever the
    // operation reported. For inputs that every user refills before use, such as the staging database
    // and the project's copy of it that the export writes before it zips.
    QStringList refreshed = {};
};

// Runs the operation once to count its steps, the statements the data module runs for it and its file
// steps in one sequence (it must succeed), then once for each of them with that step refused, every
// run on a fresh program folder. After a run that reported failure every row of every database and
// every file must be as before it; after one that reported success, as after the unfailed run: both
// as the operation left them (journal folders of file changes aside) and after the next start's
// clean-up (runStartupCleanup).
// Returns the number of steps; on a mismatch it fails the running test (then returns -1).
int refuseEachStatement(const RefusableOperation& operation);
