// The least a Qt Widgets program does to show a window of the main window's size, ending as soon as
// that window is first painted: the floor of a whole start-up. With the argument "text" the window
// shows one line of text, and so pays for the font database as every window with text does.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(707, 528);
    if (application.arguments().contains(QLatin1String("text"))) {
        (new QLabel(QStringLiteral("Словарь рентгенологических синдромов и симптомов"), &window))
            ->move(10, 10);
    }
    window.show();
    return QApplication::exec();
}
