#pragma once

#include "query.h"

#include <QWidget>

// The main window: the term browser.
class TForm1 : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // True while the term list is being cleared or filled.
    bool Rebuilding = false;
    tolvane::Query Query1;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
};

extern TForm1 *Form1;
