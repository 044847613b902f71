// Renders the Quillmere application icon (assets/app_icon.png): a dark rounded tile with three
// staggered file bars, as in a nested folder tree, dropping into one accent tray: the tree made
// flat. Usage: quillmere-render-app-icon OUTPUT.png [SIZE]

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QImage renderIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(size / 256.0, size / 256.0);

    // Tile: near-black with a faint top light and a hairline edge.
    QLinearGradient ground(0, 0, 0, 256);
    ground.setColorAt(0.0, QColor(0x2A, 0x2A, 0x30));
    ground.setColorAt(1.0, QColor(0x16, 0x16, 0x19));
    p.setPen(QPen(QColor(0x3A, 0x3A, 0x42), 3));
    p.setBrush(ground);
    p.drawRoundedRect(QRectF(4, 4, 248, 248), 56, 56);

    // Three file bars, indented like a tree, fading from light to muted.
    const QColor bars[] = {QColor(0xE3, 0xE3, 0xE8), QColor(0x9E, 0x9E, 0xA8), QColor(0x6E, 0x6E, 0x78)};
    for (int i = 0; i < 3; ++i) {
        const qreal x = 52 + i * 26;
        const qreal y = 50 + i * 34;
        p.setPen(Qt::NoPen);
        p.setBrush(bars[i]);
        p.drawRoundedRect(QRectF(x, y, 152 - i * 26, 20), 10, 10);
    }

    // The arrow down into the tray.
    QPainterPath arrow;
    arrow.moveTo(128, 152);
    arrow.lineTo(154, 152);
    arrow.lineTo(128, 178);
    arrow.lineTo(102, 152);
    arrow.closeSubpath();
    p.setBrush(QColor(0xE5, 0x8C, 0x3A));
    p.drawPath(arrow);

    // The flat result: one wide accent tray.
    QLinearGradient tray(0, 186, 0, 214);
    tray.setColorAt(0.0, QColor(0xF0, 0x98, 0x38));
    tray.setColorAt(1.0, QColor(0xE5, 0x8C, 0x3A));
    p.setBrush(tray);
    p.drawRoundedRect(QRectF(44, 186, 168, 26), 13, 13);
    p.end();
    return image;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [SIZE]\n", argv[0]);
        return 2;
    }
    // 1024 px by default: the installed icon theme sizes, up to 512 px, are scaled down from it.
    const int size = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1024;
    if (!renderIcon(size > 0 ? size : 1024).save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
