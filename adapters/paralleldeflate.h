#pragma once

#include <QIODevice>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

// Deflates a series of streams on a fixed pool of worker threads. A reading thread opens the streams
// one after another and cuts each into chunks; a worker compresses each chunk with the 32 KiB of its
// stream before it as dictionary and ends it on a byte boundary (sync flush), the stream's last one
// with the final block, so the pieces joined in order are one raw deflate stream that any inflater
// reads. More chunks are in flight than there are workers, and the pipeline runs on across the
// streams' boundaries; the calling thread takes the pieces in order. A chunk whose bytes look like
// noise (compressed or encrypted data) is not searched for matches: near-random bytes go into stored
// blocks, bytes with a little order (such as JPEG) into Huffman-coded blocks; the choice depends
// on the chunk's bytes alone, so the output is the same for any number of threads. Memory stays
// bounded by the chunks in flight.
class ParallelDeflate {
public:
    static constexpr qint64 kChunkBytes = 128 * 1024;
    // By default one worker per core, at most this many: beyond it the disk is the limit, and every
    // chunk in flight holds memory.
    static constexpr int kMaxThreads = 16;
    // Chunks in flight (read, in work or waiting to be taken) per worker.
    static constexpr int kChunksPerWorker = 4;

    enum class Failure { None, Open, Read, Compress, Sink, Threads, Memory };

    // Opens stream `index` on the reading thread; null when it cannot (Failure::Open).
    using Opener = std::function<std::shared_ptr<QIODevice>(qsizetype index)>;
    // Takes the streams in order on the calling thread; false from any call ends the run (Sink).
    class Receiver {
    public:
        virtual ~Receiver() = default;
        virtual bool begin(qsizetype index) = 0;
        // The next piece of the stream's deflate data; may change the bytes in place (a cipher does).
        virtual bool data(char* bytes, qint64 size) = 0;
        virtual bool end(qsizetype index, quint32 crc, qint64 inputBytes, qint64 outputBytes) = 0;
    };
    // Takes the next piece of a single stream.
    using Sink = std::function<bool(char* data, qint64 size)>;

    // level as zlib takes it (-1: its default); threads <= 0: one per core, up to kMaxThreads.
    explicit ParallelDeflate(int level, int threads = 0);

    // Deflates streams 0 to count - 1. A failure stops the run at once: nothing more reaches the
    // receiver. When reading failed, that is the failure reported, also when the receiver failed
    // meanwhile. Nothing is thrown; every thread has ended when this returns.
    bool run(qsizetype count, const Opener& open, Receiver& receiver);
    // Compresses everything the device yields until its end.
    bool run(QIODevice& in, const Sink& sink);

    Failure failure() const { return m_failure; }
    qsizetype failedStream() const { return m_failedStream; }
    QString failureText() const { return m_failureText; } // the system's words, for Threads

    // Of the last stream of a run.
    quint32 crc() const { return m_crc; } // CRC-32 of the input
    qint64 inputBytes() const { return m_inputBytes; }
    qint64 outputBytes() const { return m_outputBytes; }

private:
    int m_level;
    int m_threads;
    Failure m_failure = Failure::None;
    qsizetype m_failedStream = -1;
    QString m_failureText;
    quint32 m_crc = 0;
    qint64 m_inputBytes = 0;
    qint64 m_outputBytes = 0;
};
