/*
 * Unpacks and packs zip archives through libarchive. extract reads the archive twice: the first
 * pass checks every member's name, type and route through the target without writing, and the
 * second creates folders and writes files. zipFolder lists a folder's files, and zipMembers packs
 * them with DeflateZipWriter when their total size fits it, or else with ZipWriter. ZipWriter
 * needs open, then addFile per member, then close, which patches the finished file so every name
 * is flagged as UTF-8.
 */
#include "platform/ziparchive.h"

#include "platform/deflatezipwriter.h"
#include "platform/filebeside.h"
#include "platform/textcodec.h"
#include "platform/zipnameflag.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>
#include <langinfo.h>
#include <vector>

namespace ZipArchive {

namespace {

// Each member header costs one read block, also for a member that is skipped: blocks stay small.
constexpr size_t kReadBlock = 64 * 1024;
// 1 MiB: the copy buffer for each member and the writer's block size.
constexpr qint64 kCopyBlock = 1 << 20;

// libarchive converts names through the locale's character set; names on disk are UTF-8.
void ensureUtf8Locale() {
    // The static initializer runs once per process, so the locale is checked and changed at most
    // once.
    static const bool done = [] {
        const char* codeset = nl_langinfo(CODESET);
        if (!codeset || std::strcmp(codeset, "UTF-8") != 0)
            std::setlocale(LC_CTYPE, "C.UTF-8");
        return true;
    }();
    (void)done;
}

// A null error pointer lets callers ignore the reason.
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

QString archiveError(archive* a) {
    const char* text = archive_error_string(a);
    return text ? QString::fromUtf8(text) : QStringLiteral("未知错误");
}

// A reader over one zip file. Names are left as stored (see memberName).
class Reader {
public:
    // Owns the libarchive handle; copying is deleted so the handle is freed exactly once.
    Reader() : m_a(archive_read_new()) {}
    ~Reader() { archive_read_free(m_a); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool open(const QString& path, QString* error) {
        if (archive_read_support_format_zip(m_a) != ARCHIVE_OK) {
            setError(error, archiveError(m_a));
            return false;
        }
        if (archive_read_open_filename(m_a, QFile::encodeName(path).constData(), kReadBlock) != ARCHIVE_OK) {
            setError(error, QStringLiteral("无法打开压缩文件：") + archiveError(m_a));
            return false;
        }
        return true;
    }

    // 1: a member is current; 0: end of archive; -1: the archive is damaged.
    int next(archive_entry** entry, QString* error) {
        // A warning still yields a member; only other failures count as damage.
        const int r = archive_read_next_header(m_a, entry);
        if (r == ARCHIVE_EOF)
            return 0;
        if (r == ARCHIVE_OK || r == ARCHIVE_WARN)
            return 1;
        setError(error, QStringLiteral("压缩文件已损坏：") + archiveError(m_a));
        return -1;
    }

    archive* handle() const { return m_a; }

private:
    archive* m_a;
};

// A folder entry such as "./" stands for the target folder itself.
bool namesTargetItself(const QString& name) {
    // Examples: "./" and "./." give true; "a/./" gives false. A name with no parts also gives
    // true, since all_of over nothing holds.
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::all_of(parts.begin(), parts.end(), [](const QString& p) { return p == QStringLiteral("."); });
}

// Without a character set given, libarchive hands a name without the UTF-8 flag over as stored.
// Info-ZIP on Linux stores UTF-8 without the flag, Chinese Windows stores GBK: a name that is valid
// UTF-8 is taken as UTF-8, any other as GBK.
QString memberName(archive_entry* entry) {
    // A member without a name gives an empty text, which safeMemberPath then rejects as unsafe.
    const char* name = archive_entry_pathname(entry);
    if (!name)
        return {};
    const QByteArray stored(name);
    return isValidUtf8(stored) ? QString::fromUtf8(stored) : decodeGb18030(stored);
}

// Checks one member; returns its safe relative path or an empty text with the reason.
QString checkedMember(archive_entry* entry, QString* error) {
    const QString name = memberName(entry);
    // Links are refused outright, whatever their target.
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) ||
        archive_entry_filetype(entry) == AE_IFLNK) {
        setError(error, QStringLiteral("压缩文件含有链接：") + name);
        return {};
    }
    const auto type = archive_entry_filetype(entry);
    // Type 0 (no type recorded) is accepted along with files and folders.
    if (type != AE_IFREG && type != AE_IFDIR && type != 0) {
        setError(error, QStringLiteral("压缩文件含有特殊文件：") + name);
        return {};
    }
    const QString path = safeMemberPath(name);
    if (!path.isEmpty())
        return path;
    // Only a folder may name the target itself; it is returned as "." so callers can skip it.
    if (type == AE_IFDIR && namesTargetItself(name))
        return QStringLiteral(".");
    setError(error, QStringLiteral("压缩文件成员路径不安全：") + name);
    return {};
}

// True when a folder on the member's way below root already exists as a link: folders must not be
// created through it. The member's own name may be a link; it is replaced by a plain file.
bool passesExistingLink(const QString& root, const QString& memberPath, bool isFolder) {
    // For a file the last part is its own name and is not walked. Example: "a/b/c.txt" checks
    // root/a, then root/a/b.
    QStringList parts = memberPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!isFolder && !parts.isEmpty())
        parts.removeLast();
    QString path = root;
    for (const QString& part : std::as_const(parts)) {
        path += QLatin1Char('/') + part;
        const QFileInfo info(path);
        if (info.isSymLink())
            return true;
        // Nothing deeper can exist below a missing folder, so the walk stops there.
        if (!info.exists())
            return false;
    }
    return false;
}

