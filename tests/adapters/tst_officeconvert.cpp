// Word to PDF through the real LibreOffice.

#include "adapters/officeconvert.h"
#include "tests/support/adapters/coretestmain.h"
#include "tests/support/adapters/testdocx.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <QElapsedTimer>

using namespace OfficeConvert;

class TestOfficeConvert : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString path(const QString& name) const { return dir->filePath(name); }
    QByteArray read(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void writePrevious() const {
        QFile target(path(QStringLiteral("out.pdf")));
        if (!target.open(QIODevice::WriteOnly) || target.write("previous") != 8)
            qFatal("cannot write the previous target");
    }
    // A process counts as ended once it is gone or only a zombie is left of it.
    static bool running(pid_t pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        return close >= 0 && line.mid(close + 2, 1) != "Z";
    }

private Q_SLOTS:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    // A document whose name has Chinese characters and a blank becomes a PDF of its pages, and the
    // user-interface thread keeps running its timers meanwhile.
    void wordDocumentBecomesPdf() {
        QVERIFY(
            TestDocx::write(path(QStringLiteral("投标 文件.docx")), {"Velmorant first page", "second page"}));
        writePrevious(); // replaced
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(50);

        const Result result = toPdf(path(QStringLiteral("投标 文件.docx")), path(QStringLiteral("out.pdf")));
        QCOMPARE(int(result.outcome), int(Outcome::Converted));
        QCOMPARE(TestDocx::pageCount(path(QStringLiteral("out.pdf"))), 2);
        const QString text = TestDocx::text(path(QStringLiteral("out.pdf")));
        QVERIFY2(text.contains(QStringLiteral("Velmorant first page")) &&
                     text.contains(QStringLiteral("second page")),
                 qPrintable(text));
        QVERIFY(ticks > 0);
        // Nothing else is left beside the target.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // A failure never touches an existing target.
    void failureLeavesTargetAlone_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("broken");
        QTest::addColumn<int>("outcome");
        QTest::newRow("unreadable document") << QStringLiteral("soffice") << true << int(Outcome::LoadFailed);
        QTest::newRow("no converter")
            << QStringLiteral("velmorant-no-such-converter") << false << int(Outcome::NoConverter);
        QTest::newRow("converter is no program")
            << QStringLiteral("/dev/null") << false << int(Outcome::NoConverter);
    }
    void failureLeavesTargetAlone() {
        QFETCH(QString, program);
        QFETCH(bool, broken);
        QFETCH(int, outcome);
        const QString source = path(QStringLiteral("doc.docx"));
        QVERIFY(broken ? TestDocx::writeBroken(source) : TestDocx::write(source, {"x"}));
        writePrevious();
        Options options;
        options.program = program;
        const Result result = toPdf(source, path(QStringLiteral("out.pdf")), options);
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(read(QStringLiteral("out.pdf")), QByteArray("previous"));
    }

    // A converter that hangs is ended with everything it started.
    void timeOutEndsTheConverterAndItsChildren() {
        const QString script = path(QStringLiteral("hang.sh"));
        {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\nsleep 60 &\necho $! > \"" + path(QStringLiteral("child.pid")).toUtf8() +
                       "\"\nwait\n");
        }
        QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(TestDocx::write(path(QStringLiteral("doc.docx")), {"x"}));
        Options options;
        options.program = script;
        options.timeoutMs = 1000;
        QElapsedTimer elapsed;
        elapsed.start();
        const Result result =
            toPdf(path(QStringLiteral("doc.docx")), path(QStringLiteral("out.pdf")), options);
        const qint64 took = elapsed.elapsed();
        QCOMPARE(int(result.outcome), int(Outcome::TimedOut));
        // Ended at the time-out (a coarse timer may fire up to 5 % early), long before the converter's
        // own minute; a loaded machine may be slow.
        QVERIFY2(took >= options.timeoutMs * 95 / 100 && took < options.timeoutMs + 30000,
                 qPrintable(QString::number(took)));
        QVERIFY(!QFile::exists(path(QStringLiteral("out.pdf"))));
        const pid_t child = pid_t(read(QStringLiteral("child.pid")).trimmed().toInt());
        QVERIFY(child > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!running(child), 60000);
    }
};

VELMORANT_TEST_MAIN(TestOfficeConvert)
#include "tst_officeconvert.moc"
