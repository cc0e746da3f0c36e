#include "app/startup.h"
#include "tests/support/data/fixture.h"
#include "tests/support/ui/messageboxwatcher.h"
#include "ui/About/About.h"
#include "ui/EditForm/EditForm.h"
#include "ui/MainForm/MainForm.h"
#include "ui/Thesaurus/Thesaurus.h"
#include "ui/shell/application.h"
#include "ui/shell/errorbox.h"
#include "ui/shell/modal.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tolvane;

class StartupTest : public QObject {
    Q_OBJECT

private:
    QString m_startDir = QDir::currentPath();

private Q_SLOTS:
    void cleanup()
    {
        shutDown();
        QDir::setCurrent(m_startDir);
    }

    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter gets a stop") << "Нет таблицы" << "Нет таблицы.";
        QTest::newRow("digit gets a stop") << "Ошибка 42" << "Ошибка 42.";
        QTest::newRow("stop stays single") << "Готово." << "Готово.";
        QTest::newRow("comma is below the stop") << "a," << "a,";
        QTest::newRow("blank is below the stop") << "a " << "a ";
        QTest::newRow("slash is above the stop") << "a/" << "a/.";
        QTest::newRow("closing quote is below") << "«x»" << "«x».";
        QTest::newRow("empty stays empty") << "" << "";
    }
    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(tolvane::errorBoxText(message), shown);
    }

    void errorsInHandlersReachTheErrorBox()
    {
        MessageBoxWatcher watcher;
        bool after = false;
        guarded([&] {
            throw Error(QStringLiteral("Поле VIS не найдено"));
            after = true;
        });
        QVERIFY(!after);
        QCOMPARE(watcher.boxes().size(), 1);
        const MessageBoxWatcher::Box box = watcher.boxes().first();
        QCOMPARE(box.title, QStringLiteral("Tolvane"));
        QCOMPARE(box.text, QStringLiteral("Поле VIS не найдено."));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void startsWithoutDatabaseFolder()
    {
        QTemporaryDir dir;
        QVERIFY(QDir::setCurrent(dir.path()));
        MessageBoxWatcher watcher;
        startUp();
        QCOMPARE(watcher.boxes().size(), 1);
        QVERIFY2(watcher.boxes().first().text.contains(QStringLiteral("DATABASE")),
                 qPrintable(watcher.boxes().first().text));
        QCOMPARE(BaseDir, QDir(dir.path()).canonicalPath());
        QVERIFY(Form1 && Form2 && AboutBox && DicForm);
        QCOMPARE(DicForm->ListView1->model()->rowCount(), 0);
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QVERIFY(!Form2->isVisible() && !AboutBox->isVisible() && !DicForm->isVisible());
    }

    void startsWithDatabase()
    {
        QTemporaryDir dir;
        fixture::createDatabase(dir.filePath(QStringLiteral("DATABASE")),
                                fixture::schema() +
                                    QStringLiteral("INSERT INTO DICTION VALUES ('эпифиз', 'x'), ('Ab', 'y');"));
        QVERIFY(QDir::setCurrent(dir.path()));
        MessageBoxWatcher watcher;
        startUp();
        QCOMPARE(watcher.boxes().size(), 0);
        const QStringList names = {Form1->objectName(), Form2->objectName(), AboutBox->objectName(),
                                   DicForm->objectName()};
        QCOMPARE(names, (QStringList{"Form1", "Form2", "AboutBox", "DicForm"}));
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Tolvane"));
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Tolvane"));
        QCOMPARE(DicForm->ListView1->model()->rowCount(), 2);
        QCOMPARE(Form2->Query1.folder(), BaseDir + QStringLiteral("/DATABASE"));
    }

    // The help and thesaurus windows are made hidden, and the event loop polishes them, hidden as
    // they are, before the main window's first paint: what only they draw must wait until they
    // are shown, or every start pays for fonts nobody sees.
    void hiddenWindowsMeasureNothingOfTheirOwnUntilShown()
    {
        QTemporaryDir dir;
        fixture::createDatabase(dir.filePath(QStringLiteral("DATABASE")), fixture::schema());
        QVERIFY(QDir::setCurrent(dir.path()));
        MessageBoxWatcher watcher;
        startUp();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QCoreApplication::processEvents();

        const QSize caption = AboutBox->Label1->size();
        QVERIFY(DicForm->Memo1->font().pixelSize() != 13);

        AboutBox->show();
        DicForm->show();
        QVERIFY(AboutBox->Label1->size() != caption);
        QCOMPARE(AboutBox->Label1->size(), AboutBox->Label1->sizeHint());
        QCOMPARE(DicForm->Memo1->font().pixelSize(), 13);
        QCOMPARE(watcher.boxes().size(), 0);
    }

    void sharedPicturesAreLinkedIn()
    {
        QVERIFY(QFile::exists(QStringLiteral(":/common/page.svg")));
        QVERIFY(!QIcon(QStringLiteral(":/common/thesaurus-book.svg")).pixmap(16, 16).isNull());
    }

    void rootBaseDirKeepsItsSeparator()
    {
        QVERIFY(QDir::setCurrent(QStringLiteral("/")));
        BaseDir = currentWorkingDirectory();
        QCOMPARE(BaseDir, QStringLiteral("/"));
        QCOMPARE(databaseFolder(), QStringLiteral("//DATABASE"));
        QCOMPARE(helpFilePath(QStringLiteral("manual.txt")), QStringLiteral("//HELP/manual.txt"));
    }

    void modalShowDisablesOnlyTheWindowsThatWereVisible()
    {
        QWidget main;
        main.show();
        QWidget later;
        QDialog dialog;
        bool mainWasDisabled = false;
        bool laterWasEnabled = false;
        QTimer::singleShot(0, &dialog, [&] {
            mainWasDisabled = !main.isEnabled();
            later.show();
            laterWasEnabled = later.isEnabled();
            dialog.accept();
        });
        QCOMPARE(showModal(&dialog), int(ModalOk));
        QVERIFY(mainWasDisabled);
        QVERIFY(laterWasEnabled);
        QVERIFY(main.isEnabled());
        QVERIFY(!dialog.isVisible());

        QTimer::singleShot(0, &dialog, [&] { dialog.close(); });
        QCOMPARE(showModal(&dialog), int(ModalCancel));
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
