/*
 * Shows the recorded runs as a scrolling column of cards, each with its facts and its undo, forget
 * and folder actions. render() is the entry point: it sets the note for an empty list, rebuilds
 * the cards if the controller's runs differ from those last shown, then enables or disables the
 * actions. m_shown and m_shownRuns run in parallel, one card and one run per index, and rebuild()
 * is where both are replaced. Clicks go to the controller with the run's log path, which serves as
 * its identity.
 */
#include "view/run_history_list.h"

#include "controller/home_page_state.h"
#include "controller/run_text.h"
#include "kit/text_icon_button.h"
#include "theme/fonts.h"
#include "theme/icons.h"
#include "theme/palette.h"
#include "view/elided_text.h"
#include "view/rounded_box.h"
#include "view/view_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace quillmere::ui {

namespace {

QRgb stateColour(RunSummary::State state)
{
    switch (state) {
    case RunSummary::State::finished:
        return Palette::successGreen;
    case RunSummary::State::interrupted:
        return Palette::dangerRed;
    case RunSummary::State::partlyUndone:
        return Palette::accent;
    case RunSummary::State::running:
        return Palette::textSecondary;
    }
    return Palette::textSecondary;
}

/// A run's state as a small tinted pill.
class StatePill : public QWidget {
public:
    StatePill(const QString& text, QRgb colour, QWidget* parent)
        : QWidget(parent)
        , m_text(text)
        , m_colour(colour)
        , m_font(Fonts::inter(10.5, 600))
    {
        // The text is painted, not held by a label, so a screen reader needs it as the name.
        setAccessibleName(text);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(m_font);
        // The text width is rounded up and given 8 pixels on each side: 48.3 becomes 49 + 16 = 65.
        // The height of 18 makes the ends half circles of radius 9.
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))) + 16, 18};
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::color(Palette::withOpacity(m_colour, 0.15)));
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setPen(Palette::color(m_colour));
        painter.setFont(m_font);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QRgb m_colour;
    QFont m_font;
};

// Decides whether the cards must be rebuilt. The order of the runs counts, and so do the fields
// compared here; a difference in another field alone leaves the old cards standing. A value shown
// on a card that can change for the same log path has to be compared here too.
bool sameRuns(const std::vector<RunSummary>& a, const std::vector<RunSummary>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RunSummary& x, const RunSummary& y) {
        return x.logPath == y.logPath && x.state == y.state && x.leftToUndo == y.leftToUndo && x.placed == y.placed &&
               x.kept == y.kept;
    });
}

} // namespace

RunHistoryList::RunHistoryList(HomePageState& state, QWidget* parent)
    : QScrollArea(parent)
    , m_state(state)
    , m_content(new QWidget)
    , m_cards(new QVBoxLayout(m_content))
    , m_note(viewtext::label({}, Fonts::inter(12.0, 400), Palette::textMuted, m_content))
{
    setObjectName(QStringLiteral("runHistory"));
    setAccessibleName(tr("Recorded runs"));
    setFrameShape(QFrame::NoFrame);
    // The scroll area takes no focus itself, so Tab goes to the buttons on the cards.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    m_cards->setContentsMargins(20, 0, 20, 0);
    m_cards->setSpacing(8);
    m_note->setWordWrap(true);
    // The note is item 0 and the stretch comes last; rebuild() counts on this when it inserts
    // cards between them.
    m_cards->addWidget(m_note);
    m_cards->addStretch(1);
    setWidget(m_content);
    // A card reached with Tab is scrolled into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { keepFocusedInView(now); });
    render();
}

QSize RunHistoryList::sizeHint() const
{
    // Grows with the cards up to `tallest`; beyond that the list scrolls.
    return {QScrollArea::sizeHint().width(), std::min(tallest, m_content->sizeHint().height())};
}

QSize RunHistoryList::minimumSizeHint() const
{
    // A short list asks for no more than its content, a longer one for at least 96 pixels.
    return {0, std::min(96, m_content->sizeHint().height())};
}

void RunHistoryList::keepFocusedInView(QWidget* now)
{
    // focusChanged reports the whole application's focus, and null when no widget has it, so
    // anything outside the cards is ignored.
    if (now != nullptr && m_content->isAncestorOf(now)) {
        ensureWidgetVisible(now, 0, 12);
    }
}

QWidget* RunHistoryList::card(int index) const
{
    // An index out of range gives null. The signed size keeps a negative index from being compared
    // as a huge unsigned number.
    return index >= 0 && index < std::ssize(m_shown) ? m_shown[static_cast<std::size_t>(index)].box : nullptr;
}

std::vector<TextIconButton*> RunHistoryList::actionsOf(int index) const
{
    if (index < 0 || index >= std::ssize(m_shown)) {
        return {};
    }
    const Card& card = m_shown[static_cast<std::size_t>(index)];
    // rebuild() remembers a focused action by its position in this list, so the order must be the
    // same for every card.
    return {card.undo, card.forget, card.show};
}

void RunHistoryList::render()
{
    if (m_state.historyLoading() && m_state.runs().empty()) {
        m_note->setText(tr("Looking up the runs…"));
    } else if (m_state.runs().empty()) {
        m_note->setText(tr("No runs recorded yet. Each run that moves or copies files is kept here, so "
                           "that it can be undone."));
    }
    m_note->setVisible(m_state.runs().empty());
    // Must come before the loop below, which reads m_shown and m_shownRuns by the same index.
    if (!sameRuns(m_state.runs(), m_shownRuns)) {
        rebuild();
    }
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        const RunSummary& run = m_shownRuns[i];
        // Nothing is undone or forgotten while a run is going, here or elsewhere.
        const bool free = !m_state.running() && run.state != RunSummary::State::running;
        // A run with nothing left to undo can still be forgotten. The folder action is not touched
        // here and does not depend on a run being under way.
        const bool undoable = free && run.leftToUndo > 0;
        m_shown[i].undo->setInteractive(undoable);
        m_shown[i].forget->setInteractive(free);
    }
}