bool isInside(const QString& canonicalPath, const QString& canonicalRoot) {
    // The appended '/' keeps "/t/xy" from counting as inside "/t/x".
    return canonicalPath == canonicalRoot || canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}

bool writeMember(archive* a, archive_entry* entry, const QString& target, QString* error) {
    QFile out(target);
    // Truncate overwrites an existing file of the same name.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        setError(error, QStringLiteral("无法写入文件：") + target);
        return false;
    }
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    qint64 written = 0;
    for (;;) {
        const int r = archive_read_data_block(a, &block, &size, &offset);
        if (r == ARCHIVE_EOF)
            break;
        // Any result but OK, warnings included, abandons the member.
        if (r != ARCHIVE_OK) { // a warning here is a bad CRC: the data is damaged
            setError(error, QStringLiteral("解压文件失败：") + archiveError(a));
            return false;
        }
        // A block that starts past what was written leaves a hole; seeking there leaves those
        // bytes to the file system.
        if (offset > written) { // a sparse gap
            if (!out.seek(offset)) {
                setError(error, QStringLiteral("无法写入文件：") + target);
                return false;
            }
            written = offset;
        }
        if (size > 0 &&
            out.write(static_cast<const char*>(block), static_cast<qint64>(size)) != qint64(size)) {
            setError(error, QStringLiteral("无法写入文件：") + target);
            return false;
        }
        written += static_cast<qint64>(size);
    }
    // Extends the file when the data ended in a hole that no later write reached.
    if (out.size() < written)
        out.resize(written);
    if (archive_entry_mtime_is_set(entry)) {
        // Only the modification time is restored; it is whole seconds.
        const QDateTime modified = QDateTime::fromSecsSinceEpoch(archive_entry_mtime(entry));
        out.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    return true;
}

} // namespace

// Rejects absolute and drive-letter names and any ".." or NUL part; drops "." and empty parts.
// Examples: "./a//b" gives "a/b", "a\b" gives "a/b", "a/../b" and "C:x" give empty text, and "."
// alone gives empty text too.
QString safeMemberPath(const QString& name) {
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')))
        return {};
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter())
        return {};
    QStringList parts;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QStringLiteral("."))
            continue;
        if (part == QStringLiteral("..") || part.contains(QChar(0)))
            return {};
        parts.append(part);
    }
    return parts.join(QLatin1Char('/'));
}

