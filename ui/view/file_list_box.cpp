/*
 * Switches between three stacked pages according to the state and moves its own height limits to
 * suit the number of visible files. render() picks the page, then works out a short-of-room height
 * and a full height; the first becomes the minimum, directly or through an animation, and the
 * second caps growth. Clicks and shortcuts only change the state, so render() has to be called
 * afterwards to show the result.
 */
#include "view/file_list_box.h"

#include "controller/home_page_state.h"
#include "kit/file_list_view.h"
#include "kit/file_row_delegate.h"
#include "theme/fonts.h"
#include "theme/palette.h"
#include "view/busy_indicator.h"
#include "view/view_text.h"
#include "view/visible_files_model.h"

#include <QLabel>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace quillmere::ui {

// m_busy and m_pages start without a parent and get their owners from the layout calls below. The
// lambdas hold the state by reference, so it must outlive this box.
FileListBox::FileListBox(HomePageState& state, QWidget* parent)
    : RoundedBox(6.0, Palette::surface, Palette::border, parent)
    , m_state(state)
    , m_model(new VisibleFilesModel(state, this))
    , m_list(new FileListView(this))
    , m_busy(new BusyIndicator)
    , m_busyPage(new QWidget(this))
    , m_message(viewtext::label(QString(), Fonts::inter(11.5, 400), Palette::textMuted, this))
    , m_pages(new QStackedLayout)
{
    setObjectName(QStringLiteral("fileListBox"));
    m_list->setObjectName(QStringLiteral("fileList"));
    m_message->setObjectName(QStringLiteral("fileListMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_list->setModel(m_model);
    m_list->setOnRowTap([&state](int row) { state.toggleFile(row); });
    m_list->setAccessibleName(tr("Files"));
    // In the list, Ctrl+A ticks every file shown and Ctrl+Shift+A none.
    auto* all =
        new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), m_list, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    // The shortcut stays active during a run, so the check is made at the moment the keys are
    // pressed.
    connect(all, &QShortcut::activated, this, [&state] {
        if (!state.running()) {
            state.selectAllVisible();
        }
    });
    auto* none = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), m_list, nullptr, nullptr,
                               Qt::WidgetWithChildrenShortcut);
    connect(none, &QShortcut::activated, this, [&state] {
        if (!state.running()) {
            state.selectNoneVisible();
        }
    });

    auto* busyLayout = new QVBoxLayout(m_busyPage);
    busyLayout->addWidget(m_busy, 0, Qt::AlignCenter);
    m_busy->setParent(m_busyPage);

    m_pages->addWidget(m_busyPage);
    m_pages->addWidget(m_message);
    m_pages->addWidget(m_list);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(padding, padding, padding, padding);
    outer->setSpacing(0);
    outer->addLayout(m_pages);

    // Its hint when room is short, every row when the window has room to spare.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_heightAnimation.setDuration(heightAnimationMs);
    m_heightAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_heightAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setHeightRange(value.toInt()); });
    render();
}

QString FileListBox::noSourceText()
{
    return tr("Select a folder to see its files");
}

QString FileListBox::noMatchText()
{
    return tr("No matching files found");
}

int FileListBox::heightFor(std::size_t visibleCount)
{
    if (visibleCount == 0) {
        return emptyHeight;
    }
    // The count is capped before the cast, so a huge one cannot overflow int. Six files give four
    // rows: 4 * rowHeight + 10, raised to 65 if that is less.
    const int rows = static_cast<int>(std::min<std::size_t>(visibleCount, maxRowsShown));
    return std::max(rows * FileRowDelegate::rowHeight + 2 * padding, minListHeight);
}

int FileListBox::fullHeightFor(std::size_t visibleCount)
{
    if (visibleCount == 0) {
        return emptyHeight;
    }
    // Far beyond any screen, and far from overflowing a widget's size.
    constexpr std::size_t rowsEverShown = 100000;
    const int rows = static_cast<int>(std::min(visibleCount, rowsEverShown));
    return std::max(rows * FileRowDelegate::rowHeight + 2 * padding, minListHeight);
}

QSize FileListBox::sizeHint() const
{
    // The hint follows the minimum height, which the animation moves, so the layout sees each step
    // rather than the final height at once.
    return {RoundedBox::sizeHint().width(), minimumHeight()};
}

int FileListBox::growthRoom() const
{
    return maximumHeight() - minimumHeight();
}

void FileListBox::setHeightRange(int least)
{
    setMinimumHeight(least);
    // While the box shrinks, the animated minimum can still exceed the new full height: at 80 on
    // the way to 60 the maximum is held at 80, keeping it from falling below the minimum.
    setMaximumHeight(std::max(least, m_fullHeight));
    updateGeometry();
}

void FileListBox::render()
{
    const bool running = m_state.running();
    // Equality here means the list is out of step with the run state, as rows are enabled exactly
    // when nothing runs.
    if (m_list->rowsEnabled() == running) {
        m_list->setRowsEnabled(!running);
    }
    QWidget* page = m_list;
    // The order matters: a scan hides both the list and the messages, and a missing source is
    // reported before an empty result.
    if (m_state.scanning()) {
        page = m_busyPage;
    } else if (!m_state.sourcePath()) {
        m_message->setText(noSourceText());
        page = m_message;
    } else if (m_state.visibleFiles().empty()) {
        m_message->setText(noMatchText());
        page = m_message;
    }
    m_pages->setCurrentWidget(page);
    // Keyboard focus reaches the list only when it shows rows.
    m_list->setFocusPolicy(page == m_list ? Qt::TabFocus : Qt::NoFocus);

    const std::size_t visible = m_state.visibleFiles().size();
    const int target = heightFor(visible);
    const int full = fullHeightFor(visible);
    // Repeated renders with unchanged heights stop here, so they do not restart an animation in
    // progress.
    if (target == m_targetHeight && full == m_fullHeight) {
        return;
    }
    // A negative target marks the first render, before any height has been set.
    const bool first = m_targetHeight < 0;
    m_targetHeight = target;
    // Stored before setHeightRange() runs, because that method reads it for the maximum.
    m_fullHeight = full;
    m_heightAnimation.stop();
    if (first || !isVisible()) {
        setHeightRange(target);
        return;
    }
    // Starting from the present minimum lets a change of target halfway through carry on from
    // where the box stands, without a jump.
    m_heightAnimation.setStartValue(minimumHeight());
    m_heightAnimation.setEndValue(target);
    m_heightAnimation.start();
}

} // namespace quillmere::ui
