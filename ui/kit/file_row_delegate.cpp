/*
 * Draws file rows and animates their hover and tick changes without a widget per row. Each paint
 * compares the row's wanted look with the one remembered in m_rows; a difference starts a fade
 * from the look shown at that moment and sets the ticker going. The ticker asks the view to
 * repaint the fading rows, and those paints work out the in-between colours from the clock. Once
 * no row is fading, the ticker marks them all as settled and stops itself. The remembered state is
 * keyed by row number, so it must be dropped through forgetRows when rows move.
 */
#include "kit/file_row_delegate.h"

#include "kit/check_box_painter.h"
#include "kit/file_list_view.h"
#include "kit/file_row_model.h"
#include "kit/format_bytes.h"
#include "theme/fonts.h"
#include "theme/palette.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quillmere::ui {

namespace {

// Bounds the memory used while scrolling a long list; rows that are still fading can push the
// count past it.
constexpr int maxRememberedRows = 4096;

QFont nameFont()
{
    return Fonts::inter(11.0, 400);
}

QFont detailFont()
{
    return Fonts::inter(9.5, 400);
}

QColor mix(QColor from, QColor to, qreal t)
{
    // A transparent end keeps the other end's hue so the fade never darkens.
    if (from.alpha() == 0) {
        from = QColor(to.red(), to.green(), to.blue(), 0);
    }
    if (to.alpha() == 0) {
        to = QColor(from.red(), from.green(), from.blue(), 0);
    }
    // Halfway from transparent to (200, 100, 0, 255) gives (200, 100, 0, 128).
    const auto lerp = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    return QColor(lerp(from.red(), to.red()), lerp(from.green(), to.green()), lerp(from.blue(), to.blue()),
                  lerp(from.alpha(), to.alpha()));
}

qreal progress(qint64 start, qint64 now, int duration)
{
    // A negative start means no fade is under way, which counts as finished. Otherwise the result
    // is the share of time passed: start 1000, now 1020 and duration 80 give 0.25. The clamp also
    // covers a start slightly later than now, as paint reads the clock before fadeFor does.
    if (start < 0) {
        return 1.0;
    }
    return std::clamp(static_cast<qreal>(now - start) / duration, 0.0, 1.0);
}

} // namespace

FileRowDelegate::FileRowDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), m_view(view)
{
    m_clock.start();
    m_ticker.setInterval(16);
    connect(&m_ticker, &QTimer::timeout, this, &FileRowDelegate::repaintFadingRows);
}

QColor FileRowDelegate::backgroundFor(bool selected, bool hovered)
{
    if (selected) {
        return Palette::color(Palette::accentTint);
    }
    return Palette::color(hovered ? Palette::surfaceRaised : Palette::transparent);
}

void FileRowDelegate::forgetRows()
{
    m_rows.clear();
    m_ticker.stop();
}

// Returns the remembered state of a row, updated to the wanted look. The reference points into
// m_rows, so it must not be used after another insert or forgetRows.
FileRowDelegate::RowFade& FileRowDelegate::fadeFor(int row, QColor background, bool ticked) const
{
    const qint64 now = m_clock.elapsed();
    auto it = m_rows.find(row);
    if (it == m_rows.end()) {
        if (m_rows.size() >= maxRememberedRows) {
            // Keep the rows that are still fading; the others start afresh when painted again.
            for (auto old = m_rows.begin(); old != m_rows.end();) {
                const bool fading = progress(old->backgroundStart, now, backgroundFadeMs) < 1.0 ||
                                    progress(old->tickStart, now, CheckBoxPainter::fadeMs) < 1.0;
                old = fading ? std::next(old) : m_rows.erase(old);
            }
        }
        // A row seen for the first time takes its look at once, so scrolling it into view shows no
        // fade.
        RowFade fresh;
        fresh.backgroundFrom = background;
        fresh.backgroundTo = background;
        fresh.tickTo = ticked;
        fresh.tickFrom = ticked ? 1.0 : 0.0;
        return *m_rows.insert(row, fresh);
    }
    RowFade& fade = *it;
    if (fade.backgroundTo != background) {
        // Read before backgroundTo is replaced, since it depends on the old target.
        fade.backgroundFrom = backgroundAt(fade, now);
        fade.backgroundTo = background;
        fade.backgroundStart = now;
    }
    if (fade.tickTo != ticked) {
        // Unticking 50 ms into a 100 ms fade starts from 0.5 and goes down to 0, without a jump.
        fade.tickFrom = tickAt(fade, now);
        fade.tickTo = ticked;
        fade.tickStart = now;
    }
    return fade;
}

QColor FileRowDelegate::backgroundAt(const RowFade& fade, qint64 now)
{
    const qreal t = progress(fade.backgroundStart, now, backgroundFadeMs);
    return t >= 1.0 ? fade.backgroundTo : mix(fade.backgroundFrom, fade.backgroundTo, t);
}

