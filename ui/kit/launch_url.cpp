/*
 * Opens the donation page through a replaceable function kept in currentOpener(). launchUrl()
 * calls it and swallows exceptions; replaceUrlOpener() swaps it and hands back the old one, which
 * a caller can pass in again to restore it.
 */
#include "kit/launch_url.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#ifndef QUILLMERE_DONATION_URL
// Used only when the build defines no address; a definition must be a string literal for
// QStringLiteral.
#define QUILLMERE_DONATION_URL "https://buymeacoffee.com/quillmere"
#endif

namespace quillmere::ui {

namespace {

UrlOpener& currentOpener()
{
    static UrlOpener opener = openUrlWithSystem;
    return opener;
}

} // namespace

QString donationUrl()
{
    return QStringLiteral(QUILLMERE_DONATION_URL);
}

QStringList windowsStartArguments(const QString& url)
{
    return {QStringLiteral("/c"), QStringLiteral("start"), QString(), url};
}

void openUrlWithSystem(const QString& url)
{
#ifdef Q_OS_WIN
    QProcess process;
    process.setProgram(QStringLiteral("cmd"));
    process.setArguments(windowsStartArguments(url));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* args) {
        args->flags |= 0x08000000; // CREATE_NO_WINDOW: no console flashes up
    });
    // The child is detached, so it outlives this local QProcess.
    process.startDetached();
#else
    QDesktopServices::openUrl(QUrl(url));
#endif
}

void launchUrl()
{
    try {
        // A copy, so an opener that calls replaceUrlOpener() does not destroy itself while it
        // runs.
        const UrlOpener opener = currentOpener();
        if (opener) {
            opener(donationUrl());
        }
    } catch (...) {
        // Opening the page is a courtesy; a failure leaves the screen as it was.
    }
}

UrlOpener replaceUrlOpener(UrlOpener opener)
{
    UrlOpener previous = currentOpener();
    currentOpener() = opener ? std::move(opener) : UrlOpener(openUrlWithSystem);
    return previous;
}

} // namespace quillmere::ui
