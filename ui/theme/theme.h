#pragma once
// The one dark theme of the application: Qt palette, default font and the few style rules for
// widgets the program does not paint itself (scroll bars, text fields).

class QApplication;
class QPalette;

namespace quillmere::ui {

class Theme {
public:
    /// Applies the theme to the application (style, palette, default font, style sheet).
    static void apply(QApplication& app);
    /// The dark colour scheme as a Qt palette.
    static QPalette palette();
    /// Rules for stock widgets: slim dark scroll bars, accent selection in text fields.
    static const char* styleSheet();
};

} // namespace quillmere::ui
