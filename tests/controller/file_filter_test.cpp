// The name and category filter over a larger listing, typed and erased a key at a time, checked
// against a plain reference; names with non-ASCII letters and with bytes that are not UTF-8.

#include "controller_test_support.h"

#include "controller/substring_finder.h"

#include "quillmere/categories.h"
#include "quillmere/paths.h"

#include <fstream>
#include <random>

using namespace qmtest;
namespace fs = std::filesystem;

namespace {

/// A category pill's choice: a category, or nothing for "All".
using Pick = std::optional<Category>;

/// Serves one fixed listing for every scan.
class ListingEngine : public FlattenEngine {
public:
    explicit ListingEngine(FolderListing listing) : m_listing(std::move(listing)) {}
    FolderListing scanFolder(const fs::path&) const override { return m_listing; }

private:
    FolderListing m_listing;
};

FolderListing makeListing()
{
    const std::vector<std::string> folders{"",      "Reports",  "Reports/Q3 Übersicht", "photos/ÄRCHIV",
                                           "music", "misc/deep"};
    const std::vector<std::string> stems{"report", "Report", "IMG_0042",  "ÜBER ALLES", "straße", "notes",
                                         "a b",    "x",      "q3-report", "song",       "Ärger",  "bad\xff\xfe"};
    const std::vector<std::string> extensions{".pdf", ".JPG", ".mp3", ".txt", "", ".tar.gz", ".Docx"};
    std::mt19937 random(7);
    FolderListing listing("/listing");
    for (const auto& folder : folders) {
        listing.addFolder(pathFromUtf8(folder).make_preferred().native());
    }
    // More files than one block of the store's 32-bit name offsets (4096), so hits lie on both
    // sides of block edges.
    for (int i = 0; i < 9000; ++i) {
        const std::string name =
            stems[random() % stems.size()] + std::to_string(i % 13) + extensions[random() % extensions.size()];
        const auto folder = static_cast<std::uint32_t>(random() % folders.size());
        listing.addFile(folder, pathFromUtf8(name).native(), 0);
    }
    return listing;
}

/// The filter rule written out plainly, one file at a time.
/// Text as a person searching compares it: lower case, with no accents.
QString plain(const QString& text)
{
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_KD)) {
        if (c.category() != QChar::Mark_NonSpacing) {
            out.append(c);
        }
    }
    return out.toLower();
}

std::vector<std::uint32_t> reference(const FolderListing& listing, Pick category, const QString& query)
{
    std::vector<std::uint32_t> out;
    const QString wanted = plain(query);
    for (std::uint32_t i = 0; i < listing.files().size(); ++i) {
        const ScannedFile& f = listing.files()[i];
        if (category && f.category != *category) {
            continue;
        }
        const auto has = [&](const fs::path& text) {
            return plain(QString::fromStdString(displayText(text))).contains(wanted);
        };
        if (!wanted.isEmpty() && !has(fs::path(listing.nameOf(f))) && !has(fs::path(listing.folder(f.folder)))) {
            continue;
        }
        out.push_back(i);
    }
    return out;
}

} // namespace

class FileFilterTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<UndoLogHome> m_home;

