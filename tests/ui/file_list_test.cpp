// The file list: row looks on pixels, hover, clicks, disabled rows, and a million rows.

#include "kit/file_list_view.h"
#include "kit/file_row_delegate.h"
#include "kit/file_row_list_model.h"
#include "ui_test_support.h"

#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

using namespace quillmere::ui;
using testsupport::pixelAt;

namespace {

/// The panel the list sits on.
class SurfacePanel : public QWidget {
protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter(this).fillRect(rect(), Palette::color(Palette::surface));
    }
};

/// A model that makes its rows up on demand, for very long lists.
class GeneratedModel : public FileRowModel {
public:
    explicit GeneratedModel(int rows) : m_rows(rows) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows; }
    FileRowData fileRow(int row) const override
    {
        ++m_rowsAsked;
        return {QStringLiteral("file-%1.bin").arg(row), QStringLiteral("folder/%1").arg(row / 100), row * 10LL,
                row % 3 == 0};
    }
    // How many rows the view has asked for: only those on screen should be.
    int rowsAsked() const { return m_rowsAsked; }

private:
    int m_rows;
    mutable int m_rowsAsked = 0;
};

struct ListFixture {
    SurfacePanel panel;
    FileListView* view = new FileListView;
    FileRowListModel* model = new FileRowListModel(view);
    std::vector<int> taps;

    explicit ListFixture(std::vector<FileRowData> rows)
    {
        auto* layout = new QVBoxLayout(&panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        model->setRows(std::move(rows));
        view->setModel(model);
        view->setOnRowTap([this](int row) {
            taps.push_back(row);
            model->toggle(row);
        });
        panel.resize(400, 6 * FileRowDelegate::rowHeight);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
    }

    QRect rowRect(int row) const { return view->visualRect(model->index(row)); }
    /// A point of the row's background, right of the size text's margin.
    QPoint backgroundPoint(int row) const
    {
        const QRect r = rowRect(row);
        return view->viewport()->mapTo(&panel, QPoint(r.right() - 3, r.center().y()));
    }
    QPoint centreOf(int row) const { return rowRect(row).center(); }
    void pointerTo(QPoint viewportPos)
    {
        // Two moves: a move to where the pointer already is (left there by an earlier window)
        // would be dropped as no move at all.
        const QPoint target = view->viewport()->mapTo(&panel, viewportPos);
        QTest::mouseMove(panel.windowHandle(), target + QPoint(0, 1));
        QTest::mouseMove(panel.windowHandle(), target);
    }
};

std::vector<FileRowData> sampleRows()
{
    return {
        {QStringLiteral("photo.jpg"), QStringLiteral("Pictures/2024"), 2'457'600, true},
        {QStringLiteral("notes.txt"), QStringLiteral("Documents"), 1280, false},
        {QStringLiteral("readme.md"), QString(), 512, false},
    };
}

/// Whether the area holds any pixel that differs from `ground`.
bool hasInk(const QImage& image, const QRect& area, QRgb ground)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!testsupport::near(image.pixel(x, y), ground, 6)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

class FileListTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { testsupport::setUpApplication(); }

    void rowBackgrounds()
    {
        ListFixture list(sampleRows());
        const QRgb tint = testsupport::over(Palette::accentTint, Palette::surface);
        QTRY_PIXEL(&list.panel, list.backgroundPoint(0), tint);
        QTRY_PIXEL(&list.panel, list.backgroundPoint(1), Palette::surface);
    }

    void hoverRaisesAnUnselectedRowAndLeavesASelectedOneTinted()
    {
        ListFixture list(sampleRows());
        const QRgb tint = testsupport::over(Palette::accentTint, Palette::surface);
        list.pointerTo(list.centreOf(1));
        QTRY_PIXEL(&list.panel, list.backgroundPoint(1), Palette::surfaceRaised);
        list.pointerTo(list.centreOf(0));
        QTRY_PIXEL(&list.panel, list.backgroundPoint(1), Palette::surface);
        // Row 1's fade has run its course; a change of row 0 would have run alongside it.
        QVERIFY(testsupport::near(pixelAt(&list.panel, list.backgroundPoint(0)), tint));
    }

    void clickTogglesTheRowAndTheBoxFollows()
    {
        ListFixture list(sampleRows());
        list.pointerTo(list.centreOf(1));
        QTRY_COMPARE(list.view->viewport()->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(list.view->viewport(), Qt::LeftButton, {}, list.centreOf(1));
        QCOMPARE(list.taps, std::vector<int>{1});
        QVERIFY(list.model->fileRow(1).selected);
        // The box (left of the row) turns accent.
        const QRect r = list.rowRect(1);
        const QPoint box = list.view->viewport()->mapTo(
            &list.panel, QPoint(r.left() + FileRowDelegate::horizontalPadding + 6, r.center().y() - 4));
        QTRY_PIXEL(&list.panel, box, Palette::accent);
    }

    void pressOnOneRowReleasedOnAnotherRunsNothing()
    {
        ListFixture list(sampleRows());
        QTest::mousePress(list.view->viewport(), Qt::LeftButton, {}, list.centreOf(1));
        QTest::mouseRelease(list.view->viewport(), Qt::LeftButton, {}, list.centreOf(2));
        QVERIFY(list.taps.empty());
    }

    void disabledRowsShowForbiddenAndIgnoreClicksButStillHover()
    {
        ListFixture list(sampleRows());
        list.view->setRowsEnabled(false);
        list.pointerTo(list.centreOf(1));
        QTRY_COMPARE(list.view->viewport()->cursor().shape(), Qt::ForbiddenCursor);
        QTRY_PIXEL(&list.panel, list.backgroundPoint(1), Palette::surfaceRaised);
        QTest::mouseClick(list.view->viewport(), Qt::LeftButton, {}, list.centreOf(1));
        list.view->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list.view, Qt::Key_Space);
        QVERIFY(list.taps.empty());
        QVERIFY(!list.model->fileRow(1).selected);
    }

    void folderLineOnlyWhenThereIsAFolder()
    {
        ListFixture list(sampleRows());
        const QImage image = list.view->viewport()->grab().toImage();
        const auto lowerTextArea = [&](int row) {
            const QRect r = list.rowRect(row);
            const int left = r.left() + FileRowDelegate::horizontalPadding + 13 + FileRowDelegate::gap;
            // Below a centred single name line, inside the folder line's letters.
            return QRect(left, r.center().y() + 7, 60, 4);
        };
        QVERIFY(hasInk(image, lowerTextArea(1), Palette::surface));  // "Documents" under the name
        QVERIFY(!hasInk(image, lowerTextArea(2), Palette::surface)); // top of the source: name alone
    }

    void millionRowsOpenAndScrollAtOnce()
    {
        SurfacePanel panel;
        auto* view = new FileListView;
        auto* layout = new QVBoxLayout(&panel);
        layout->addWidget(view);
        GeneratedModel model(1'000'000);
        view->setModel(&model);
        panel.resize(420, 400);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        view->scrollToBottom();
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
        view->grab();
        // A view that measured every row would ask for all million of them.
        QVERIFY2(model.rowsAsked() < 2000, qPrintable(QStringLiteral("%1 rows asked").arg(model.rowsAsked())));
        QCOMPARE(view->verticalScrollBar()->maximum() + view->viewport()->height(),
                 1'000'000 * FileRowDelegate::rowHeight);
        view->setModel(nullptr);
    }
};

QTEST_MAIN(FileListTest)
#include "file_list_test.moc"
