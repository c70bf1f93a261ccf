#include "adapters/paralleldeflate.h"

#include <QByteArray>
#include <QThread>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {

constexpr qsizetype kWindow = 32 * 1024;
// A chunk without repeated strings whose bytes carry this many bits of information each (order 0)
// is noise: deflate would gain next to nothing on it, at a quarter of the speed or less. Stored
// blocks carry it above the first, Huffman-coded blocks above the second. Smaller chunks are
// deflated as they are.
constexpr double kStoredEntropy = 7.99;
constexpr double kHuffmanEntropy = 7.5;
constexpr qsizetype kNoiseCheckBytes = 16 * 1024;
// Positions that begin a repeat of four bytes, per position, from which matches are worth seeking.
constexpr double kRepeatShare = 1.0 / 256;

struct Chunk {
    qsizetype stream = 0;
    bool first = false;
    bool last = false;
    QByteArray input; // the dictionary, then the chunk's own bytes
    qsizetype dictionary = 0;
    QByteArray output;
    quint32 crc = 0;
    bool ok = false;
    bool outOfMemory = false; // why it is not ok, when that is the reason
    bool done = false;

    qsizetype size() const { return input.size() - dictionary; }
};

double entropyBitsPerByte(const uchar* data, qsizetype size) {
    if (size == 0)
        return 0;
    // Four tables: successive bytes do not wait on one counter.
    std::array<std::array<quint32, 256>, 4> counts{};
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4) {
        ++counts[0][data[i]];
        ++counts[1][data[i + 1]];
        ++counts[2][data[i + 2]];
        ++counts[3][data[i + 3]];
    }
    for (; i < size; ++i)
        ++counts[0][data[i]];
    double sum = 0;
    for (int b = 0; b < 256; ++b) {
        const quint32 n = counts[0][b] + counts[1][b] + counts[2][b] + counts[3][b];
        if (n > 0)
            sum += double(n) * std::log2(double(n));
    }
    return std::log2(double(size)) - sum / double(size);
}

// Whether at least kRepeatShare of the chunk's positions begin four bytes that came shortly before
// (within the deflate window, the dictionary included), as a quick match finder with one candidate
// per hash sees them. Compressible data answers after a few hundred bytes.
bool repeatsEnough(const uchar* data, qsizetype dictionary, qsizetype size) {
    constexpr int kHashBits = 12;
    std::array<quint32, 1 << kHashBits> last{}; // position + 1
    const qsizetype end = dictionary + size;
    const qsizetype enough = qsizetype(double(size) * kRepeatShare) + 1;
    qsizetype repeats = 0;
    for (qsizetype i = 0; i + 4 <= end; ++i) {
        quint32 v;
        std::memcpy(&v, data + i, 4);
        const quint32 h = (v * 2654435761u) >> (32 - kHashBits);
        const qsizetype candidate = qsizetype(last[h]) - 1;
        last[h] = quint32(i + 1);
        if (i >= dictionary && candidate >= 0 && i - candidate <= kWindow &&
            std::memcmp(data + candidate, data + i, 4) == 0 && ++repeats >= enough)
            return true;
    }
    return false;
}

// One worker's deflate streams, made once and reset for every chunk.
class Compressors {
public:
    explicit Compressors(int level) : m_level(level) {}
    ~Compressors() {
        for (auto& [z, ready] : m_streams)
            if (ready)
                deflateEnd(&z);
    }
    Compressors(const Compressors&) = delete;
    Compressors& operator=(const Compressors&) = delete;

    void compress(Chunk& chunk) {
        auto* data = reinterpret_cast<Bytef*>(chunk.input.data());
        const uInt size = uInt(chunk.size());
        const Kind kind = choose(data, chunk.dictionary, size);
        z_stream* z = stream(kind, &chunk.outOfMemory);
        if (!z)
            return;
        // Stored and Huffman-coded blocks refer to nothing before them.
        if (kind == Full && chunk.dictionary > 0 &&
            deflateSetDictionary(z, data, uInt(chunk.dictionary)) != Z_OK)
            return;
        // Room for the worst case and the sync-flush marker; grown should zlib still ask for more.
        chunk.output.resize(qsizetype(deflateBound(z, size)) + 64);
        z->next_in = data + chunk.dictionary;
        z->avail_in = size;
        const int flush = chunk.last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            z->next_out = reinterpret_cast<Bytef*>(chunk.output.data()) + z->total_out;
            z->avail_out = uInt(chunk.output.size() - qsizetype(z->total_out));
            const int r = deflate(z, flush);
            if (r == Z_STREAM_ERROR)
                return;
            const bool done = chunk.last ? r == Z_STREAM_END : z->avail_out > 0;
            if (done)
                break;
            chunk.output.resize(chunk.output.size() * 2);
        }
        chunk.output.resize(qsizetype(z->total_out));
        chunk.crc = quint32(crc32(0, data + chunk.dictionary, size));
        chunk.ok = true;
    }

