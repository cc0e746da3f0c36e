#include "ui/common/SvgIcon.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QTest>
#include <QXmlStreamReader>

using namespace tolvane;

namespace {

// The icon as a painter draws it into a picture of a pixel ratio.
QImage painted(const QIcon &icon, const QSize &size, qreal ratio, QIcon::Mode mode)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(QPoint(0, 0), size), Qt::AlignCenter, mode);
    return image;
}

} // namespace

// The program's SVG icons must look exactly as the toolkit's SVG icons of the same files.
class SvgIconTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drawsAsTheToolkitsSvgIcons_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<bool>("selectedPlain");
        for (const char *name :
             {":/MainForm/find.svg", ":/MainForm/all-eponyms.svg", ":/MainForm/all-terms.svg",
              ":/MainForm/row-eponym.svg", ":/MainForm/row-term-text.svg", ":/MainForm/icon.svg",
              ":/MainForm/article.svg", ":/MainForm/help.svg", ":/MainForm/exit.svg", ":/common/page.svg",
              ":/common/thesaurus-book.svg"}) {
            QTest::newRow(name) << QString::fromLatin1(name) << false;
        }
        QTest::newRow("book, plain when selected") << ":/About/book.svg" << true;
    }
    void drawsAsTheToolkitsSvgIcons()
    {
        QFETCH(QString, resource);
        QFETCH(bool, selectedPlain);
        QIcon toolkit;
        toolkit.addFile(resource, QSize(), QIcon::Normal);
        if (selectedPlain) {
            toolkit.addFile(resource, QSize(), QIcon::Selected);
        }
        const QIcon ours =
            selectedPlain ? svgIcon(resource, {QIcon::Normal, QIcon::Selected}) : svgIcon(resource);
        QCOMPARE(ours.isNull(), toolkit.isNull());
        for (const QSize size : {QSize(16, 16), QSize(32, 16), QSize(40, 17), QSize(48, 48)}) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
                const QString where =
                    QStringLiteral("%1x%2, mode %3").arg(size.width()).arg(size.height()).arg(mode);
                QVERIFY2(ours.actualSize(size, mode) == toolkit.actualSize(size, mode), qPrintable(where));
                for (const qreal ratio : {1.0, 2.0}) {
                    QVERIFY2(ours.pixmap(size, ratio, mode).toImage() ==
                                 toolkit.pixmap(size, ratio, mode).toImage(),
                             qPrintable(where));
                    QVERIFY2(painted(ours, size, ratio, mode) == painted(toolkit, size, ratio, mode),
                             qPrintable(where));
                }
            }
        }
    }

    // Text in a picture would be drawn in whatever font the machine has, and loading that font
    // would lengthen every start: letters in the program's pictures are outlines.
    void picturesHoldNoText()
    {
        int pictures = 0;
        QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.svg")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.startsWith(QLatin1String(":/qt-project.org/"))) {
                continue;
            }
            ++pictures;
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            QXmlStreamReader svg(&file);
            while (!svg.atEnd()) {
                if (svg.readNext() == QXmlStreamReader::StartElement) {
                    QVERIFY2(svg.name() != QLatin1String("text"), qPrintable(path));
                }
            }
            QVERIFY2(!svg.hasError(), qPrintable(path + QLatin1String(": ") + svg.errorString()));
        }
        QVERIFY2(pictures > 0, "no pictures among the resources");
    }

    void missingResourceIsANullIcon()
    {
        const QIcon missing = svgIcon(QStringLiteral(":/nowhere.svg"));
        QVERIFY(missing.isNull());
        QVERIFY(missing.pixmap(16, 16).isNull());
        QCOMPARE(missing.actualSize(QSize(16, 16)), QSize());
        QVERIFY(!svgIcon(QStringLiteral(":/MainForm/find.svg")).isNull());
    }
};

QTEST_MAIN(SvgIconTest)
#include "tst_svgicon.moc"
