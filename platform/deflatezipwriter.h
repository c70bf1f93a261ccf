#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// Writes a zip archive whose members are deflated on all cores (ParallelDeflate), laid out as the
// libarchive writer lays it out (data descriptor after each member, extended-time and Unix-owner
// extra fields, UTF-8 flag on every name). With a passphrase, members are protected with the
// traditional PKWARE encryption; its cipher keeps the key schedule's CRC in a table lookup per byte
// (libarchive calls into zlib twice per byte for it). Archives that need zip64 (4 GiB and more) are
// not written: fits() tells beforehand.
class DeflateZipWriter {
public:
    // An empty passphrase writes members without encryption; level -1 is zlib's default (6).
    DeflateZipWriter(QByteArray passphrase, int compressionLevel);
    ~DeflateZipWriter();
    DeflateZipWriter(const DeflateZipWriter&) = delete;
    DeflateZipWriter& operator=(const DeflateZipWriter&) = delete;

    // Whether members of this many bytes in all fit an archive without zip64.
    static bool fits(qint64 contentBytes);

    // Writes into a file already open for writing (fd stays open).
    bool open(int fd);
    bool addFile(const QString& sourcePath, const QString& memberName);
    // Writes the central directory; the file stays open.
    bool close();

    QString errorString() const { return m_error; }

private:
    struct CentralEntry {
        QByteArray name;
        quint16 flags = 0;
        quint16 dosTime = 0;
        quint16 dosDate = 0;
        quint32 mtime = 0;
        quint32 crc = 0;
        quint32 compressedSize = 0;
        quint32 size = 0;
        quint32 offset = 0;
    };

    bool fail(const QString& what);
    bool put(const QByteArray& bytes);
    bool flush();

    QByteArray m_passphrase;
    int m_level;
    QFile m_out;
    QByteArray m_pending; // output waiting for one large write
    qint64 m_written = 0; // bytes of the archive so far, pending ones included
    QList<CentralEntry> m_entries;
    QString m_error;
};
