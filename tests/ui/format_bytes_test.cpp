// The size text of a file row, including unit boundaries and ties.

#include "kit/format_bytes.h"

#include <QtTest>

using quillmere::ui::formatBytes;

// Compares the exact text formatBytes returns for sizes around each unit boundary. The rows fix
// the format: whole bytes below 1024, one decimal for KB and MB, two for GB, and no larger unit.
// The last test repeats the check under another default locale.
class FormatBytesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formats_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0 B");
        QTest::newRow("largest bytes") << qint64(1023) << QStringLiteral("1023 B");
        QTest::newRow("one KB") << qint64(1024) << QStringLiteral("1.0 KB");
        // 1280 / 1024 is exactly 1.25, a true tie in binary too; rounding half to even would give
        // 1.2.
        QTest::newRow("tie 1.25 rounds up") << qint64(1280) << QStringLiteral("1.3 KB");
        QTest::newRow("one and a half KB") << qint64(1536) << QStringLiteral("1.5 KB");
        // 1048575 / 1024 is about 1023.999, which rounds to 1024.0. The unit is picked from the
        // byte count before rounding, so it stays KB.
        QTest::newRow("just under a MB") << qint64(1048575) << QStringLiteral("1024.0 KB");
        QTest::newRow("one MB") << qint64(1048576) << QStringLiteral("1.0 MB");
        QTest::newRow("just under a GB") << qint64(1073741823) << QStringLiteral("1024.0 MB");
        QTest::newRow("one GB") << qint64(1073741824) << QStringLiteral("1.00 GB");
        QTest::newRow("five GB") << qint64(5368709120) << QStringLiteral("5.00 GB");
        QTest::newRow("GB tie 1.125 rounds up") << qint64(1207959552) << QStringLiteral("1.13 GB");
        QTest::newRow("terabytes stay in GB") << qint64(2199023255552) << QStringLiteral("2048.00 GB");
    }

    void formats()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatBytes(bytes), text);
    }

    void ignoresTheLocale()
    {
        // German writes a decimal comma, so locale-aware formatting would give "1,5 KB". The
        // default locale is shared by the whole process, hence the reset at the end.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(formatBytes(1536), QStringLiteral("1.5 KB"));
        QCOMPARE(formatBytes(123456789012), QStringLiteral("114.98 GB"));
        QLocale::setDefault(QLocale::c());
    }
};

QTEST_GUILESS_MAIN(FormatBytesTest)
#include "format_bytes_test.moc"