private:
    enum Kind { Full, Huffman, Stored };

    Kind choose(const uchar* data, qsizetype dictionary, qsizetype size) const {
        if (m_level == 0 || size < kNoiseCheckBytes || repeatsEnough(data, dictionary, size))
            return Full;
        const double entropy = entropyBitsPerByte(data + dictionary, size);
        return entropy >= kStoredEntropy ? Stored : entropy >= kHuffmanEntropy ? Huffman : Full;
    }

    z_stream* stream(Kind kind, bool* outOfMemory) {
        auto& [z, ready] = m_streams[kind];
        if (ready)
            return deflateReset(&z) == Z_OK ? &z : nullptr;
        const int level = kind == Stored ? 0 : m_level;
        const int strategy = kind == Huffman ? Z_HUFFMAN_ONLY : Z_DEFAULT_STRATEGY;
        z = z_stream{};
        const int made = deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, strategy);
        ready = made == Z_OK;
        *outOfMemory = made == Z_MEM_ERROR;
        return ready ? &z : nullptr;
    }

    int m_level;
    std::array<std::pair<z_stream, bool>, 3> m_streams{};
};

// Reads up to one chunk after the given dictionary; false when the device fails.
bool readChunk(QIODevice& in, const QByteArray& dictionary, Chunk& chunk) {
    chunk.dictionary = dictionary.size();
    chunk.input.resize(chunk.dictionary + ParallelDeflate::kChunkBytes);
    std::copy(dictionary.begin(), dictionary.end(), chunk.input.begin());
    qsizetype filled = chunk.dictionary;
    while (filled < chunk.input.size()) {
        const qint64 n = in.read(chunk.input.data() + filled, chunk.input.size() - filled);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        filled += qsizetype(n);
    }
    chunk.input.resize(filled);
    return true;
}

QByteArray windowBefore(const Chunk& next) {
    return next.input.right(qMin(kWindow, next.size()));
}

// The reading thread, the workers and the taker (the calling thread) meet here.
class Pipeline {
public:
    Pipeline(int level, int workers, qsizetype count, const ParallelDeflate::Opener& open)
        : m_level(level), m_workers(workers), m_count(count), m_open(open),
          m_maxInFlight(size_t(workers) * ParallelDeflate::kChunksPerWorker) {}

    ~Pipeline() { stop(); }

    // Starts the threads; false (all stopped again) when one cannot start.
    bool start(QString* why) {
        try {
            for (int i = 0; i < m_workers; ++i)
                m_threads.emplace_back([this] { work(); });
            m_threads.emplace_back([this] { read(); });
            return true;
        } catch (const std::system_error& e) {
            *why = QString::fromLocal8Bit(e.what());
            stop();
            return false;
        }
    }

    // The next chunk in order: null at the end or when reading failed (readFailure() tells).
    std::shared_ptr<Chunk> take() {
        std::unique_lock lock(m_mutex);
        m_chunkDone.wait(lock, [&] {
            return m_readFailure != ParallelDeflate::Failure::None ||
                   (!m_order.empty() && m_order.front()->done) || (m_readingDone && m_order.empty());
        });
        if (m_readFailure != ParallelDeflate::Failure::None || m_order.empty())
            return {};
        std::shared_ptr<Chunk> chunk = std::move(m_order.front());
        m_order.pop_front();
        m_room.notify_one();
        return chunk;
    }

    // Ends every thread (when they are not done already: at once, the work in hand dropped).
    void stop() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_work.notify_all();
        m_room.notify_all();
        for (std::thread& t : m_threads)
            t.join();
        m_threads.clear();
    }

    ParallelDeflate::Failure readFailure() const {
        const std::lock_guard lock(m_mutex);
        return m_readFailure;
    }
    qsizetype failedStream() const {
        const std::lock_guard lock(m_mutex);
        return m_failedStream;
    }

