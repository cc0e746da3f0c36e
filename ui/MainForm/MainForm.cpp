#include "MainForm.h"

#include "application.h"
#include "errorbox.h"

#include <QApplication>
#include <QCloseEvent>

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(kApplicationTitle));
    resize(707, 528);
    tolvane::guarded([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::FormCreate()
{
    BaseDir = currentWorkingDirectory();
    Query1.setFolder(databaseFolder());
    Rebuilding = false;
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Closing the main window ends the program, whatever other windows are open.
    event->accept();
    QApplication::quit();
}
