#pragma once
// The window's language: Quillmere's own catalogue and Qt's, for the user's locale.

#include <QLocale>

class QCoreApplication;

namespace quillmere::ui {

/// Installs the translations of the window for `locale` into `app`: the English plural forms
/// ("1 file", "2 files") always, and Quillmere's and Qt's own catalogues of the locale's language
/// where Quillmere has one. Returns the locale the window's words and numbers then follow: `locale`
/// when its language is one Quillmere speaks, else US English, the source language.
QLocale installTranslations(QCoreApplication& app, const QLocale& locale = QLocale::system());

} // namespace quillmere::ui
