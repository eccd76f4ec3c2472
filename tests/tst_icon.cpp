// The window's icon and the one desktop menus show are one picture.
#include <QImage>
#include <QImageReader>
#include <QTest>

#include <algorithm>
#include <cstdlib>

class IconTest : public QObject {
    Q_OBJECT

private slots:
    // The PNG the window takes is the SVG rendered at the PNG's size: an
    // SVG changed without the PNG fails here.
    void pngIsTheSvgRendered()
    {
        const QString base = QStringLiteral(ZAPPOMAT_PACKAGING "/" ZAPPOMAT_APP_ID);
        const QImage png =
            QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(png.size(), QSize(128, 128));
        QImageReader reader(base + QStringLiteral(".svg"));
        reader.setScaledSize(png.size());
        const QImage svg = reader.read().convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!svg.isNull(), qPrintable(reader.errorString()));
        // A renderer's update may move the antialiased edges by a few levels.
        int worst = 0;
        for (int y = 0; y < png.height(); ++y)
            for (int x = 0; x < png.width(); ++x) {
                const QRgb a = png.pixel(x, y), b = svg.pixel(x, y);
                for (const int shift : {0, 8, 16, 24})
                    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFFu)
                                                     - static_cast<int>((b >> shift) & 0xFFu)));
            }
        QVERIFY2(worst <= 8, qPrintable(QStringLiteral("a channel differs by %1").arg(worst)));
    }
};

QTEST_MAIN(IconTest)
#include "tst_icon.moc"
