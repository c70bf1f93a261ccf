#include "adapters/ziparchive.h"

#include "adapters/deflatezipwriter.h"
#include "adapters/filebeside.h"
#include "adapters/programparts.h"
#include "adapters/textcodec.h"
#include "adapters/zipdirectory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <vector>

namespace ZipArchive {

namespace {

// Each member header costs one read block, also for a member that is skipped: blocks stay small.
constexpr size_t kReadBlock = 64 * 1024;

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
    const char* name = archive_entry_pathname(entry);
    if (!name)
        return {};
    const QByteArray stored(name);
    return isValidUtf8(stored) ? QString::fromUtf8(stored) : decodeGb18030(stored);
}

// Checks one member; returns its safe relative path or an empty text with the reason.
QString checkedMember(archive_entry* entry, QString* error) {
    const QString name = memberName(entry);
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) ||
        archive_entry_filetype(entry) == AE_IFLNK) {
        setError(error, QStringLiteral("压缩文件含有链接：") + name);
        return {};
    }
    const auto type = archive_entry_filetype(entry);
    if (type != AE_IFREG && type != AE_IFDIR && type != 0) {
        setError(error, QStringLiteral("压缩文件含有特殊文件：") + name);
        return {};
    }
    const QString path = safeMemberPath(name);
    if (!path.isEmpty())
        return path;
    if (type == AE_IFDIR && namesTargetItself(name))
        return QStringLiteral(".");
    setError(error, QStringLiteral("压缩文件成员路径不安全：") + name);
    return {};
}

// True when a folder on the member's way below root already exists as a link: folders must not be
// created through it. The member's own name may be a link; it is replaced by a plain file.
bool passesExistingLink(const QString& root, const QString& memberPath, bool isFolder) {
    QStringList parts = memberPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!isFolder && !parts.isEmpty())
        parts.removeLast();
    QString path = root;
    for (const QString& part : std::as_const(parts)) {
        path += QLatin1Char('/') + part;
        const QFileInfo info(path);
        if (info.isSymLink())
            return true;
        if (!info.exists())
            return false;
    }
    return false;
}

bool isInside(const QString& canonicalPath, const QString& canonicalRoot) {
    return canonicalPath == canonicalRoot || canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}

// Holds the unpacked data to the limits while it is read: per member against the packed bytes read so
// far, for the archive against its file's size, and the bytes written against the free space.
class Meter {
public:
    explicit Meter(const UnpackLimits& limits) : m_limits(limits) {}

    void startMember(archive* a, const QString& path) {
        m_path = path;
        m_packedStart = archive_filter_bytes(a, -1);
        m_member = 0;
    }

    // The member's data now reaches `end`; `written` when it goes to disk.
    bool reached(archive* a, qint64 end, bool written, QString* error) {
        if (end <= m_member)
            return true;
        const qint64 grown = end - m_member;
        m_member = end;
        m_total += grown;
        if (written)
            m_written += grown;
        const qint64 packed = std::max<qint64>(1, archive_filter_bytes(a, -1) - m_packedStart);
        return m_limits.memberFits(m_path, m_member, packed, error) && m_limits.archiveFits(m_total, error) &&
               m_limits.roomFits(m_written, m_path, error);
    }

private:
    const UnpackLimits& m_limits;
    QString m_path;
    qint64 m_packedStart = 0;
    qint64 m_member = 0;
    qint64 m_total = 0;
    qint64 m_written = 0;
};

// Reads a member's data to its end, as writing it would, and drops it.
bool checkMember(archive* a, Meter& meter, QString* error) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int r = archive_read_data_block(a, &block, &size, &offset);
        if (r == ARCHIVE_EOF)
            return true;
        if (r != ARCHIVE_OK) {
            setError(error, QStringLiteral("解压文件失败：") + archiveError(a));
            return false;
        }
        if (!meter.reached(a, offset + static_cast<qint64>(size), false, error))
            return false;
    }
}

bool writeMember(archive* a, archive_entry* entry, const QString& target, Meter& meter, QString* error) {
    QFile out(target);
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
        if (r != ARCHIVE_OK) { // a warning here is a bad CRC: the data is damaged
            setError(error, QStringLiteral("解压文件失败：") + archiveError(a));
            return false;
        }
        if (!meter.reached(a, offset + static_cast<qint64>(size), true, error))
            return false;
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
    if (out.size() < written)
        out.resize(written);
    if (archive_entry_mtime_is_set(entry)) {
        const QDateTime modified = QDateTime::fromSecsSinceEpoch(archive_entry_mtime(entry));
        out.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    return true;
}

} // namespace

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
        if (path.isEmpty() || !visit(reader.handle(), entry, path))
            return false;
    }
}

