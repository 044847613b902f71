/*
 * Builds the name filter's row and keeps its field and clear mark in step with the controller's
 * query. Typing goes out through setFilterQuery, a click on the clear mark through clearFilter,
 * and the query comes back in through render(), which writes it into the field. Nothing here
 * listens for the controller's changes, so the owner has to call render() after each one. Two
 * local classes replace Qt's text cursor: a style hides the built-in one, and the field paints its
 * own on top of the normal drawing.
 */
#include "view/filter_box.h"

#include "controller/home_page_state.h"
#include "theme/fonts.h"
#include "theme/icons.h"
#include "theme/palette.h"
#include "view/icon_button.h"
#include "view/view_text.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleHints>
#include <QTimer>

namespace quillmere::ui {

namespace {

/// Gives Qt's own text cursor no width: it is drawn by inverting what lies beneath (light grey on
/// this dark ground), whatever the palette says.
class NoTextCursorStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        return metric == PM_TextCursorWidth ? 0 : QProxyStyle::pixelMetric(metric, option, widget);
    }
};

/// A line edit that draws its text cursor in the accent colour, blinking as Qt's does.
class AccentCursorField : public QLineEdit {
public:
    // The cursor width is read in the initialiser list, while the field still has its first style;
    // read after setStyle() it would be 0 and the painted cursor would vanish.
    explicit AccentCursorField(QWidget* parent)
        : QLineEdit(parent)
        , m_cursorWidth(style()->pixelMetric(QStyle::PM_TextCursorWidth))
    {
        // QProxyStyle takes ownership of its base style, so it gets a fresh instance made by name,
        // not the shared one the application uses. setStyle() takes no ownership, hence the parent
        // on the next line.
        auto* noCursor = new NoTextCursorStyle(QStyleFactory::create(style()->name()));
        noCursor->setParent(this);
        setStyle(noCursor);
        // The flash time is a whole on-and-off cycle, so half of it is one phase: 1000 ms gives a
        // toggle every 500 ms. A flash time of 0 gives interval 0, which restartBlink() takes as
        // "do not blink".
        m_blink.setInterval(QGuiApplication::styleHints()->cursorFlashTime() / 2);
        connect(&m_blink, &QTimer::timeout, this, [this] {
            m_cursorOn = !m_cursorOn;
            update(cursorRect());
        });
        connect(this, &QLineEdit::cursorPositionChanged, this, &AccentCursorField::restartBlink);
        connect(this, &QLineEdit::textChanged, this, &AccentCursorField::restartBlink);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLineEdit::paintEvent(event);
        if (!hasFocus() || isReadOnly() || !m_cursorOn) {
            return;
        }
        // cursorRect() reaches 5 pixels left of the cursor and one below the text line.
        const QRect around = cursorRect();
        QPainter painter(this);
        painter.fillRect(QRect(around.left() + 5, around.top(), m_cursorWidth, around.height() - 1),
                         Palette::color(Palette::accent));
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        restartBlink();
    }

    // Without focus paintEvent() leaves the cursor out whatever phase m_cursorOn stopped in, so
    // the timer has nothing left to do.
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        m_blink.stop();
    }

private:
    // Starting a running timer begins its interval anew, so the cursor stays lit while the user
    // types or moves it.
    void restartBlink()
    {
        m_cursorOn = true;
        if (hasFocus() && m_blink.interval() > 0) {
            m_blink.start();
        }
        // The whole field is repainted, not just cursorRect(), because the cursor may have moved
        // and its old place must be cleared too.
        update();
    }

    int m_cursorWidth;
    bool m_cursorOn = true;
    QTimer m_blink;
};

} // namespace

// The state is kept by reference and must outlive the box.
FilterBox::FilterBox(HomePageState& state, QWidget* parent)
    : RoundedBox(6.0, Palette::surface, Palette::border, parent)
    , m_state(state)
    , m_field(new AccentCursorField(this))
    , m_clear(new IconButton(Icons::close, 14.0, tr("Clear filter"), this))
{
    setObjectName(QStringLiteral("filterBox"));
    m_field->setObjectName(QStringLiteral("filterField"));
    m_clear->setObjectName(QStringLiteral("clearFilter"));
    connect(m_clear, &QAbstractButton::clicked, &state, &HomePageState::clearFilter);
    m_field->setFrame(false);
    m_field->setPlaceholderText(hint());
    m_field->setFont(Fonts::inter(12.0, 400));
    m_field->setTextMargins(0, 0, 0, 0);
    m_field->setContentsMargins(0, 0, 0, 0);
    m_field->setAcceptDrops(false);
    m_field->setAccessibleName(tr("Filter files by name"));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Text, Palette::color(Palette::textPrimary));
    palette.setColor(QPalette::PlaceholderText, Palette::color(Palette::textMuted));
    palette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(palette);
    // textEdited fires for the user's edits but not for setText(), so the text render() writes is
    // not sent back to the controller as a new query.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_state.setFilterQuery(text); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(9, 0, 4, 0);
    layout->setSpacing(0);
    layout->addWidget(viewtext::icon(Icons::search, 16.0, Palette::textMuted, this));
    layout->addSpacing(7);
    layout->addWidget(m_field, 1);
    layout->addWidget(m_clear);
    setFixedHeight(boxHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(140);
    render();
}

QString FilterBox::hint()
{
    return tr("Filter files by name…");
}

void FilterBox::render()
{
    const QString& query = m_state.filterQuery();
    // setText() moves the cursor to the end and drops the undo history, so it runs only when the
    // texts differ. Otherwise a render after a keystroke in mid-text would throw the cursor out of
    // place.
    if (m_field->text() != query) {
        m_field->setText(query);
    }
    m_clear->setVisible(!query.isEmpty());
}

} // namespace quillmere::ui
