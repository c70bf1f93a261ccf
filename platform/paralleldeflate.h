#pragma once

#include <QIODevice>
#include <QString>
#include <QtGlobal>
#include <functional>

// Deflates one stream on several cores. The input is cut into chunks; each chunk is compressed on a
// thread of its own with the 32 KiB before it as dictionary and ends on a byte boundary (sync flush),
// the last one with the final block, so the pieces joined in order are one raw deflate stream that
// any inflater reads. Only a few chunks are in memory at once; output reaches the sink in order.
class ParallelDeflate {
public:
    static constexpr qint64 kChunkBytes = 128 * 1024;
    // By default one thread per core, at most this many: beyond it the disk is the limit, and every
    // chunk in flight holds memory.
    static constexpr int kMaxThreads = 16;

    // Takes the next piece of the compressed stream; may change the bytes in place (a cipher does).
    using Sink = std::function<bool(char* data, qint64 size)>;
    enum class Failure { None, Read, Compress, Sink, Threads };

    // level as zlib takes it (-1: its default); threads <= 0: one per core, up to kMaxThreads.
    explicit ParallelDeflate(int level, int threads = 0);

    // Compresses everything the device yields until its end. A read failure stops the run at once:
    // nothing more goes to the sink, and the failure is Read.
    bool run(QIODevice& in, const Sink& sink);

    Failure failure() const { return m_failure; }
    QString failureText() const { return m_failureText; } // the system's words, for Threads
    quint32 crc() const { return m_crc; }                 // CRC-32 of the input
    qint64 inputBytes() const { return m_inputBytes; }
    qint64 outputBytes() const { return m_outputBytes; }

private:
    int m_level;
    int m_threads;
    Failure m_failure = Failure::None;
    QString m_failureText;
    quint32 m_crc = 0;
    qint64 m_inputBytes = 0;
    qint64 m_outputBytes = 0;
};
