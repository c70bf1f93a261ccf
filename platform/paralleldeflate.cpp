/*
 * Splits a stream into fixed chunks, compresses each on a std::async thread as a raw deflate piece
 * primed with the preceding 32 KiB, and hands the pieces to the sink in input order. run reads one
 * chunk ahead to know which piece is last, keeps at most m_threads pieces in work by delivering
 * the oldest when full, and joins the pieces' CRCs with crc32_combine.
 */
#include "platform/paralleldeflate.h"

#include <QByteArray>
#include <QThread>
#include <algorithm>
#include <deque>
#include <future>
#include <system_error>
#include <zlib.h>

namespace {

constexpr qsizetype kWindow = 32 * 1024;

struct Piece {
    QByteArray input; // the dictionary, then the chunk's own bytes
    qsizetype dictionary = 0;
    bool last = false;
    QByteArray output;
    quint32 crc = 0;
    bool ok = false;

    qsizetype size() const { return input.size() - dictionary; }
};

void compress(Piece& piece, int level) {
    z_stream z{};
    // Negative window bits give raw deflate with no zlib header or trailer, as zip members store
    // it.
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    auto* data = reinterpret_cast<Bytef*>(piece.input.data());
    const uInt size = uInt(piece.size());
    if (piece.dictionary > 0 && deflateSetDictionary(&z, data, uInt(piece.dictionary)) != Z_OK) {
        deflateEnd(&z);
        return;
    }
    // Room for the worst case and the sync-flush marker; grown should zlib still ask for more.
    piece.output.resize(qsizetype(deflateBound(&z, size)) + 64);
    z.next_in = data + piece.dictionary;
    z.avail_in = size;
    // Sync flush ends a middle piece on a byte boundary without a final block, so the next piece's
    // bytes follow directly.
    const int flush = piece.last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(piece.output.data()) + z.total_out;
        z.avail_out = uInt(piece.output.size() - qsizetype(z.total_out));
        const int r = deflate(&z, flush);
        if (r == Z_STREAM_ERROR)
            break;
        // After a sync flush, free output space means zlib flushed everything; a full buffer means
        // it may hold more, so the buffer doubles and deflate runs again with the same flush.
        const bool done = piece.last ? r == Z_STREAM_END : z.avail_out > 0;
        if (done) {
            piece.output.resize(qsizetype(z.total_out));
            // The CRC covers the chunk's own bytes only, not the dictionary.
            piece.crc = quint32(crc32(0, data + piece.dictionary, size));
            piece.ok = true;
            break;
        }
        piece.output.resize(piece.output.size() * 2);
    }
    deflateEnd(&z);
}

// Reads up to one chunk after the given dictionary; false when the device fails.
bool readChunk(QIODevice& in, const QByteArray& dictionary, Piece& piece) {
    piece.dictionary = dictionary.size();
    piece.input.resize(piece.dictionary + ParallelDeflate::kChunkBytes);
    std::copy(dictionary.begin(), dictionary.end(), piece.input.begin());
    qsizetype filled = piece.dictionary;
    // A read may return less than asked, so reading repeats until the chunk is full or the device
    // yields 0 bytes; a short chunk therefore happens only at the end.
    while (filled < piece.input.size()) {
        const qint64 n = in.read(piece.input.data() + filled, piece.input.size() - filled);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        filled += qsizetype(n);
    }
    piece.input.resize(filled);
    return true;
}

QByteArray windowBefore(const Piece& next) {
    // For a full 128 KiB chunk the next dictionary is its last 32 KiB; a shorter input gives all
    // of it, its own dictionary included.
    return next.input.right(qMin(kWindow, next.input.size()));
}

} // namespace

ParallelDeflate::ParallelDeflate(int level, int threads)
    : m_level(level), m_threads(threads > 0 ? threads : qBound(1, QThread::idealThreadCount(), kMaxThreads)) {
}

bool ParallelDeflate::run(QIODevice& in, const Sink& sink) {
    m_failure = Failure::None;
    m_failureText.clear();
    m_crc = quint32(crc32(0, nullptr, 0));
    m_inputBytes = 0;
    m_outputBytes = 0;
    std::deque<std::future<Piece>> inFlight;

    // Takes the oldest piece: the stream goes out strictly in input order.
    const auto deliver = [&](Piece piece) {
        if (!piece.ok) {
            m_failure = Failure::Compress;
            return false;
        }
        m_crc = quint32(crc32_combine(m_crc, piece.crc, piece.size()));
        m_inputBytes += piece.size();
        m_outputBytes += piece.output.size();
        if (!sink(piece.output.data(), piece.output.size())) {
            m_failure = Failure::Sink;
            return false;
        }
        return true;
    };
    const auto drainOne = [&] {
        Piece piece = inFlight.front().get();
        inFlight.pop_front();
        return deliver(std::move(piece));
    };

    Piece current;
    if (!readChunk(in, {}, current)) {
        m_failure = Failure::Read;
        return false;
    }
    for (;;) {
        // Reading one chunk ahead tells whether this one ends the stream.
        Piece next;
        if (!readChunk(in, windowBefore(current), next)) {
            m_failure = Failure::Read;
            return false; // the futures' destructors wait for the pieces still in work
        }
        current.last = next.size() == 0;
        // Empty input comes here too: a 0-byte chunk with Z_FINISH yields just a final empty
        // block, and the CRC stays at crc32's initial value.
        if (current.last && inFlight.empty()) { // a single chunk: no thread needed
            compress(current, m_level);
            return deliver(std::move(current));
        }
        const int level = m_level;
        try {
            inFlight.push_back(std::async(std::launch::async, [piece = std::move(current), level]() mutable {
                compress(piece, level);
                return std::move(piece);
            }));
        } catch (const std::system_error& e) {
            m_failure = Failure::Threads;
            m_failureText = QString::fromLocal8Bit(e.what());
            return false;
        }
        if (next.size() == 0)
            break;
        current = std::move(next);
        // With m_threads 4, once four pieces are in work the oldest is delivered before the next
        // one is queued, so memory stays bounded.
        while (qsizetype(inFlight.size()) >= m_threads)
            if (!drainOne())
                return false;
    }
    while (!inFlight.empty())
        if (!drainOne())
            return false;
    return m_failure == Failure::None;
}
