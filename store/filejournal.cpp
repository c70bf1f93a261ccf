/*
 * Keeps one run's step journal in a hidden, flock-locked folder under the projects folder. create
 * makes and locks a fresh folder holding an empty journal file, and adopt locks the folder of a
 * run that ended. append writes one text line per step and syncs it before returning: a kind word,
 * then a ticket number or up to two percent-encoded paths relative to the projects folder. records
 * parses those lines back into absolute paths, and undo walks them newest first, reversing each
 * step only as far as the file system shows it was taken. The lock descriptor stays in m_lock
 * until release or the destructor closes it.
 */
#include "store/filejournal.h"

#include "adapters/filesteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// foldersIn matches on this prefix, and create names each new folder with it plus the six
// characters mkdtemp fills in.
const QString FileJournal::kPrefix = QStringLiteral(".velmorant-journal-");

namespace {

// Indexed by Record::Kind, so its order must match the enum: append turns a kind into its word and
// records turns the word back through this array.
const char* const kKinds[] = {"ticket", "aside", "place", "made", "undone"};

QString journalFile(const QString& folder) {
    return folder + QStringLiteral("/journal");
}

// A file, folder or link of that name stands there.
bool stands(const QString& path) {
    const QFileInfo info(path);
    // isSymLink is checked separately because exists follows the link and is false for a dangling
    // one, which still takes the name.
    return info.exists() || info.isSymLink();
}

int lockFolder(const QString& folder) {
    // O_DIRECTORY makes the open fail on anything but a folder; the flock sits on this descriptor,
    // so closing it drops the lock.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // A folder removed while we waited for it (its recovery finished) has no links left.
    struct stat held {};
    // With LOCK_NB, a folder a live run holds fails at once; a link count of zero means the folder
    // was removed after it was opened.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || held.st_nlink == 0) {
        ::close(fd);
        return -1;
    }
    struct stat named {};
    // The name is looked up again and compared by inode and device with the locked descriptor, so
    // a folder made anew under the same name is refused rather than locked through the old one.
    if (::stat(QFile::encodeName(folder).constData(), &named) != 0 || named.st_ino != held.st_ino ||
        named.st_dev != held.st_dev) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Percent-encoding escapes spaces and newlines, so one path stays one space-free token on its
// line; empty text becomes "-" so the token is never missing.
QByteArray field(const QString& text) {
    const QByteArray encoded = QUrl::toPercentEncoding(text);
    return encoded.isEmpty() ? QByteArray("-") : encoded;
}

// Inverse of field: "-" reads back as a null QString.
QString unfield(const QByteArray& text) {
    return text == "-" ? QString() : QUrl::fromPercentEncoding(text);
}

} // namespace

FileJournal::~FileJournal() {
    release();
}

// Setting m_lock to -1 makes a second call, or the destructor after release, close nothing.
void FileJournal::release() {
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
}

