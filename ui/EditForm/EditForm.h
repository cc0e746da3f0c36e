#pragma once

#include "articletable.h"
#include "query.h"

#include <QDialog>

// The article window: one term's article.
class TForm2 : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm2)

public:
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    // The term to show, copied from the selected row's TermRef before every show.
    qint32 TermID = 0;
    qint32 ArticleK = 0;
    qint32 ArticleRG = 0;

    tolvane::Query Query1;
    tolvane::ArticleTable Table1;

private:
    void FormCreate();
};

extern TForm2 *Form2;
