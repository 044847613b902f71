#pragma once
// Opening the donation page in the default browser. On Windows through the command interpreter
// ("cmd /c start "" <url>", not waited for); elsewhere through QDesktopServices. Failures are
// dropped: nothing is ever reported.
//
// The actual opening goes through a replaceable opener so tests can watch what would be started.

#include <QString>
#include <QStringList>

#include <functional>

namespace quillmere::ui {

using UrlOpener = std::function<void(const QString& url)>;

/// The donation page address, fixed at build time.
QString donationUrl();
/// Opens donationUrl() with the current opener. Never throws, never reports.
void launchUrl();
/// The arguments given to cmd: "/c", "start", "" (the window title) and the address.
QStringList windowsStartArguments(const QString& url);
/// The platform's way of opening an address (cmd on Windows, QDesktopServices elsewhere).
void openUrlWithSystem(const QString& url);
/// Replaces the opener used by launchUrl(); returns the previous one. An empty opener restores
/// openUrlWithSystem.
UrlOpener replaceUrlOpener(UrlOpener opener);

} // namespace quillmere::ui
