// The window's catalogues: German holds every text of the sources with a finished translation
// whose placeholders are those of the English text, English gives the plural forms, and the
// catalogues follow the user's locale.

#include "controller/run_text.h"
#include "controller/translations.h"
#include "ui_test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

/// One message of a catalogue: its translation, or its plural forms.
struct Message {
    bool finished = false;
    QStringList forms;
};

/// The messages of a .ts catalogue by context and source text.
QMap<QPair<QString, QString>, Message> readCatalogue(const QString& path)
{
    QMap<QPair<QString, QString>, Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(path));
    }
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    Message message;
    bool numerus = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            messages.insert({context, source}, message);
            continue;
        }
        if (!xml.isStartElement()) {
            continue;
        }
        const auto name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            message = {};
            numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        } else if (name == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            message.finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            if (!numerus) {
                message.forms << xml.readElementText();
            }
        } else if (name == QLatin1String("numerusform")) {
            message.forms << xml.readElementText();
        }
    }
    if (xml.hasError()) {
        qFatal("%s: %s", qPrintable(path), qPrintable(xml.errorString()));
    }
    return messages;
}

/// The placeholders of a text: %1 to %99, and %n or %Ln.
QSet<QString> placeholders(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("%(L?n|\\d{1,2})"));
    QSet<QString> found;
    for (const auto& match : pattern.globalMatch(text)) {
        found.insert(match.captured(0));
    }
    return found;
}

} // namespace

using namespace quillmere;
using namespace quillmere::ui;

class TranslationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { testsupport::setUpApplication(); }

    void germanHoldsEveryTextOfTheSourcesTranslated()
    {
        // lupdate reads the sources afresh: a text added without its translation is missing.
        QTemporaryDir folder;
        const QString fresh = folder.filePath(QStringLiteral("fresh_de.ts"));
        QProcess lupdate;
        lupdate.start(QStringLiteral(QUILLMERE_LUPDATE),
                      {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                       QStringLiteral("@") + QStringLiteral(QUILLMERE_TRANSLATED_SOURCES_LIST), QStringLiteral("-ts"),
                       fresh});
        QVERIFY(lupdate.waitForFinished(120000));
        QCOMPARE(lupdate.exitCode(), 0);
        const auto texts = readCatalogue(fresh);
        const auto german = readCatalogue(QStringLiteral(QUILLMERE_I18N_DIR "/quillmere_de.ts"));
        QVERIFY(texts.size() > 150);
        for (auto it = texts.begin(); it != texts.end(); ++it) {
            const QString where = it.key().first + QStringLiteral(": ") + it.key().second;
            QVERIFY2(german.contains(it.key()), qPrintable(QStringLiteral("not in German: ") + where));
            const Message& message = german[it.key()];
            QVERIFY2(message.finished && !message.forms.isEmpty(), qPrintable(QStringLiteral("unfinished: ") + where));
            for (const QString& form : message.forms) {
                QVERIFY2(!form.isEmpty(), qPrintable(QStringLiteral("empty: ") + where));
            }
        }
    }

    void translationsKeepThePlaceholdersOfTheirText()
    {
        for (const char* name : {"quillmere_de.ts", "quillmere_en.ts"}) {
            const auto catalogue = readCatalogue(QStringLiteral(QUILLMERE_I18N_DIR "/") + QLatin1String(name));
            for (auto it = catalogue.begin(); it != catalogue.end(); ++it) {
                const QSet<QString> wanted = placeholders(it.key().second);
                // An empty form (English keeps most of its texts as written) is no translation.
                for (const QString& form : it.value().forms) {
                    if (!form.isEmpty()) {
                        QCOMPARE(placeholders(form), wanted);
                    }
                }
            }
        }
    }

    void englishCountsInWordsAndGermanFollowsTheLocale()
    {
        // The program installed the catalogues of this test's locale; English is the source.
        QCOMPARE(filesText(1), QStringLiteral("1 file"));
        QCOMPARE(filesText(25954), QStringLiteral("25,954 files"));
        QCOMPARE(runStateText(RunSummary{}), QStringLiteral("Finished"));

        const QLocale chosen = installTranslations(*QCoreApplication::instance(), QLocale(QLocale::German));
        QCOMPARE(chosen.language(), QLocale::German);
        QLocale::setDefault(chosen);
        QCOMPARE(runStateText(RunSummary{}), QStringLiteral("Abgeschlossen"));
        QCOMPARE(filesText(1), QStringLiteral("1 Datei"));
        QCOMPARE(filesText(25954), QStringLiteral("25.954 Dateien"));
        // A language Quillmere does not speak keeps the window in English.
        QCOMPARE(installTranslations(*QCoreApplication::instance(), QLocale(QLocale::Swahili)).language(),
                 QLocale::English);
    }
};

QTEST_MAIN(TranslationsTest)
#include "translations_test.moc"