QString decodedName(const QByteArray& stored) {
    return isValidUtf8(stored) ? QString::fromUtf8(stored) : decodeGb18030(stored);
}

// A member as both readers give it, by its name and unpacked size. libarchive turns '\' into '/' in
// the names of some archives made on Windows and ends a folder's name with '/': names are compared
// without either.
struct Listed {
    QByteArray name;
    qint64 size = -1; // -1: the member's header gives none
    bool operator==(const Listed& other) const { return name == other.name && size == other.size; }
    bool operator<(const Listed& other) const {
        return name != other.name ? name < other.name : size < other.size;
    }
};

Listed listed(QByteArray name, qint64 size) {
    name.replace('\\', '/');
    while (name.endsWith('/'))
        name.chop(1);
    return {name, size};
}

// What the directory says, judged before anything is read or written: every member's kind, each
// member's and the whole archive's ratio, and the whole against the space the target has. `members`
// receives what the directory lists.
bool checkDirectory(const QString& archivePath, const UnpackLimits& limits, QList<Listed>& members,
                    QString* error) {
    constexpr quint64 kHuge = quint64(1) << 62; // beyond any disk; sums stay far from overflowing
    quint64 total = 0;
    const bool read = ZipDirectory::read(archivePath, error, [&](const ZipDirectory::Entry& entry) {
        const quint32 kind = entry.unixKind();
        if (kind != 0 && kind != S_IFREG && kind != S_IFDIR && kind != S_IFLNK) {
            setError(error, QStringLiteral("压缩文件含有特殊文件：") + decodedName(entry.name));
            return false;
        }
        const auto size = qint64(std::min(entry.size, kHuge));
        if (!limits.memberFits(decodedName(entry.name), size, qint64(std::min(entry.packedSize, kHuge)),
                               error))
            return false;
        members.append(listed(entry.name, size));
        total = std::min(total + quint64(size), kHuge);
        return true;
    });
    return read && limits.archiveFits(qint64(total), error) && limits.roomFits(qint64(total), {}, error);
}

// The members libarchive reads are the ones the directory lists: it may take another end record and
// its directory, or the member headers alone, and a member's header may name another file or size.
bool sameMembers(QList<Listed> directory, QList<Listed> read, QString* error) {
    std::sort(directory.begin(), directory.end());
    std::sort(read.begin(), read.end());
    if (directory == read)
        return true;
    setError(error, QStringLiteral("压缩文件已损坏：目录与成员不一致"));
    return false;
}

} // namespace

bool extract(const QString& archivePath, const QString& targetFolder, QString* error,
             const MemberFilter& filter, Unselected unselected, const Limits& limits) {
    const UnpackLimits bounds(limits, QFileInfo(archivePath).size(), targetFolder);
    QList<Listed> listedMembers;
    if (!checkDirectory(archivePath, bounds, listedMembers, error))
        return false;

    // First pass: check every member before anything is written, also against links that the
    // target folder already holds, and that the members read are the ones judged.
    const QString existingRoot = QFileInfo(targetFolder).canonicalFilePath();
    QList<Listed> readMembers;
    const bool checked =
        forEachMember(archivePath, error, [&](archive* a, archive_entry* entry, const QString& path) {
            if (!existingRoot.isEmpty() && (!filter || path == QStringLiteral(".") || filter(path)) &&
                passesExistingLink(existingRoot, path, archive_entry_filetype(entry) == AE_IFDIR)) {
                setError(error, QStringLiteral("压缩文件成员路径经过链接：") + path);
                return false;
            }
            readMembers.append(listed(archive_entry_pathname(entry),
                                      archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1));
            archive_read_data_skip(a);
            return true;
        });
    if (!checked || !sameMembers(listedMembers, readMembers, error))
        return false;

    if (!QDir().mkpath(targetFolder)) {
        setError(error, QStringLiteral("无法创建文件夹：") + targetFolder);
        return false;
    }
    const QString root = QFileInfo(targetFolder).canonicalFilePath();
    QString checkedFolder; // the last folder found inside the target
    Meter meter(bounds);

    return forEachMember(archivePath, error, [&](archive* a, archive_entry* entry, const QString& path) {
        meter.startMember(a, path);
        if (path == QStringLiteral(".") || (filter && !filter(path))) {
            if (unselected == Unselected::Checked && archive_entry_filetype(entry) != AE_IFDIR)
                return checkMember(a, meter, error);
            archive_read_data_skip(a);
            return true;
        }
        const QString target = root + QLatin1Char('/') + path;
        const bool isFolder = archive_entry_filetype(entry) == AE_IFDIR;
        const QString folder = isFolder ? target : QFileInfo(target).path();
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
        if (QFileInfo(target).isSymLink())
            QFile::remove(target);
        return writeMember(a, entry, target, meter, error);
    });
}