namespace {

// Reads the archive's members in order, each with its checked path, until visit returns false (with
// its error set) or the archive ends (true).
bool forEachMember(const QString& archivePath, QString* error,
                   const std::function<bool(archive*, archive_entry*, const QString&)>& visit) {
    // Each call opens the archive afresh, so extract's two passes read the file twice.
    Reader reader;
    if (!reader.open(archivePath, error))
        return false;
    archive_entry* entry = nullptr;
    for (;;) {
        const int r = reader.next(&entry, error);
        if (r < 0)
            return false;
        if (r == 0)
            return true;
        const QString path = checkedMember(entry, error);
        // An unsafe member ends the walk; visit must read or skip the member's data before
        // returning.
        if (path.isEmpty() || !visit(reader.handle(), entry, path))
            return false;
    }
}

} // namespace

bool extract(const QString& archivePath, const QString& targetFolder, QString* error,
             const MemberFilter& filter) {
    ensureUtf8Locale();

    // First pass: check every member before anything is written, also against links that the
    // target folder already holds.
    const QString existingRoot = QFileInfo(targetFolder).canonicalFilePath();
    const bool checked =
        forEachMember(archivePath, error, [&](archive* a, archive_entry* entry, const QString& path) {
            // Members the filter drops are not checked, except ".", which always is.
            if (!existingRoot.isEmpty() && (!filter || path == QStringLiteral(".") || filter(path)) &&
                passesExistingLink(existingRoot, path, archive_entry_filetype(entry) == AE_IFDIR)) {
                setError(error, QStringLiteral("压缩文件成员路径经过链接：") + path);
                return false;
            }
            // Skipping the data moves the reader to the next header.
            archive_read_data_skip(a);
            return true;
        });
    if (!checked)
        return false;

    if (!QDir().mkpath(targetFolder)) {
        setError(error, QStringLiteral("无法创建文件夹：") + targetFolder);
        return false;
    }
    // Resolved only after mkpath, so the second pass works against the real folder.
    const QString root = QFileInfo(targetFolder).canonicalFilePath();
    // Consecutive members in one folder share a single canonical-path check.
    QString checkedFolder; // the last folder found inside the target

    return forEachMember(archivePath, error, [&](archive* a, archive_entry* entry, const QString& path) {
        if (path == QStringLiteral(".") || (filter && !filter(path))) {
            archive_read_data_skip(a);
            return true;
        }
        const QString target = root + QLatin1Char('/') + path;
        const bool isFolder = archive_entry_filetype(entry) == AE_IFDIR;
        const QString folder = isFolder ? target : QFileInfo(target).path();
        // Checked again here because the first pass skipped this when the target did not exist.
        if (passesExistingLink(root, path, isFolder)) {
            setError(error, QStringLiteral("压缩文件成员路径经过链接：") + path);
            return false;
        }
        if (!QDir().mkpath(folder)) {
            setError(error, QStringLiteral("无法创建文件夹：") + folder);
            return false;
        }
        // A link already present in the target must not carry a member outside.
        if (folder != checkedFolder) {
            // Catches a folder that resolves outside the target through a link.
            if (!isInside(QFileInfo(folder).canonicalFilePath(), root)) {
                setError(error, QStringLiteral("压缩文件成员路径不安全：") + path);
                return false;
            }
            checkedFolder = folder;
        }
        if (isFolder) {
            archive_read_data_skip(a);
            return true;
        }
        // A link left at the member's own name is removed so the data goes into a plain file and
        // not the link's target.
        if (QFileInfo(target).isSymLink())
            QFile::remove(target);
        return writeMember(a, entry, target, error);
    });
}

