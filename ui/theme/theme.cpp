/*
 * Builds the application's look in three parts and installs them in one call: a palette filled
 * from the shared colour table, a Qt style sheet, and a default font on top of the Fusion style.
 * All of it is static and keeps no state, so apply() reads the palette and sheet afresh each time
 * it runs.
 */
#include "theme/theme.h"

#include "theme/fonts.h"
#include "theme/palette.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace quillmere::ui {

QPalette Theme::palette()
{
    const QColor background = Palette::color(Palette::background);
    const QColor surface = Palette::color(Palette::surface);
    const QColor raised = Palette::color(Palette::surfaceRaised);
    const QColor accent = Palette::color(Palette::accent);
    const QColor textPrimary = Palette::color(Palette::textPrimary);
    const QColor textMuted = Palette::color(Palette::textMuted);
    const QColor white = Palette::color(Palette::white);

    QPalette p;
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, textPrimary);
    p.setColor(QPalette::Base, surface);
    p.setColor(QPalette::AlternateBase, raised);
    p.setColor(QPalette::Text, textPrimary);
    p.setColor(QPalette::PlaceholderText, textMuted);
    p.setColor(QPalette::Button, raised);
    p.setColor(QPalette::ButtonText, textPrimary);
    p.setColor(QPalette::BrightText, white);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, white);
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::LinkVisited, accent);
    p.setColor(QPalette::ToolTipBase, raised);
    p.setColor(QPalette::ToolTipText, textPrimary);
    // The three lighter bevel roles share the border colour and the two darker ones the window
    // background, so a style that shades edges with them draws flat lines.
    p.setColor(QPalette::Light, Palette::color(Palette::border));
    p.setColor(QPalette::Midlight, Palette::color(Palette::border));
    p.setColor(QPalette::Mid, Palette::color(Palette::border));
    p.setColor(QPalette::Dark, background);
    p.setColor(QPalette::Shadow, background);
    // The two-argument setColor() calls above fill every colour group, so this override of the
    // Disabled group has to come after them or it would be overwritten.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, textMuted);
    }
    return p;
}

const char* Theme::styleSheet()
{
    // These colours are literals, so a change in Palette does not reach them. The handle's 2px
    // margins leave 6px of the 10px bar, which the 3px radius rounds fully at the ends.
    return R"(
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar::handle:vertical { background: #2D2D32; border-radius: 3px; min-height: 28px; margin: 2px; }
QScrollBar::handle:vertical:hover { background: #5E5E68; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle:horizontal { background: #2D2D32; border-radius: 3px; min-width: 28px; margin: 2px; }
QScrollBar::handle:horizontal:hover { background: #5E5E68; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QLineEdit { selection-background-color: #E58C3A; selection-color: #FFFFFF; }
QToolTip { background: #222226; color: #E3E3E8; border: 1px solid #2D2D32; }
)";
}

void Theme::apply(QApplication& app)
{
    // create() returns null when the style is not available; the current style then stays.
    // setStyle() takes ownership of the object.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
    }
    QApplication::setPalette(palette());
    QApplication::setFont(Fonts::inter(12.0, 400));
    app.setStyleSheet(QString::fromLatin1(styleSheet()));
}

} // namespace quillmere::ui
