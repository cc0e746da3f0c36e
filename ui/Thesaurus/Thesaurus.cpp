#include "Thesaurus.h"

#include "application.h"
#include "catalogue.h"
#include "errorbox.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPlainTextEdit>

TDicForm *DicForm = nullptr;

// The word list: row i shows position 0 of the thesaurus result's row i + 1. The result is
// ordered by the word collation, so the list stands in that order without sorting again.
class ThesaurusModel : public QAbstractListModel {
public:
    explicit ThesaurusModel(QObject *parent) : QAbstractListModel(parent) {}

    void reset(QStringList words)
    {
        beginResetModel();
        m_words = std::move(words);
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_words.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_words.size() || role != Qt::DisplayRole) {
            return {};
        }
        return m_words.at(index.row());
    }

private:
    QStringList m_words;
};

TDicForm::TDicForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("DicForm"));
    setWindowTitle(QStringLiteral("Тезаурус"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    ListView1 = new QListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    m_model = new ThesaurusModel(this);
    ListView1->setModel(m_model);
    tolvane::guarded([this] { FormCreate(); });
}

TDicForm::~TDicForm() = default;

void TDicForm::Show()
{
    show();
    raise();
    activateWindow();
}

void TDicForm::FormCreate()
{
    Query1.setFolder(databaseFolder());
    tolvane::ThesaurusQuery(Query1);
    FillList();
}

void TDicForm::FillList()
{
    QStringList words;
    const int n = Query1.recordCount();
    words.reserve(n);
    for (int row = 0; row < n; ++row) {
        words.append(Query1.text(row, 0));
    }
    m_model->reset(std::move(words));
}