namespace {

QDir folderRoot(const QString& folder) {
    // cleanPath makes the root's path comparable with the absolute paths that filesBelow finds.
    return QDir(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

// Every file below root, in all sub-folders, by its sorted relative path; `excluded` (the archive
// being written) left out.
QStringList filesBelow(const QDir& root, const QString& excluded) {
    QStringList files;
    // Hidden and system files are packed too; folders appear only through the files they hold.
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Compared by absolute path, so the archive being written is never packed into itself.
        if (QFileInfo(file).absoluteFilePath() != excluded)
            files.append(root.relativeFilePath(file));
    }
    // Sorting gives a stable member order whatever the directory listing order.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

// The destructor frees the libarchive handle, so replacing or resetting m_handle ends a half-done
// archive.
struct ZipWriter::Handle {
    archive* a = nullptr;
    QString path; // the archive itself
    std::vector<char> buffer;
    ~Handle() {
        if (a)
            archive_write_free(a);
    }
};

ZipWriter::ZipWriter() : ZipWriter(Options{}) {}

ZipWriter::ZipWriter(Options options) : m_options(std::move(options)) {}

ZipWriter::~ZipWriter() = default;

// Adds libarchive's own reason while a handle exists; after close resets the handle, only the
// given text is kept.
bool ZipWriter::fail(const QString& what) {
    m_error = what;
    if (m_handle && m_handle->a) {
        const char* text = archive_error_string(m_handle->a);
        if (text)
            m_error += QStringLiteral("：") + QString::fromUtf8(text);
    }
    return false;
}

bool ZipWriter::open(const QString& archivePath) {
    return open(archivePath, -1);
}

// A descriptor of 0 or more is written to instead of opening the path; the path is still kept for
// close's UTF-8 patch. Each call replaces any earlier handle.
bool ZipWriter::open(const QString& archivePath, int fd) {
    ensureUtf8Locale();
    m_error.clear();
    m_handle = std::make_unique<Handle>();
    m_handle->a = archive_write_new();
    archive* a = m_handle->a;
    if (archive_write_set_format_zip(a) != ARCHIVE_OK)
        return fail(QStringLiteral("不支持zip格式"));
    if (archive_write_set_format_option(a, "zip", "compression", "deflate") != ARCHIVE_OK)
        return fail(QStringLiteral("不支持deflate压缩"));
    if (archive_write_set_format_option(a, "zip", "hdrcharset", "UTF-8") != ARCHIVE_OK)
        return fail(QStringLiteral("不支持UTF-8文件名"));
    // A negative level leaves libarchive's default.
    if (m_options.compressionLevel >= 0) {
        const QByteArray level = QByteArray::number(m_options.compressionLevel);
        if (archive_write_set_format_option(a, "zip", "compression-level", level.constData()) != ARCHIVE_OK)
            return fail(QStringLiteral("不支持的压缩级别"));
    }
    // An empty passphrase writes no encryption.
    if (!m_options.passphrase.isEmpty()) {
        if (archive_write_set_format_option(a, "zip", "encryption", "zipcrypt") != ARCHIVE_OK)
            return fail(QStringLiteral("不支持zip加密"));
        if (archive_write_set_passphrase(a, m_options.passphrase.constData()) != ARCHIVE_OK)
            return fail(QStringLiteral("无法设置压缩文件密码"));
    }
    // Large writes (the default block is 10 KiB); no padding of the last block: the file ends with the
    // central directory.
    if (archive_write_set_bytes_per_block(a, int(kCopyBlock)) != ARCHIVE_OK ||
        archive_write_set_bytes_in_last_block(a, 1) != ARCHIVE_OK)
        return fail(QStringLiteral("无法创建压缩文件"));
    const int opened = fd >= 0 ? archive_write_open_fd(a, fd)
                               : archive_write_open_filename(a, QFile::encodeName(archivePath).constData());
    if (opened != ARCHIVE_OK)
        return fail(QStringLiteral("无法创建压缩文件：") + archivePath);
    // The buffer is allocated only after a successful open.
    m_handle->buffer.resize(static_cast<size_t>(kCopyBlock));
    m_handle->path = QFileInfo(archivePath).absoluteFilePath();
    return true;
}

bool ZipWriter::addFile(const QString& sourcePath, const QString& memberName) {
    if (!m_handle || !m_handle->a)
        return fail(QStringLiteral("压缩文件未打开"));
    QFile in(sourcePath);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("无法读取文件：") + sourcePath);
    const QFileInfo info(sourcePath);
    // The size is taken before reading and written into the header; a file that grows or shrinks
    // meanwhile fails below.
    const qint64 size = in.size();

    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname_utf8(entry, memberName.toUtf8().constData());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, size);
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    // Milliseconds are split for libarchive: 1500 ms gives 1 s and 500000000 ns.
    archive_entry_set_mtime(entry, static_cast<time_t>(modified / 1000),
                            static_cast<long>(modified % 1000) * 1000000);
    const int header = archive_write_header(m_handle->a, entry);
    // libarchive has taken the header, so the entry is freed at once, on failure too.
    archive_entry_free(entry);
    if (header != ARCHIVE_OK)
        return fail(QStringLiteral("无法写入压缩文件成员：") + memberName);

    char* buffer = m_handle->buffer.data();
    qint64 total = 0;
    for (;;) {
        const qint64 n = in.read(buffer, kCopyBlock);
        if (n < 0)
            return fail(QStringLiteral("无法读取文件：") + sourcePath);
        if (n == 0)
            break;
        // A short write counts as failure.
        if (archive_write_data(m_handle->a, buffer, static_cast<size_t>(n)) != n)
            return fail(QStringLiteral("无法写入压缩文件成员：") + memberName);
        total += n;
    }
    if (total != size)
        return fail(QStringLiteral("文件在压缩时被修改：") + sourcePath);
    if (archive_write_finish_entry(m_handle->a) != ARCHIVE_OK)
        return fail(QStringLiteral("无法写入压缩文件成员：") + memberName);
    return true;
}

// Must follow a successful open; the handle is freed before markAllNamesUtf8 reopens the finished
// file by its path.
bool ZipWriter::close() {
    if (!m_handle || !m_handle->a)
        return fail(QStringLiteral("压缩文件未打开"));
    const int r = archive_write_close(m_handle->a);
    if (r != ARCHIVE_OK)
        return fail(QStringLiteral("无法完成压缩文件"));
    const QString path = m_handle->path;
    m_handle.reset();
    if (!markAllNamesUtf8(path))
        return fail(QStringLiteral("无法完成压缩文件：") + path);
    return true;
}

bool zipMembers(const QString& archivePath, int fd, const QList<Member>& members,
                const ZipWriter::Options& options, QString* error) {
    // The sum of source sizes decides which writer packs them; an unreadable source counts as size
    // 0 here.
    qint64 content = 0;
    for (const Member& m : members)
        content += QFileInfo(m.source).size();
    // Works for either writer type; the first failing addFile stops the loop and its error text is
    // passed on.
    const auto written = [&](auto& writer, bool opened) {
        bool ok = opened;
        for (qsizetype i = 0; ok && i < members.size(); ++i)
            ok = writer.addFile(members[i].source, members[i].name);
        if (ok && writer.close())
            return true;
        setError(error, writer.errorString());
        return false;
    };
    if (DeflateZipWriter::fits(content)) {
        DeflateZipWriter writer(options.passphrase, options.compressionLevel);
        return written(writer, writer.open(fd));
    }
    // Used only when the content is too large for DeflateZipWriter.
    ZipWriter writer(options); // zip64 needed: libarchive writes it
    return written(writer, writer.open(archivePath, fd));
}

bool zipFolder(const QString& folder, const QString& archivePath, QString* error,
               const ZipWriter::Options& options) {
    // The archive is written beside its final path and takes that name only on commit, so a failed
    // pack leaves any existing file alone.
    FileBeside part(archivePath);
    if (!part.isOpen()) {
        setError(error, QStringLiteral("无法创建压缩文件：") + archivePath);
        return false;
    }
    const QDir root = folderRoot(folder);
    if (!root.exists()) {
        setError(error, QStringLiteral("文件夹不存在：") + folder);
        return false;
    }
    QList<Member> members;
    // Each member's name is its path below the folder, such as "sub/a.txt".
    for (const QString& relative : filesBelow(root, QFileInfo(part.path()).absoluteFilePath()))
        members.append({root.filePath(relative), relative});
    if (!zipMembers(part.path(), part.handle(), members, options, error))
        return false;
    if (!part.commit()) {
        setError(error, QStringLiteral("无法写入文件：") + archivePath);
        return false;
    }
    return true;
}

} // namespace ZipArchive
