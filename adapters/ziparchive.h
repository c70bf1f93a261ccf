#pragma once

#include "adapters/unpacklimits.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// Zip archives, read with libarchive and written by the own writer (DeflateZipWriter). Members are
// streamed in blocks: no archive or member is ever held in memory whole.
namespace ZipArchive {

// Chooses which members to extract, by their relative path with '/' separators.
using MemberFilter = std::function<bool(const QString& memberPath)>;

// What becomes of the members that the filter does not choose.
enum class Unselected {
    Skipped, // not read at all
    Checked, // read and checked as an extraction would read them, then dropped
};

// Extracts the archive's members into targetFolder (created when missing), folders included, replacing
// files of the same names and giving each file its stored modification time.
//
// An archive is outside input. It is refused as a whole, before anything is written, when a member
// has an absolute path or a drive letter, a ".." component, is a link or a special file (a device or
// a named pipe), or would pass through a link that the target folder already holds, when its
// directory says that it unpacks past the limits (a member or the whole past the ratio, or more
// than the target's file system holds), and when the members read are not the ones the directory
// lists, by name and size (an archive with a second directory, or whose member headers say
// otherwise): the directory judged is the one unpacked. The data is held to the same limits while it
// is unpacked, so a directory that lies is refused at the latest when the data passes them. Names
// with the UTF-8 flag are read as UTF-8; others as UTF-8 when they are valid UTF-8 (Info-ZIP on
// Linux), else as GBK (archives made on Chinese Windows); '\' counts as a separator. Returns false
// with a reason in `error` when the archive is refused, cannot be read or a member cannot be
// written; an archive refused before writing leaves nothing behind, a failure while writing leaves
// what was written so far.
// Names pass through the process's character type, which start-up makes UTF-8; extracting never
// changes the locale (other threads may be running).
bool extract(const QString& archivePath, const QString& targetFolder, QString* error = nullptr,
             const MemberFilter& filter = {}, Unselected unselected = Unselected::Skipped,
             const Limits& limits = {});

// The relative path a member name stands for, '/'-separated, or an empty text when the name would
// lead outside the target folder (absolute, drive letter, ".." component) or names no file at all.
QString safeMemberPath(const QString& name);

// Writes a zip archive of any size: deflate on all cores, UTF-8 names with the language-encoding
// flag, each entry's size and modification time set, file data streamed in blocks (DeflateZipWriter).
class ZipWriter {
public:
    struct Options {
        // Deflate level 0 to 9; -1 is zlib's default (6).
        int compressionLevel = -1;
        // When not empty, every member is protected with the traditional PKWARE encryption.
        QByteArray passphrase;
    };

    ZipWriter();
    explicit ZipWriter(Options options);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Creates (or truncates) the archive file.
    bool open(const QString& archivePath);
    // Writes the archive into a file already open for writing (fd stays open).
    bool open(int fd);
    // Adds one regular file under the given member name ('/' separators).
    bool addFile(const QString& sourcePath, const QString& memberName);
    // Writes the central directory and closes the file (a file given by fd stays open).
    bool close();

    QString errorString() const { return m_error; }

private:
    bool fail(const QString& what);

    struct Handle;
    Options m_options;
    std::unique_ptr<Handle> m_handle;
    QString m_error;
};

// A file to put into an archive under a member name ('/' separators).
struct Member {
    QString source;
    QString name;
};

// Writes the members into a file already open for writing (fd stays open), as ZipWriter does. Every source
// must be a regular file (or a link to one): any other kind fails the whole archive, before anything is
// written, with the entry's name. Returns false with the reason in `error`; nothing is thrown.
bool zipMembers(int fd, const QList<Member>& members, const ZipWriter::Options& options, QString* error);

// Zips the folder's contents into archivePath. The archive is written into a new file beside the
// target (FileBeside) and renamed over it when complete, so a failure never leaves a damaged archive
// under the chosen name. The members are written by zipMembers; an entry below the folder that is
// neither a folder nor a regular file (a named pipe, a device, a link to one, a link to a folder, a
// broken link) fails the export with its name; links are not followed into folders. The program's
// own entries (isProgramPart: parts, work folders, journals) are left out with all they hold.
bool zipFolder(const QString& folder, const QString& archivePath, QString* error = nullptr,
               const ZipWriter::Options& options = {});

} // namespace ZipArchive
