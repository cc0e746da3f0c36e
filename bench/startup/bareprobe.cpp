// The least a Qt Widgets program does to show a window of the main window's size, ending as soon as
// that window is first painted: the floors of a whole start-up.
//   (no argument)  an empty window;
//   text           one line of text, which pays for the font database as every window with text
//                  does;
//   texts          the captions the main window shows when it opens, one plain label each, in the
//                  fonts it shows them in: what any program pays to draw that window's text, without
//                  its buttons, pictures, list, data or other windows.
#include "ui/shell/fonts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace {

void addTexts(QWidget &window)
{
    tolvane::installFontSubstitutions();
    window.setFont(tolvane::pixelFont(QStringLiteral("MS Sans Serif"), 11));
    const QFont letterFont = tolvane::pixelFont(QStringLiteral("Arial"), 12, true);
    const QStringList rows = {QStringLiteral("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЫЭЮЯ"),
                              QStringLiteral("ABCDEFGHIJKLMNOQPRSTUVWXYZ")};
    for (int row = 0; row < rows.size(); ++row) {
        for (int i = 0; i < rows[row].size(); ++i) {
            auto *letter = new QLabel(rows[row].mid(i, 1), &window);
            letter->setFont(letterFont);
            letter->move(110 + 18 * i, 7 + 22 * row);
        }
    }
    const QStringList captions = {QStringLiteral("Поиск"),           QStringLiteral("Найти"),
                                  QStringLiteral("Все эпонимы"),     QStringLiteral("Все термины"),
                                  QStringLiteral("Искать только в эпонимах"),
                                  QStringLiteral("Искать и в тексте статей"),
                                  QStringLiteral(" Список терминов "), QStringLiteral("Cтатья"),
                                  QStringLiteral("Тезаурус"),        QStringLiteral("Помощь"),
                                  QStringLiteral("Выход"),           QStringLiteral("0 из 0")};
    for (int i = 0; i < captions.size(); ++i) {
        (new QLabel(captions[i], &window))->move(110 + 150 * (i % 4), 60 + 30 * (i / 4));
    }
    (new QLineEdit(&window))->setGeometry(145, 200, 147, 21);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(707, 528);
    const QStringList arguments = application.arguments();
    if (arguments.contains(QLatin1String("text"))) {
        (new QLabel(QStringLiteral("Словарь рентгенологических синдромов и симптомов"), &window))
            ->move(10, 10);
    } else if (arguments.contains(QLatin1String("texts"))) {
        addTexts(window);
    }
    window.show();
    return QApplication::exec();
}
