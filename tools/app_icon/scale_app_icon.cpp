// Scales the application icon to the sizes of the icon theme, at build time:
//   quillmere-scale-app-icon INPUT OUTPUT_FOLDER SIZE...
// writes OUTPUT_FOLDER/SIZE.png, SIZE by SIZE pixels, for each SIZE.

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fputs("usage: quillmere-scale-app-icon INPUT OUTPUT_FOLDER SIZE...\n", stderr);
        return 2;
    }
    // Premultiplied alpha, so that averaging never bleeds the colour of transparent pixels in.
    const QImage source = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull()) {
        std::fprintf(stderr, "quillmere-scale-app-icon: cannot read %s\n", argv[1]);
        return 1;
    }
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "quillmere-scale-app-icon: cannot make %s\n", argv[2]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&ok);
        if (!ok || size <= 0 || size > source.width()) {
            std::fprintf(stderr, "quillmere-scale-app-icon: bad size %s\n", argv[i]);
            return 2;
        }
        // Smooth scaling averages every source pixel when shrinking, so even 16 px keeps the shape.
        const QImage scaled = source.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32);
        const QString path = folder.filePath(QString::number(size) + QStringLiteral(".png"));
        if (!scaled.save(path, "PNG")) {
            std::fprintf(stderr, "quillmere-scale-app-icon: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
