#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// Writes a zip archive whose members are deflated on all cores (ParallelDeflate): a data descriptor
// after each member, extended-time and Unix-owner extra fields, the UTF-8 flag on every name. Zip64
// records appear only where they are needed: a zip64 extra field for a member whose size (or whose
// compressed size, at worst) passes 32 bits and for an offset past them, the zip64 end record with
// its locator when the count passes 16 bits or the central directory's offset or size 32 bits.
// With a passphrase, members are protected with the traditional PKWARE encryption. Only regular
// files are archived.
class DeflateZipWriter {
public:
    // An empty passphrase writes members without encryption; level -1 is zlib's default (6);
    // threads <= 0: one worker per core (ParallelDeflate).
    DeflateZipWriter(QByteArray passphrase, int compressionLevel, int threads = 0);
    ~DeflateZipWriter();
    DeflateZipWriter(const DeflateZipWriter&) = delete;
    DeflateZipWriter& operator=(const DeflateZipWriter&) = delete;

    // Writes into a file already open for writing (fd stays open). Fails on a level outside -1 to 9.
    bool open(int fd);
    struct File {
        QString source;
        QString name; // the member name, '/' separators
    };
    // Adds the files in order, deflated in one pipeline across them (reading, compressing and
    // writing overlap, also from one member to the next). Every source must be a regular file.
    bool addFiles(const QList<File>& files);
    bool addFile(const QString& sourcePath, const QString& memberName);
    // Writes the central directory; the file stays open.
    bool close();

    // The most a member of the given size can take in the archive: it decides between 32-bit and
    // zip64 size fields before the data is known. A member whose sizes outgrow the fields so
    // chosen is refused, never written with cut sizes. The default holds for any content; tests
    // put in one that does not.
    using SizeBound = qint64 (*)(qint64 size, bool encrypted);
    static qint64 compressedBound(qint64 size, bool encrypted);
    void setCompressedBound(SizeBound bound) { m_bound = bound; }

    QString errorString() const { return m_error; }

private:
    struct CentralEntry {
        QByteArray name;
        quint16 flags = 0;
        quint16 dosTime = 0;
        quint16 dosDate = 0;
        quint32 mtime = 0;
        quint32 crc = 0;
        bool zip64 = false; // sizes in a zip64 extra field, here and in the local header
        qint64 compressedSize = 0;
        qint64 size = 0;
        qint64 offset = 0;
    };

    class MemberWriter;

    bool fail(const QString& what);
    bool put(const char* bytes, qint64 size);
    bool put(const QByteArray& bytes);
    bool flush();
    void startWriteBack();

    QByteArray m_passphrase;
    int m_level;
    int m_threads;
    SizeBound m_bound = &DeflateZipWriter::compressedBound;
    QFile m_out;
    QByteArray m_pending; // output waiting for one large write
    qint64 m_written = 0; // bytes of the archive so far, pending ones included
    qint64 m_writeBackFrom = 0;
    QList<CentralEntry> m_entries;
    QString m_error;
};