private Q_SLOTS:
    void init() { m_home = std::make_unique<UndoLogHome>(); }
    void cleanup() { m_home.reset(); }

    void typingAndErasingMatchesThePlainRule_data()
    {
        QTest::addColumn<Pick>("category");
        QTest::addColumn<QString>("word");
        QTest::newRow("ascii word") << Pick() << "report3.pdf";
        QTest::newRow("upper-case query") << Pick() << "REPORT1";
        QTest::newRow("letters outside ASCII") << Pick() << "ÜBER";
        QTest::newRow("accents left out") << Pick() << "uber alles";
        QTest::newRow("accents left out of a folder") << Pick() << "archiv";
        QTest::newRow("accent where the name has none") << Pick() << "rèport";
        QTest::newRow("sharp s and umlaut folder") << Pick() << "straße";
        QTest::newRow("folder names") << Pick() << "q3 übersicht";
        QTest::newRow("space inside") << Pick() << "a b1";
        QTest::newRow("with category") << Pick(Category::documents) << "report";
        QTest::newRow("images") << Pick(Category::images) << "img_0042";
        QTest::newRow("others") << Pick(Category::others) << "bad";
    }

    void typingAndErasingMatchesThePlainRule()
    {
        QFETCH(Pick, category);
        QFETCH(QString, word);
        const FolderListing listing = makeListing();
        ScriptedHost host;
        HomePageState state(host, std::make_shared<ListingEngine>(listing));
        QVERIFY(scanAndWait(state, "/listing"));
        QCOMPARE(state.fileCount(), 9000);

        state.setCategoryFilter(category);
        QCOMPARE(state.visibleFiles(), reference(listing, category, QString()));
        for (int i = 1; i <= word.size(); ++i) {
            state.setFilterQuery(word.left(i));
            QCOMPARE(state.visibleFiles(), reference(listing, category, word.left(i)));
        }
        for (int i = static_cast<int>(word.size()) - 1; i >= 0; --i) {
            state.setFilterQuery(word.left(i));
            QCOMPARE(state.visibleFiles(), reference(listing, category, word.left(i)));
        }
        // Switching the pill under a query, then away again.
        state.setFilterQuery(word.left(3));
        state.setCategoryFilter(std::nullopt);
        QCOMPARE(state.visibleFiles(), reference(listing, std::nullopt, word.left(3)));
        state.setCategoryFilter(category);
        QCOMPARE(state.visibleFiles(), reference(listing, category, word.left(3)));
        QCOMPARE(static_cast<std::size_t>(state.selectedCount()), state.visibleFiles().size());
    }

    // The quick search agrees with the plain one from every start, for needles found at the
    // very end, across the sixteen-byte steps and not at all, short and long.
    void substringFinderAgreesWithThePlainSearchFromEveryStart()
    {
        std::string text;
        std::mt19937 random(11);
        for (int i = 0; i < 300; ++i) {
            text += "ab"[random() % 2];
            if (i % 37 == 0) {
                text += '\0';
            }
        }
        text += "needle-at-the-end";
        const std::string_view all(text);
        for (const std::string needle : {"a", "b", "ab", "ba", "aab", "abba", "bbbbb", "abababababababababab", "e",
                                         "needle-at-the-end", "the-end", "d", "x", "ax", "end!"}) {
            const SubstringFinder finder(needle);
            for (std::size_t from = 0; from <= text.size(); ++from) {
                if (finder.findIn(all, from) != all.find(needle, from)) {
                    QFAIL(qPrintable(QStringLiteral("\"%1\" from %2").arg(QString::fromStdString(needle)).arg(from)));
                }
            }
        }
    }

    void namesThatAreNotUtf8KeepTheirBytesThroughARun()
    {
        QTemporaryDir dir;
        const fs::path root = toFsPath(dir.path());
        const std::string odd = std::string("caf\xe9") + ".txt"; // Latin-1 bytes, not UTF-8
        fs::create_directories(root / "sub");
        {
            std::ofstream(root / "sub" / odd) << "bytes";
        }
        writeFile(dir.path(), "sub/plain.txt");
        ScriptedHost host;
        HomePageState state(host);
        state.handleDrop({dir.path()});
        QVERIFY(waitUntil([&] { return !state.scanning(); }));
        QCOMPARE(state.fileCount(), 2);
        const FileItem item = state.fileAt(0);
        QCOMPARE(item.name, QStringLiteral("caf\uFFFD.txt"));
        QCOMPARE(item.file, root / "sub" / odd);
        state.setFilterQuery("CAF");
        QCOMPARE(state.visibleFiles().size(), std::size_t(1));
        host.confirmAnswers.push_back(true);

        QVERIFY(flattenAndWait(state));
        QCOMPARE(state.statusText(), QStringLiteral("1 file(s) processed, 0 skipped, 0 error(s)"));
        QVERIFY(fs::is_regular_file(root / odd));
        QVERIFY(fs::is_regular_file(root / "sub" / "plain.txt"));
        // QDir cannot name the Latin-1 file, so the folder is emptied here rather than by QTemporaryDir.
        fs::remove_all(root);
    }
};

QTEST_GUILESS_MAIN(FileFilterTest)
#include "file_filter_test.moc"