private:
    void work() {
        Compressors compressors(m_level);
        for (;;) {
            std::shared_ptr<Chunk> chunk;
            {
                std::unique_lock lock(m_mutex);
                m_work.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
                if (m_stopping)
                    return;
                chunk = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            try {
                compressors.compress(*chunk);
            } catch (const std::bad_alloc&) {
                chunk->ok = false;
                chunk->outOfMemory = true;
            } catch (const std::exception&) {
                chunk->ok = false;
            }
            bool next = false; // the taker waits only for the chunk next in order
            {
                const std::lock_guard lock(m_mutex);
                chunk->done = true;
                next = !m_order.empty() && m_order.front() == chunk;
            }
            if (next)
                m_chunkDone.notify_one();
        }
    }

    // Hands a chunk on; false when the run is stopping.
    bool publish(std::shared_ptr<Chunk> chunk) {
        {
            std::unique_lock lock(m_mutex);
            m_room.wait(lock, [&] { return m_stopping || m_order.size() < m_maxInFlight; });
            if (m_stopping)
                return false;
            m_order.push_back(chunk);
            m_jobs.push_back(std::move(chunk));
        }
        m_work.notify_one();
        return true;
    }

    void failReading(ParallelDeflate::Failure failure, qsizetype stream) {
        {
            const std::lock_guard lock(m_mutex);
            m_readFailure = failure;
            m_failedStream = stream;
        }
        m_chunkDone.notify_all();
    }

    void read() {
        try {
            readAll();
        } catch (const std::exception&) { // no memory left for a chunk
            failReading(ParallelDeflate::Failure::Memory, -1);
        }
    }

    void readAll() {
        for (qsizetype index = 0; index < m_count; ++index) {
            const std::shared_ptr<QIODevice> in = m_open(index);
            if (!in)
                return failReading(ParallelDeflate::Failure::Open, index);
            auto current = std::make_shared<Chunk>();
            current->stream = index;
            current->first = true;
            if (!readChunk(*in, {}, *current))
                return failReading(ParallelDeflate::Failure::Read, index);
            for (;;) {
                // Reading one chunk ahead tells whether this one ends the stream.
                auto next = std::make_shared<Chunk>();
                next->stream = index;
                if (!readChunk(*in, windowBefore(*current), *next))
                    return failReading(ParallelDeflate::Failure::Read, index);
                current->last = next->size() == 0;
                if (!publish(std::move(current)))
                    return;
                if (next->size() == 0)
                    break;
                current = std::move(next);
            }
        }
        {
            const std::lock_guard lock(m_mutex);
            m_readingDone = true;
        }
        m_chunkDone.notify_all();
    }

    const int m_level;
    const int m_workers;
    const qsizetype m_count;
    const ParallelDeflate::Opener& m_open;
    const size_t m_maxInFlight;

    mutable std::mutex m_mutex;
    std::condition_variable m_work;             // a job is waiting, or the run stops
    std::condition_variable m_room;             // fewer chunks in flight, or the run stops
    std::condition_variable m_chunkDone;        // a chunk is compressed, reading ended or failed
    std::deque<std::shared_ptr<Chunk>> m_order; // in flight, in stream order
    std::deque<std::shared_ptr<Chunk>> m_jobs;  // waiting for a worker
    bool m_stopping = false;
    bool m_readingDone = false;
    ParallelDeflate::Failure m_readFailure = ParallelDeflate::Failure::None;
    qsizetype m_failedStream = -1;
    std::vector<std::thread> m_threads;
};

} // namespace

ParallelDeflate::ParallelDeflate(int level, int threads)
    : m_level(level), m_threads(threads > 0 ? threads : qBound(1, QThread::idealThreadCount(), kMaxThreads)) {
}

bool ParallelDeflate::run(qsizetype count, const Opener& open, Receiver& receiver) {
    m_failure = Failure::None;
    m_failedStream = -1;
    m_failureText.clear();
    m_crc = quint32(crc32(0, nullptr, 0));
    m_inputBytes = 0;
    m_outputBytes = 0;

    Pipeline pipeline(m_level, m_threads, count, open);
    if (!pipeline.start(&m_failureText)) {
        m_failure = Failure::Threads;
        return false;
    }
    const auto fail = [&](Failure failure, qsizetype stream) {
        pipeline.stop();
        // A read that failed is the cause, also of a receiver that failed meanwhile.
        m_failure = pipeline.readFailure() != Failure::None ? pipeline.readFailure() : failure;
        m_failedStream = pipeline.readFailure() != Failure::None ? pipeline.failedStream() : stream;
        return false;
    };
    for (;;) {
        const std::shared_ptr<Chunk> chunk = pipeline.take();
        if (!chunk)
            break;
        if (!chunk->ok)
            return fail(chunk->outOfMemory ? Failure::Memory : Failure::Compress, chunk->stream);
        if (chunk->first) {
            m_crc = quint32(crc32(0, nullptr, 0));
            m_inputBytes = 0;
            m_outputBytes = 0;
            if (!receiver.begin(chunk->stream))
                return fail(Failure::Sink, chunk->stream);
        }
        m_crc = quint32(crc32_combine(m_crc, chunk->crc, chunk->size()));
        m_inputBytes += chunk->size();
        m_outputBytes += chunk->output.size();
        if (!receiver.data(chunk->output.data(), chunk->output.size()))
            return fail(Failure::Sink, chunk->stream);
        if (chunk->last && !receiver.end(chunk->stream, m_crc, m_inputBytes, m_outputBytes))
            return fail(Failure::Sink, chunk->stream);
    }
    pipeline.stop();
    if (pipeline.readFailure() != Failure::None) {
        m_failure = pipeline.readFailure();
        m_failedStream = pipeline.failedStream();
        return false;
    }
    return true;
}

namespace {
class SinkReceiver : public ParallelDeflate::Receiver {
public:
    explicit SinkReceiver(const ParallelDeflate::Sink& sink) : m_sink(sink) {}
    bool begin(qsizetype) override { return true; }
    bool data(char* bytes, qint64 size) override { return m_sink(bytes, size); }
    bool end(qsizetype, quint32, qint64, qint64) override { return true; }

private:
    const ParallelDeflate::Sink& m_sink;
};
} // namespace

bool ParallelDeflate::run(QIODevice& in, const Sink& sink) {
    SinkReceiver receiver(sink);
    // The device stays the caller's.
    const Opener open = [&in](qsizetype) { return std::shared_ptr<QIODevice>(&in, [](QIODevice*) {}); };
    return run(1, open, receiver);
}
