// Start-up: the command line's folder, the guarded services, the theme, fonts and home page.

#include "controller/home_page_state.h"
#include "kit/buy_coffee_button.h"
#include "shell/dry_run_badge.h"
#include "shell/header_bar.h"
#include "shell/home_page.h"
#include "shell/home_page_widget_host.h"
#include "shell/initial_source.h"
#include "shell/startup_services.h"
#include "ui_test_support.h"

#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QTemporaryDir>

#include <sstream>
#include <stdexcept>

using namespace quillmere::ui;

// Checks start-up piece by piece, from the command line's folder and the guarded services to
// fonts, palette and application theme, and then the finished window. initTestCase comes first and
// prepares what the others lean on: the application set-up and a temporary folder tree, with the
// environment pointing into it. The folder tests read that tree, while the window tests either ask
// QuillmereApp for a window or build a HomePage or HeaderBar themselves. Changes to the dry-run
// state are followed through to the header, in what it reports and in how it lays out its parts.
class ShellTest : public QObject {
    Q_OBJECT
private:
    // Shared by the tests; the folder and its contents are removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::setUpApplication();
        // A failed check in initTestCase makes Qt Test skip the remaining tests, so none of them
        // runs without its folders.
        QVERIFY(m_dir.isValid());
        // The windows made here look for undo logs: they find the test's own, empty folders.
        for (const char* name : {"XDG_STATE_HOME", "XDG_DATA_HOME", "HOME", "LOCALAPPDATA"}) {
            // Each variable gets a folder named after itself, such as home/HOME inside the
            // temporary folder, so the lookups cannot mix.
            const QString folder = m_dir.filePath(QStringLiteral("home/") + QLatin1String(name));
            QVERIFY(QDir().mkpath(folder));
            qputenv(name, folder.toLocal8Bit());
        }
        // mkpath creates the parents too, so this one call makes both inbox and inbox/sub.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("inbox/sub")));
        QFile file(m_dir.filePath(QStringLiteral("inbox/file.txt")));
        // Opening for writing is enough to create the empty file; it is closed when the QFile goes
        // out of scope.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    void initialSource_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected"); // null: no initial source
        const QString inbox = m_dir.filePath(QStringLiteral("inbox"));
        QTest::newRow("no arguments") << QStringList{} << QString();
        QTest::newRow("existing folder") << QStringList{inbox} << inbox;
        QTest::newRow("a file") << QStringList{m_dir.filePath(QStringLiteral("inbox/file.txt"))} << QString();
        QTest::newRow("nothing there") << QStringList{m_dir.filePath(QStringLiteral("missing"))} << QString();
        QTest::newRow("empty text") << QStringList{QString()} << QString();
        QTest::newRow("only the first counts")
            << QStringList{inbox, m_dir.filePath(QStringLiteral("inbox/sub"))} << inbox;
        // Only the first argument is considered: a missing first folder yields no source, and the
        // valid second one is not used as a fallback.
        QTest::newRow("first not a folder, second is")
            << QStringList{m_dir.filePath(QStringLiteral("missing")), inbox} << QString();
        // This row relies on the current folder being switched to the temporary one. The trailing
        // slash must survive, which shows the text is not normalised.
        QTest::newRow("relative, kept as typed")
            << QStringList{QStringLiteral("inbox/sub/")} << QStringLiteral("inbox/sub/");
    }

    void initialSource()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        const QString previous = QDir::currentPath();
        // The relative row needs this folder as its base. The current folder belongs to the whole
        // process, so it is put back before the first QCOMPARE, which would leave the function
        // early on failure.
        QDir::setCurrent(m_dir.path());
        const std::optional<QString> source = initialSourceFrom(arguments);
        QDir::setCurrent(previous);
        // A null expected text stands for no source, so the presence of a value is compared first
        // and the optional is read only when it holds one.
        QCOMPARE(source.has_value(), !expected.isNull());
        if (source) {
            QCOMPARE(*source, expected);
        }
    }

    void failingServicePrintsOneLineAndStartUpGoesOn()
    {
        std::ostringstream out;
        bool secondRan = false;
        // The throwing service is placed first on purpose: the flag set by the second proves that
        // the exception was caught and the loop carried on. The return value counts the failures,
        // here 1.
        const int failures =
            StartupServices::loadAll({{QStringLiteral("FolderPicker"), [] { throw std::runtime_error("no dialog"); }},
                                      {QStringLiteral("StandardFolders"), [&secondRan] { secondRan = true; }}},
                                     out);
        QCOMPARE(failures, 1);
        QVERIFY(secondRan);
        QCOMPARE(QString::fromStdString(out.str()),
                 QStringLiteral("FolderPicker threw an error: no dialog. The app may not function as expected "
                                "until FolderPicker is removed.\n"));
    }

    void standardServicesLoadQuietly()
    {
        std::ostringstream out;
        // The real services must load without a failure and without a line of output on the
        // machine running the test.
        QCOMPARE(StartupServices::loadAll(StartupServices::standard(), out), 0);
        QVERIFY(out.str().empty());
    }

    void fontsAreEmbedded()
    {
        // These are paths in the compiled-in resources, so they exist only after setUpApplication
        // has registered them.
        for (const char* file : {":/fonts/Inter-Regular.otf", ":/fonts/Inter-Medium.otf", ":/fonts/Inter-SemiBold.otf",
                                 ":/fonts/JetBrainsMono-Regular.ttf", ":/fonts/MaterialIcons-Regular.ttf"}) {
            QVERIFY2(QFile::exists(QString::fromLatin1(file)), file);
        }
        // QFontInfo describes the font actually resolved, not the one requested, so a silent
        // fall-back to a system font would show up as another family name.
        QCOMPARE(QFontInfo(Fonts::inter(12.5, 600)).family(), QStringLiteral("Inter"));
        QCOMPARE(QFontInfo(Fonts::mono(11)).family(), QStringLiteral("JetBrains Mono"));
        QVERIFY(Fonts::hasIcons());
        // QFontInfo reports whole pixels, so 12.5 can come back as 12 or 13; both are exactly 0.5
        // away and pass.
        QVERIFY(qAbs(QFontInfo(Fonts::inter(12.5)).pixelSize() - 12.5) <= 0.5);
    }

    void paletteOpacityRule_data()
    {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<int>("alpha");
        // The alpha is the opacity times 255, rounded: 0.5 gives 127.5 and becomes 128 (0x80),
        // 0.45 gives 114.75 and becomes 115 (0x73), and 0.4 gives exactly 102 (0x66).
        QTest::newRow("0.5") << 0.5 << 0x80;
        QTest::newRow("0.45") << 0.45 << 0x73;
        QTest::newRow("0.4") << 0.4 << 0x66;
        QTest::newRow("0") << 0.0 << 0;
        QTest::newRow("1") << 1.0 << 0xFF;
    }

    void paletteOpacityRule()
    {
        QFETCH(double, opacity);
        QFETCH(int, alpha);
        QCOMPARE(Palette::alphaFor(opacity), alpha);
        // QRgb holds alpha in its top byte, so the opacity changes just the leading 0x80 and
        // leaves the red, green and blue bytes alone.
        QCOMPARE(Palette::withOpacity(Palette::accent, 0.5), QRgb(0x80E58C3A));
        QCOMPARE(Palette::withOpacity(Palette::border, 0.5), QRgb(0x802D2D32));
    }

    void applicationTheme()
    {
        // A default-constructed QLocale reads the process-wide default, so this checks what the
        // set-up left in force.
        QCOMPARE(QLocale().name(), QStringLiteral("en_US"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Quillmere"));
        const QPalette palette = QApplication::palette();
        QCOMPARE(palette.color(QPalette::Window).rgba(), Palette::background);
        QCOMPARE(palette.color(QPalette::Highlight).rgba(), Palette::accent);
        QCOMPARE(QApplication::font().family(), QStringLiteral("Inter"));
        QVERIFY(!QApplication::windowIcon().isNull());
    }

    void windowShowsTheHeaderOverTheBackground()
    {
        const QuillmereApp app(std::nullopt);
        // The window is declared after the app and is therefore destroyed before it.
        const std::unique_ptr<HomePage> window = app.createWindow();
        window->show();
        // Geometry and pixels are read below, so the window must really be on screen and laid out
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->windowTitle(), QStringLiteral("Quillmere"));
        QVERIFY(!window->windowIcon().isNull());
        QVERIFY(!window->initialSource().has_value());

        HeaderBar* header = window->header();
        QCOMPARE(header->width(), window->width());
        // The labels are found by object name; renaming one in the header makes findChild return
        // null and the next line dereference it.
        const auto* title = header->findChild<QLabel*>(QStringLiteral("title"));
        QCOMPARE(title->text(), QStringLiteral("Quillmere"));
        const auto* icon = header->findChild<QLabel*>(QStringLiteral("appIcon"));
        QVERIFY(!icon->pixmap().isNull());
        QVERIFY(icon->geometry().right() < title->geometry().left());
        BuyCoffeeButton* coffee = header->buyCoffeeButton();
        QVERIFY(coffee->isVisible());
        QVERIFY(coffee->geometry().right() > window->width() - 40); // pushed to the right end

        // One grab serves all three readings. The alpha byte is forced to opaque in each, because
        // the palette colours compared here carry 0xFF.
        const QImage shot = window->grab().toImage();
        QCOMPARE(shot.pixel(window->width() / 2, 10) | 0xFF000000u, Palette::surface);
        // The header's last pixel row is its bottom border line, hence height - 1.
        QCOMPARE(shot.pixel(window->width() / 2, header->height() - 1) | 0xFF000000u, Palette::border);
        // The screen's ground shows in the side margin beside the regions.
        QCOMPARE(shot.pixel(8, header->height() + 40) | 0xFF000000u, Palette::background);
    }

    void dryRunBadgeFollowsTheSwitch()
    {
        HomePage page(QStringLiteral("somewhere"));
        page.show();
        QCOMPARE(*page.initialSource(), QStringLiteral("somewhere"));
        QVERIFY(!page.header()->isDryRunShown());
        page.state().setDryRun(true);
        // Read straight after setDryRun with no waiting, so the header has to follow the state
        // within that call.
        QVERIFY(page.header()->isDryRunShown());
        page.state().setDryRun(false);
        QVERIFY(!page.header()->isDryRunShown());
    }

    void hiddenBadgeTakesNoRoom()
    {
        // At its narrowest the header shows what it holds side by side: the room after the title.
        QWidget window;
        // The order follows the dependencies: the state needs the host and the header needs the
        // state. Destruction runs in reverse, so the header goes before the state it was given.
        HomePageWidgetHost host(&window);
        HomePageState state(host);
        HeaderBar header(state);
        const auto* title = header.findChild<QLabel*>(QStringLiteral("title"));
        QWidget* badge = header.findChild<DryRunBadge*>();
        QWidget* coffee = header.buyCoffeeButton();
        header.show();
        // Squeezes the header to its minimum, which takes out spare room, then measures the gap
        // after the title. QRect::right() is the last pixel inside, hence the extra 1: a title
        // ending at 59 and a neighbour starting at 60 give 60 - 59 - 1 = 0.
        const auto roomBefore = [&](QWidget* next) {
            header.resize(header.minimumSizeHint());
            return next->geometry().left() - title->geometry().right() - 1;
        };
        // The lambda runs again on every retry, resize included, so a layout that settles late is
        // still measured at its narrowest.
        QTRY_COMPARE(roomBefore(coffee), 0);

        state.setDryRun(true);
        QTRY_COMPARE(roomBefore(badge), 0);
        // While the badge shows, the coffee button sits exactly badgeGap behind it. When the badge
        // hides, that gap must vanish with it, or the room after the title would not return to 0.
        QCOMPARE(coffee->geometry().left(), badge->geometry().right() + 1 + HeaderBar::badgeGap);

        state.setDryRun(false);
        QTRY_COMPARE(roomBefore(coffee), 0);
    }

    void viewFillsTheRoomBelowTheHeader()
    {
        HomePage page(std::nullopt);
        page.resize(600, 400);
        page.show();
        QWidget* view = page.view();
        QCOMPARE(view->parentWidget(), &page);
        QTRY_VERIFY(view->geometry().top() >= page.header()->geometry().bottom());
        // Together with the line above, this leaves no strip unused: the view starts below the
        // header and takes the rest, so a 50 pixel header in this 400 pixel page would leave it
        // 350.
        QTRY_COMPARE(view->height(), page.height() - page.header()->height());
    }
};

QTEST_MAIN(ShellTest)
#include "shell_test.moc"