qreal FileRowDelegate::tickAt(const RowFade& fade, qint64 now)
{
    const qreal target = fade.tickTo ? 1.0 : 0.0;
    const qreal t = progress(fade.tickStart, now, CheckBoxPainter::fadeMs);
    return fade.tickFrom + (target - fade.tickFrom) * t;
}

void FileRowDelegate::repaintFadingRows()
{
    const qint64 now = m_clock.elapsed();
    bool anyFading = false;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        const bool fading = progress(it->backgroundStart, now, backgroundFadeMs) < 1.0 ||
                            progress(it->tickStart, now, CheckBoxPainter::fadeMs) < 1.0;
        // One more repaint after the end so the final colour is drawn.
        const bool justEnded = !fading && (it->backgroundStart >= 0 || it->tickStart >= 0);
        if ((fading || justEnded) && m_view->model() != nullptr) {
            m_view->update(m_view->model()->index(it.key(), 0));
        }
        anyFading = anyFading || fading;
    }
    // Clearing the start times keeps the last requested repaints from starting the ticker again in
    // paint.
    if (!anyFading) {
        for (auto& fade : m_rows) {
            fade.backgroundStart = -1;
            fade.tickStart = -1;
        }
        m_ticker.stop();
    }
}

QSize FileRowDelegate::sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const
{
    return {200, rowHeight};
}

void FileRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = index.data(FileRowModel::SelectedRole).toBool();
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const QString name = index.data(FileRowModel::NameRole).toString();
    const QString folder = index.data(FileRowModel::RelativeDirRole).toString();
    const QString sizeText = formatBytes(index.data(FileRowModel::SizeRole).toLongLong());

    const qint64 now = m_clock.elapsed();
    const RowFade& fade = fadeFor(index.row(), backgroundFor(selected, hovered), selected);
    const QColor background = backgroundAt(fade, now);
    const qreal tick = tickAt(fade, now);
    if ((fade.backgroundStart >= 0 || fade.tickStart >= 0) && !m_ticker.isActive()) {
        m_ticker.start();
    }

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QRectF row = option.rect;
    if (background.alpha() > 0) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(background);
        painter->drawRoundedRect(row, radius, radius);
    }

    const QRectF content = row.adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    const qreal centreY = content.center().y();

    QColor boxFill = Palette::color(Palette::accent);
    // The accent's hue stays fixed and only its opacity follows the tick: 0 leaves the box
    // unfilled, 1 fills it.
    boxFill.setAlphaF(static_cast<float>(tick));
    const QColor boxOutline = mix(Palette::color(Palette::border), Palette::color(Palette::accent), tick);
    CheckBoxPainter::paint(*painter, QPointF(content.left(), std::round(centreY - CheckBoxPainter::size / 2.0)),
                           boxFill, boxOutline);

    const QFont detail = detailFont();
    const QFontMetricsF detailMetrics(detail);
    const qreal sizeWidth = std::ceil(detailMetrics.horizontalAdvance(sizeText));
    const QRectF sizeBox(content.right() - sizeWidth, row.top(), sizeWidth, row.height());
    painter->setFont(detail);
    painter->setPen(Palette::color(Palette::textMuted));
    painter->drawText(sizeBox, Qt::AlignRight | Qt::AlignVCenter, sizeText);

    // The size text is placed first and the name gets what is left. In a row 300 wide with a size
    // 40 wide, the size spans 250 to 290, the text starts at 10 + 13 + 8 = 31 and is 250 - 8 - 31
    // = 211 wide. A very narrow row gives 0 instead of a negative width.
    const qreal textLeft = content.left() + CheckBoxPainter::size + gap;
    const qreal textWidth = std::max<qreal>(0.0, sizeBox.left() - gap - textLeft);
    const QFont nameF = nameFont();
    const QFontMetricsF nameMetrics(nameF);
    const qreal nameHeight = nameMetrics.height();
    const qreal folderHeight = folder.isEmpty() ? 0.0 : detailMetrics.height();
    // Without a folder the name alone is centred: a 14 high name in a 36 high row starts at 11,
    // and with a 12 high folder line below it at 5.
    const qreal top = std::round(centreY - (nameHeight + folderHeight) / 2.0);

    painter->setFont(nameF);
    painter->setPen(Palette::color(selected ? Palette::textPrimary : Palette::textSecondary));
    painter->drawText(QRectF(textLeft, top, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(name, Qt::ElideRight, textWidth));
    if (!folder.isEmpty()) {
        painter->setFont(detail);
        painter->setPen(Palette::color(Palette::textMuted));
        painter->drawText(QRectF(textLeft, top + nameHeight, textWidth, folderHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          detailMetrics.elidedText(folder, Qt::ElideRight, textWidth));
    }

    const auto* list = qobject_cast<const FileListView*>(m_view);
    const bool ringShown = list != nullptr ? list->showsFocusRing() : m_view->hasFocus();
    if (option.state.testFlag(QStyle::State_HasFocus) && ringShown) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(Palette::color(Palette::accent), 1.0));
        // The half-pixel inset keeps the 1-wide line on whole pixels inside the row.
        painter->drawRoundedRect(row.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    painter->restore();
}

} // namespace quillmere::ui
