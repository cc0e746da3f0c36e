#pragma once

#include "query.h"

#include <QWidget>

class QListView;
class QPlainTextEdit;
class ThesaurusModel;

// The thesaurus window: the word list and the description of the selected word.
class TDicForm : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDicForm)

public:
    explicit TDicForm(QWidget *parent = nullptr);
    ~TDicForm() override;

    // Makes the window visible and brings it to the front; nothing is reloaded.
    void Show();

    QPlainTextEdit *Memo1 = nullptr;
    tolvane::Query Query1;
    QListView *ListView1 = nullptr;

private:
    void FormCreate();
    void FillList();

    ThesaurusModel *m_model = nullptr;
};

extern TDicForm *DicForm;
