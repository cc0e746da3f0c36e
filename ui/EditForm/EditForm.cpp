#include "EditForm.h"

#include "application.h"
#include "errorbox.h"

TForm2 *Form2 = nullptr;

TForm2::TForm2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Словарная статья"));
    tolvane::guarded([this] { FormCreate(); });
}

TForm2::~TForm2() = default;

void TForm2::FormCreate()
{
    Query1.setFolder(databaseFolder());
    Table1.setFolder(databaseFolder());
}
