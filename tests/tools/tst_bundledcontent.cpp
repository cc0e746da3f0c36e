#include "catalogue.h"
#include "referencetables.h"
#include "sourcecompiler.h"
#include "text.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>

using namespace tolvane;

namespace {

// The captions of the alphabet buttons: the Russian capitals but Ё, Ъ and Ь, and the Latin ones.
const QString kAlphabet = QStringLiteral("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЫЭЮЯABCDEFGHIJKLMNOPQRSTUVWXYZ");

bool containsId(const Query &query, qint32 id)
{
    const int column = query.fieldIndex(u"ID");
    for (int row = 0; row < query.recordCount(); ++row) {
        if (query.integer(row, column) == id) {
            return true;
        }
    }
    return false;
}

struct Term {
    qint32 id = 0;
    QString name;
};

} // namespace

// The content sources of the repository, compiled as the build compiles them.
class BundledContentTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_folder;
    CompiledSources m_compiled;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_compiled = compileSources(QStringLiteral(TOLVANE_CONTENT_DIR));
        m_folder = m_dir.filePath(QStringLiteral("DATABASE"));
        QDir().mkpath(m_folder);
        if (!m_compiled.hasErrors()) {
            writeReferenceDatabase(m_compiled.tables, m_folder + QStringLiteral("/reference.sqlite"));
        }
    }

    void compilesWithoutDiagnostics()
    {
        QStringList messages;
        for (const Diagnostic &diagnostic : m_compiled.diagnostics) {
            messages.append(diagnostic.text());
        }
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    }

    void everyEntryIsReachable()
    {
        QVERIFY(!m_compiled.hasErrors());
        Query all;
        all.setFolder(m_folder);
        AllTermsQuery(all);
        // The entries by their first article section: its terms are the entry's names.
        std::map<qint32, std::vector<Term>> entries;
        for (int row = 0; row < all.recordCount(); ++row) {
            all.goToRow(row + 1);
            entries[all.integerByName(u"K")].push_back({all.integerByName(u"ID"), all.fieldByPosition(1)});
        }
        QCOMPARE(int(entries.size()), m_compiled.entryCount);

        QStringList failures;
        Query query;
        query.setFolder(m_folder);
        ArticleTable articles;
        articles.setFolder(m_folder);
        const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}]+"));
        for (const auto &[k, terms] : entries) {
            bool onAButton = false;
            for (const Term &term : terms) {
                const QString letter = upperCase(term.name.left(1));
                onAButton = onAButton || kAlphabet.contains(letter);
                LetterQuery(query, letter, false);
                if (!containsId(query, term.id)) {
                    failures.append(QStringLiteral("\"%1\" is not listed under %2").arg(term.name, letter));
                }
            }
            if (!onAButton) {
                failures.append(QStringLiteral("\"%1\": no name begins with a letter of the alphabet buttons")
                                    .arg(terms.front().name));
            }
            // The first word of each section finds every name of the entry.
            Query term;
            term.setFolder(m_folder);
            TermByIdQuery(term, terms.front().id);
            for (const qint32 section : {k, term.integerByName(u"RG")}) {
                const QString first = word.match(ArticleLookup(articles, section)).captured();
                TextSearchQuery(query, first, false);
                for (const Term &name : terms) {
                    if (first.isEmpty() || !containsId(query, name.id)) {
                        failures.append(QStringLiteral("\"%1\" is not found by \"%2\"").arg(name.name, first));
                    }
                }
            }
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(BundledContentTest)
#include "tst_bundledcontent.moc"