void RunHistoryList::rebuild()
{
    // The focus goes back to the same action of the same run, if it is still listed.
    std::filesystem::path focusedRun;
    // -1 means that no card action had the focus, and then none is given it.
    int focusedAction = -1;
    // Looked up before the old cards are hidden, because hiding a focused widget takes its focus
    // away.
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        const auto actions = actionsOf(static_cast<int>(i));
        for (std::size_t a = 0; a < actions.size(); ++a) {
            if (actions[a]->hasFocus()) {
                focusedRun = m_shownRuns[i].logPath;
                focusedAction = static_cast<int>(a);
            }
        }
    }
    for (Card& card : m_shown) {
        card.box->hide();
        // A click on a card's own button may have led here, so the card is hidden at once but
        // deleted only when control is back in the event loop.
        card.box->deleteLater();
    }
    m_shown.clear();
    m_shownRuns = m_state.runs();
    for (std::size_t i = 0; i < m_shownRuns.size(); ++i) {
        Card card = makeCard(m_shownRuns[i]);
        // Index 0 is the note, so run 0 goes to 1 and run 2 to 3. Old cards awaiting deletion are
        // pushed down behind the new ones and stay hidden.
        m_cards->insertWidget(static_cast<int>(i) + 1, card.box);
        m_shown.push_back(card);
        if (focusedAction >= 0 && m_shownRuns[i].logPath == focusedRun) {
            actionsOf(static_cast<int>(i))[static_cast<std::size_t>(focusedAction)]->setFocus(Qt::OtherFocusReason);
        }
    }
    // The size hints depend on the cards, so the parent layout is told to ask again.
    updateGeometry();
}

// Builds the widgets of one card, parented to the box or the content widget. Whether undo and
// forget can be used is left to render(), which sets it after each rebuild.
RunHistoryList::Card RunHistoryList::makeCard(const RunSummary& run)
{
    Card card;
    auto* box = new RoundedBox(6.0, Palette::surface, Palette::border, m_content);
    card.box = box;
    //: A run's card, named for screen readers: when it ran, then its state ("Finished").
    box->setAccessibleName(tr("Run of %1, %2").arg(runTimeText(run.startedAt), runStateText(run)));

    auto* when = viewtext::label(runTimeText(run.startedAt), Fonts::inter(12.5, 600), Palette::textPrimary, box);
    auto* pill = new StatePill(runStateText(run), stateColour(run.state), box);
    auto* folders = new ElidedText(Fonts::mono(11.0), Palette::textSecondary, box);
    // A run within one folder shows that folder once; otherwise source and destination are joined
    // by an arrow.
    folders->setText(run.destination == run.source
                         ? shortFolderText(run.source)
                         : shortFolderText(run.source) + QStringLiteral(" \u2192 ") + shortFolderText(run.destination));
    folders->setToolTip(folders->text());
    QString counts = runCountsText(run);
    // The first character is changed in place, so the text must not be empty. One that starts with
    // a digit, like "123 files moved", comes through unchanged.
    counts[0] = counts[0].toUpper();
    if (run.byCategory) {
        //: %1 is what the run did ("123 files moved"); its files went into a folder per category.
        counts = tr("%1 · by category").arg(counts);
    }
    // Wraps whatever is there already, so both notes can follow: "123 files moved · by category ·
    // kept as it is".
    if (run.state == RunSummary::State::interrupted && run.kept) {
        //: %1 is what the stopped run did so far; what it had done was kept, not undone.
        counts = tr("%1 · kept as it is").arg(counts);
    }
    auto* facts = viewtext::label(counts, Fonts::inter(11.5, 400), Palette::textSecondary, box);

    //: Puts the run's files back where they were.
    card.undo = new TextIconButton(tr("Undo"), Icons::undo, box);
    //: Sets the run aside, leaving its files where they are now.
    card.forget = new TextIconButton(tr("Forget"), Icons::remove, box);
    card.show = new TextIconButton(tr("Show folder"), Icons::folderOpen, box);
    // A card stands for one run for as long as it lives: the list is rebuilt when its runs change.
    HomePageState* state = &m_state;
    // Each handler holds its own copy of the path, because `run` is a reference into a list that
    // the next rebuild replaces. With the controller as context, the connections also end if it is
    // destroyed first.
    connect(card.undo, &QAbstractButton::clicked, state, [state, log = run.logPath] { state->undoRun(log); });
    connect(card.forget, &QAbstractButton::clicked, state, [state, log = run.logPath] { state->forgetRun(log); });
    connect(card.show, &QAbstractButton::clicked, state, [state, log = run.logPath] { state->showRunFolder(log); });
    const QString title = runTitle(run);
    for (TextIconButton* action : {card.undo, card.forget, card.show}) {
        // Every card has the same three captions; the run's title as description tells a screen
        // reader user which run a button acts on.
        action->setAccessibleDescription(title);
    }

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(when);
    top->addWidget(pill);
    top->addStretch(1);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addLayout(top);
    text->addWidget(folders);
    text->addWidget(facts);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(0);
    actions->addWidget(card.undo);
    actions->addWidget(card.forget);
    actions->addWidget(card.show);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(12, 10, 8, 10);
    layout->setSpacing(12);
    // The text column takes the spare width, and the actions keep their own at the right.
    layout->addLayout(text, 1);
    layout->addLayout(actions);
    return card;
}

} // namespace quillmere::ui