namespace {

QDir folderRoot(const QString& folder) {
    return QDir(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

// Every entry below `folder` but its folders, in all sub-folders, by its path relative to root.
// Links are not followed: a link to a folder is an entry of its own (which the writer then refuses),
// as is a broken link. The program's own entries are left out with everything in them, among them
// the archive being written, itself a part (FileBeside).
void collectFiles(const QDir& root, const QString& folder, QStringList& files) {
    for (const QFileInfo& info :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (isProgramPart(info.fileName()))
            continue;
        if (info.isDir() && !info.isSymLink())
            collectFiles(root, info.absoluteFilePath(), files);
        else
            files.append(root.relativeFilePath(info.absoluteFilePath()));
    }
}

QStringList filesBelow(const QDir& root) {
    QStringList files;
    collectFiles(root, root.path(), files);
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

struct ZipWriter::Handle {
    QFile file; // when the writer opened the archive itself
    std::unique_ptr<DeflateZipWriter> writer;
};

ZipWriter::ZipWriter() : ZipWriter(Options{}) {}

ZipWriter::ZipWriter(Options options) : m_options(std::move(options)) {}

ZipWriter::~ZipWriter() = default;

bool ZipWriter::fail(const QString& what) {
    m_error = what;
    return false;
}

bool ZipWriter::open(const QString& archivePath) {
    m_error.clear();
    m_handle = std::make_unique<Handle>();
    m_handle->file.setFileName(archivePath);
    if (!m_handle->file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return fail(QStringLiteral("无法创建压缩文件：") + archivePath);
    return open(m_handle->file.handle());
}

bool ZipWriter::open(int fd) {
    m_error.clear();
    if (!m_handle)
        m_handle = std::make_unique<Handle>();
    m_handle->writer = std::make_unique<DeflateZipWriter>(m_options.passphrase, m_options.compressionLevel);
    if (!m_handle->writer->open(fd))
        return fail(m_handle->writer->errorString());
    return true;
}

bool ZipWriter::addFile(const QString& sourcePath, const QString& memberName) {
    if (!m_handle || !m_handle->writer)
        return fail(QStringLiteral("压缩文件未打开"));
    return m_handle->writer->addFile(sourcePath, memberName) || fail(m_handle->writer->errorString());
}

bool ZipWriter::close() {
    if (!m_handle || !m_handle->writer)
        return fail(QStringLiteral("压缩文件未打开"));
    const bool closed = m_handle->writer->close();
    if (!closed)
        fail(m_handle->writer->errorString());
    m_handle.reset();
    return closed;
}

namespace {

// Only regular files are archived (a link counts as what it points to): a named pipe or a device
// would be read until some other program ends it. A broken link points to nothing of that kind.
bool checkRegular(const QString& source, QString* error) {
    const QByteArray path = QFile::encodeName(source);
    struct stat facts {};
    if (::stat(path.constData(), &facts) != 0) {
        const bool brokenLink = ::lstat(path.constData(), &facts) == 0 && S_ISLNK(facts.st_mode);
        setError(error, (brokenLink ? QStringLiteral("不是普通文件，无法压缩：")
                                    : QStringLiteral("无法读取文件：")) +
                            source);
        return false;
    }
    if (!S_ISREG(facts.st_mode)) {
        setError(error, QStringLiteral("不是普通文件，无法压缩：") + source);
        return false;
    }
    return true;
}

} // namespace

bool zipMembers(int fd, const QList<Member>& members, const ZipWriter::Options& options, QString* error) {
    for (const Member& m : members)
        if (!checkRegular(m.source, error))
            return false;
    try {
        DeflateZipWriter writer(options.passphrase, options.compressionLevel);
        QList<DeflateZipWriter::File> files;
        files.reserve(members.size());
        for (const Member& m : members)
            files.append({m.source, m.name});
        if (writer.open(fd) && writer.addFiles(files) && writer.close())
            return true;
        setError(error, writer.errorString());
    } catch (const std::bad_alloc&) {
        setError(error, QStringLiteral("内存不足，无法压缩文件"));
    } catch (const std::exception& e) {
        setError(error, QStringLiteral("无法写入压缩文件：") + QString::fromLocal8Bit(e.what()));
    }
    return false;
}

bool zipFolder(const QString& folder, const QString& archivePath, QString* error,
               const ZipWriter::Options& options) {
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
    for (const QString& relative : filesBelow(root))
        members.append({root.filePath(relative), relative});
    if (!zipMembers(part.handle(), members, options, error))
        return false;
    if (!part.commit()) {
        setError(error, QStringLiteral("无法写入文件：") + archivePath);
        return false;
    }
    return true;
}

} // namespace ZipArchive
