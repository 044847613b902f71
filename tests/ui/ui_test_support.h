#pragma once
// Shared helpers of the widget tests: application set-up, pixel reads, pointer events.

#include "shell/quillmere_app.h"
#include "shell/resources_init.h"
#include "theme/fonts.h"
#include "theme/palette.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QtTest>

namespace testsupport {

/// Resources, fonts and theme, as the program sets them up.
inline void setUpApplication()
{
    quillmereInitResources();
    quillmere::ui::Fonts::load();
    quillmere::ui::QuillmereApp::setUp(*qobject_cast<QApplication*>(QCoreApplication::instance()));
}

/// The colour at `pos` of the widget as it is drawn now.
inline QRgb pixelAt(QWidget* widget, QPoint pos)
{
    const QImage image = widget->grab().toImage();
    const qreal dpr = image.devicePixelRatio();
    return image.pixel(QPoint(qRound(pos.x() * dpr), qRound(pos.y() * dpr))) | 0xFF000000u;
}

/// `colour` (with its alpha) painted over the opaque `ground`.
inline QRgb over(QRgb colour, QRgb ground)
{
    const int a = qAlpha(colour);
    const auto mix = [a](int c, int g) { return (c * a + g * (255 - a) + 127) / 255; };
    return qRgb(mix(qRed(colour), qRed(ground)), mix(qGreen(colour), qGreen(ground)),
                mix(qBlue(colour), qBlue(ground)));
}

/// Whether two colours differ by at most `tolerance` in every channel (antialiasing, rounding).
inline bool near(QRgb a, QRgb b, int tolerance = 3)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

inline QString hex(QRgb c)
{
    return QStringLiteral("#%1").arg(c & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

inline void enter(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QEnterEvent event(centre, centre, widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &event);
}

inline void leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

/// A pointer move with the left button held, as while dragging a press.
inline void dragTo(QWidget* widget, QPoint pos)
{
    QMouseEvent event(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace testsupport

/// Waits until the pixel at `pos` of `widget` is `expected` (within a small tolerance). The check
/// passes on the first grab that matches and is not repeated afterwards: a fade that restarts
/// between two grabs (a late pointer event on a busy machine) must not fail a colour it reached.
#define QTRY_PIXEL(widget, pos, expected)                                                                              \
    do {                                                                                                               \
        QRgb qtryPixelSeen = 0;                                                                                        \
        bool qtryPixelMatched = false;                                                                                 \
        QTRY_VERIFY2(                                                                                                  \
            (qtryPixelMatched = qtryPixelMatched ||                                                                    \
                                testsupport::near(qtryPixelSeen = testsupport::pixelAt((widget), (pos)), (expected))), \
            qPrintable(QStringLiteral("pixel %1 expected %2")                                                          \
                           .arg(testsupport::hex(qtryPixelSeen), testsupport::hex(expected))));                        \
    } while (false)
