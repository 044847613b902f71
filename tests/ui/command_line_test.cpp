// The window's command line (--help, --version, one folder) and the desktop entry it belongs to.

#include "shell/initial_source.h"
#include "ui_test_support.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace quillmere::ui;

// Checks how command-line arguments turn into an optional start folder, and that the built program
// answers text-only options without a display. The folder tests run in-process:
// describeCommandLine sets up a parser, and its positional arguments go to initialSourceFrom. The
// help and version tests start the real executable as a child process and read its standard
// output. Both use the temporary directory that initTestCase fills, as working directory or as the
// child's home. The last test compares the application's desktop file name with the files in the
// packaging folder.
class CommandLineTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::setUpApplication();
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("inbox")));
        // A leading dash makes this name read as an option unless "--" comes before it.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("-dash")));
        QFile file(m_dir.filePath(QStringLiteral("file.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    void folderArgument_data()
    {
        QTest::addColumn<QStringList>("arguments"); // after the program's name, relative to m_dir
        QTest::addColumn<QString>("expected");      // null: no initial source
        QTest::newRow("none") << QStringList{} << QString();
        QTest::newRow("a folder") << QStringList{QStringLiteral("inbox")} << QStringLiteral("inbox");
        QTest::newRow("a file is ignored") << QStringList{QStringLiteral("file.txt")} << QString();
        QTest::newRow("a folder named like an option, after --")
            << QStringList{QStringLiteral("--"), QStringLiteral("-dash")} << QStringLiteral("-dash");
    }

    void folderArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QCommandLineParser parser;
        describeCommandLine(parser);
        // parse() only reports success, whereas process() would end the test program on an error
        // or on --help. The parser takes the first list item as the program's name, so it has to
        // be put in front of the arguments.
        QVERIFY(parser.parse(QStringList{QStringLiteral("quillmere")} + arguments));
        const QString previous = QDir::currentPath();
        // The rows hold relative names, so the lookup has to run inside m_dir. The old directory
        // is put back before QCOMPARE, which returns from the function on a mismatch and would
        // otherwise leave later tests in m_dir.
        QDir::setCurrent(m_dir.path());
        const std::optional<QString> source = initialSourceFrom(parser.positionalArguments());
        QDir::setCurrent(previous);
        QCOMPARE(source.value_or(QString()), expected);
    }

    void unknownOptionIsRefused()
    {
        QCommandLineParser parser;
        describeCommandLine(parser);
        QVERIFY(!parser.parse({QStringLiteral("quillmere"), QStringLiteral("--bogus")}));
    }

    // Without a display and with no platform chosen: printing text must not need a window system.
    void helpAndVersionNeedNoDisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expectedPiece");
        // The literals are joined at compile time, so the version macro must itself be a string
        // literal. The newline pins the end of the version: output of "1.2.1" would not match an
        // expected "1.2".
        QTest::newRow("version") << QStringLiteral("--version")
                                 << QStringLiteral("quillmere " QUILLMERE_PROJECT_VERSION "\n");
        QTest::newRow("help") << QStringLiteral("--help") << QStringLiteral("[options] [folder]");
        QTest::newRow("short help") << QStringLiteral("-h") << QStringLiteral("--version");
    }

    void helpAndVersionNeedNoDisplay()
    {
        QFETCH(QString, option);
        QFETCH(QString, expectedPiece);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only the child's copy of the environment is changed; the test's own display settings
        // stay as they are.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QLatin1String(name));
        }
        environment.insert(QStringLiteral("HOME"), m_dir.path());
        environment.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.path());
        QProcess gui;
        gui.setProcessEnvironment(environment);
        gui.start(QStringLiteral(QUILLMERE_GUI_PATH), {option});
        // False here means the program did not start or was still running after 30 seconds. The
        // exit status is checked before the exit code because the code means nothing after a
        // crash.
        QVERIFY(gui.waitForFinished(30000));
        const QString out = QString::fromUtf8(gui.readAllStandardOutput());
        QCOMPARE(gui.exitStatus(), QProcess::NormalExit);
        QCOMPARE(gui.exitCode(), 0);
        QVERIFY2(out.contains(expectedPiece), qPrintable(out));
    }

    // The running application names the desktop entry and AppStream file that are installed.
    void desktopFileNameNamesTheInstalledEntry()
    {
        const QString id = QGuiApplication::desktopFileName();
        QCOMPARE(id, QStringLiteral("io.github.quillmere.Quillmere"));
        QFile entry(QStringLiteral(QUILLMERE_PACKAGING_DIR "/") + id + QStringLiteral(".desktop"));
        QVERIFY2(entry.open(QIODevice::ReadOnly), qPrintable(entry.fileName()));
        // Splitting first makes contains() compare whole lines, so an Icon value with anything
        // after the id fails.
        QVERIFY(QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n')).contains(QStringLiteral("Icon=") + id));
        QFile metainfo(QStringLiteral(QUILLMERE_PACKAGING_DIR "/") + id + QStringLiteral(".metainfo.xml.in"));
        QVERIFY2(metainfo.open(QIODevice::ReadOnly), qPrintable(metainfo.fileName()));
        const QString text = QString::fromUtf8(metainfo.readAll());
        QVERIFY(text.contains(QStringLiteral("<id>") + id + QStringLiteral("</id>")));
        QVERIFY(text.contains(QStringLiteral("<launchable type=\"desktop-id\">") + id +
                              QStringLiteral(".desktop</launchable>")));
    }
};

QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"
