#pragma once

#include <QByteArray>
#include <functional>
#include <sys/types.h>

// A run in a child process, standing in for another copy of the program that is still at work and
// is then killed: `work` runs in a fork of this process, which keeps whatever it made and holds until
// end(), then leaves with _exit as a killed run does: no destructor runs, the kernel drops its locks.
class ChildRun {
public:
    explicit ChildRun(const std::function<QByteArray()>& work);
    ~ChildRun();
    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;

    // What `work` returned in the child; empty when the child could not run.
    QByteArray result() const { return m_result; }
    // Lets the child end and waits for it.
    void end();

private:
    pid_t m_pid = -1;
    int m_channel = -1; // the result comes over it; a byte back lets the child end
    QByteArray m_result;
};