bool FileJournal::create(const QString& projects) {
    m_projects = QDir::cleanPath(projects);
    // Up to 8 names are tried; a folder whose lock fails is left where it is, and the next attempt
    // makes a new one.
    for (int attempt = 0; attempt < 8; ++attempt) {
        QByteArray name =
            QFile::encodeName(m_projects + QLatin1Char('/') + kPrefix + QStringLiteral("XXXXXX"));
        // mkdtemp rewrites the XXXXXX in name in place; a refusal by admit or a failed mkdtemp
        // ends create at once, without further attempts.
        if (!FileStepSeam::admit("make path", QFile::decodeName(name)) || !::mkdtemp(name.data()))
            return false;
        // A clean-up may take the new folder for a dead run's before it is locked: then try another.
        const int fd = lockFolder(QFile::decodeName(name));
        if (fd < 0)
            continue;
        m_folder = QFile::decodeName(name);
        m_lock = fd;
        // O_EXCL requires the journal file to be new; if this open fails, create returns false
        // with the folder still locked in m_lock.
        const int journal = ::open(QFile::encodeName(journalFile(m_folder)).constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (journal < 0)
            return false;
        ::close(journal);
        return true;
    }
    return false;
}

bool FileJournal::adopt(const QString& folder) {
    m_folder = QDir::cleanPath(folder);
    // The projects folder is taken as the journal folder's parent, so paths the earlier run
    // recorded resolve against where the folder lies now.
    m_projects = QFileInfo(m_folder).absolutePath();
    m_lock = lockFolder(m_folder);
    return m_lock >= 0;
}

bool FileJournal::hasJournal() const {
    return QFileInfo(journalFile(m_folder)).isFile();
}

QString FileJournal::relative(const QString& path) const {
    // Example: with m_projects /p, /p/a/b gives a/b, while /q/x gives ../q/x and is returned as an
    // empty string, which append treats as a refusal.
    const QString relative = QDir(m_projects).relativeFilePath(QDir::cleanPath(path));
    return relative.startsWith(QStringLiteral("../")) || relative == QStringLiteral("..") ||
                   QDir::isAbsolutePath(relative)
               ? QString()
               : relative;
}

QString FileJournal::absolute(const QString& path) const {
    return m_projects + QLatin1Char('/') + path;
}

QList<FileJournal::Record> FileJournal::records() const {
    QList<Record> records;
    QFile file(journalFile(m_folder));
    if (!file.open(QIODevice::ReadOnly))
        return records;
    const QByteArray all = file.readAll();
    // mid(0, count) keeps only lines ended by a newline: for "a\nb" split gives two parts but
    // count is 1, so the cut-off "b" is dropped, and for "a\n" the empty tail is dropped.
    for (const QByteArray& line : all.split('\n').mid(0, all.count('\n'))) {
        const QList<QByteArray> parts = line.split(' ');
        // A line whose first word matches no kind yields no record.
        for (int kind = Record::Ticket; kind <= Record::Undone; ++kind) {
            if (parts.value(0) != kKinds[kind])
                continue;
            Record r{Record::Kind(kind), {}, {}, 0};
            // value(1) gives an empty array when the field is absent, so a bare ticket line reads
            // as ticket 0.
            if (r.kind == Record::Ticket)
                r.ticket = parts.value(1).toLongLong();
            if (parts.size() > 1 && r.kind != Record::Ticket)
                r.first = absolute(unfield(parts[1]));
            if (parts.size() > 2)
                r.second = absolute(unfield(parts[2]));
            records.append(r);
        }
    }
    return records;
}

bool FileJournal::append(const Record& record) {
    // Example: an Aside of /p/a into /p/.velmorant-journal-ab12cd/x writes "aside a
    // .velmorant-journal-ab12cd%2Fx", since percent-encoding also escapes the slash.
    QByteArray line = kKinds[record.kind];
    if (record.kind == Record::Ticket)
        line += ' ' + QByteArray::number(record.ticket);
    for (const QString& path : {record.first, record.second}) {
        if (path.isEmpty())
            continue;
        const QString inside = relative(path);
        // A path outside the projects folder refuses the whole record before the file is touched.
        if (inside.isEmpty())
            return false;
        line += ' ' + field(inside);
    }
    line += '\n';
    if (!FileStepSeam::admit("journal", journalFile(m_folder)))
        return false;
    const int fd =
        ::open(QFile::encodeName(journalFile(m_folder)).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written =
        ::write(fd, line.constData(), size_t(line.size())) == line.size() && ::fdatasync(fd) == 0;
    ::close(fd);
    return written;
}

bool FileJournal::undo() const {
    const QList<Record> steps = records();
    // Newest first, so a step that built on an earlier one is reversed before it.
    for (auto step = steps.crbegin(); step != steps.crend(); ++step) {
        switch (step->kind) {
        case Record::Place: // taken when the target stands and the staged one is gone
            // When both paths stand, or neither, the step is passed over without error.
            if (!stands(step->first) && stands(step->second) && !FileSteps::rename(step->second, step->first))
                return false;
            break;
        case Record::Aside: // taken when it lies in the journal folder
            // If the old path has been taken again, undo stops with false rather than overwrite
            // it.
            if (stands(step->second) &&
                (stands(step->first) || !FileSteps::rename(step->second, step->first)))
                return false;
            break;
        case Record::Made: // only a folder still empty goes; one that holds anything was not ours alone
            // isSymLink is checked because isDir follows links; Hidden and System make dot-files
            // and system files count as contents.
            if (QFileInfo(step->first).isDir() && !QFileInfo(step->first).isSymLink() &&
                QDir(step->first)
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) &&
                !FileSteps::removeTree(step->first))
                return false;
            break;
        case Record::Ticket:
        case Record::Undone:
            break;
        }
    }
    return true;
}

bool FileJournal::remove() {
    return FileSteps::removeTree(m_folder);
}

// NoSymLinks keeps out a link named like a journal folder; live and dead folders are both listed,
// and only a lock attempt through adopt tells them apart.
QStringList FileJournal::foldersIn(const QString& projects) {
    QStringList folders;
    const QDir dir(projects);
    for (const QFileInfo& entry :
         dir.entryInfoList({kPrefix + QLatin1Char('*')},
                           QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        folders.append(entry.absoluteFilePath());
    return folders;
}
