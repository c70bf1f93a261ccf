// The bid package's own compression: each member deflated at level 6, as the buyer's side expects.

#include "package/bidpackagewriter.h"
#include "package/packagesettings.h"
#include "tests/support/adapters/rawzip.h"
#include "tests/support/adapters/tempfiles.h"
#include "tests/support/platform/testmain.h"

#include <QTemporaryDir>

#include <cmath>
#include <zlib.h>

namespace {

// Text of words drawn with a long-tailed frequency from a fixed vocabulary: the deflate levels 1, 6
// and 9 make clearly different sizes of it.
QByteArray wordText(qsizetype size, quint32 seed) {
    quint32 state = seed;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    QList<QByteArray> vocabulary;
    for (int i = 0; i < 2000; ++i) {
        QByteArray word;
        const int length = 3 + static_cast<int>(next() % 7);
        for (int j = 0; j < length; ++j)
            word += static_cast<char>('a' + next() % 26);
        vocabulary.append(word);
    }
    QByteArray text;
    while (text.size() < size) {
        const double uniform = (next() % 1000000 + 1) / 1000000.0;
        text += vocabulary.at(static_cast<qsizetype>(1.0 / uniform) % vocabulary.size()) + ' ';
    }
    return text.left(size);
}

qsizetype rawDeflateSize(const QByteArray& data, int level) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return -1;
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const qsizetype size = static_cast<qsizetype>(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? size : -1;
}

} // namespace

class TestBidPackage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { loadPackageSettings(QString()); }

    // Each member's deflate stream (its stored size less the 12 bytes of the encryption header) is the
    // size that level 6 gives, far from what level 1 or 9 would give.
    void membersAreDeflatedAtLevelSix() {
        QTemporaryDir dir;
        const QByteArray envelope = wordText(60000, 7);
        const QByteArray signature = wordText(40000, 11);
        const QString ssk = writeTestFile(dir.filePath(QStringLiteral("包.SSK")), envelope);
        const QString sig = writeTestFile(dir.filePath(QStringLiteral("SigInfo.txt")), signature);
        const QString package = dir.filePath(QStringLiteral("包.bFile"));
        zipBidPackage(package, ssk, sig);

        const QList<RawZip::Entry> entries = RawZip::readDirectory(package);
        QCOMPARE(entries.size(), 2);
        const QList<QByteArray> contents{envelope, signature};
        for (int i = 0; i < 2; ++i) {
            const RawZip::Entry& entry = entries[i];
            QVERIFY(entry.encrypted());
            QCOMPARE(entry.method, quint16(8));
            const qsizetype stored = static_cast<qsizetype>(entry.compressedSize) - 12;
            const qsizetype fast = rawDeflateSize(contents[i], 1);
            const qsizetype six = rawDeflateSize(contents[i], 6);
            const qsizetype best = rawDeflateSize(contents[i], 9);
            // The fixture tells the levels apart by far more than any framing of the stream adds.
            QVERIFY2(fast - six > 400 && six - best > 150,
                     qPrintable(QStringLiteral("%1 %2 %3").arg(fast).arg(six).arg(best)));
            QVERIFY2(std::abs(stored - six) < (six - best) / 2,
                     qPrintable(
                         QStringLiteral("stored %1, level 6 %2, level 9 %3").arg(stored).arg(six).arg(best)));
        }
    }
};

VELMORANT_TEST_MAIN(TestBidPackage)
#include "tst_bidpackage.moc"
