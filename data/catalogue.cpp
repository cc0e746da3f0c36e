#include "catalogue.h"

#include "text.h"

namespace tolvane {

// Every term query and the thesaurus sort by WORD in the word collation (collation.h).
#define TERM_ORDER " ORDER BY WORD COLLATE TOLVANE"

QString searchPattern(const QString &text)
{
    return upperCase(text) + QLatin1Char('%');
}

void LetterQuery(Query &query, const QString &letter, bool eponymsOnly)
{
    const char *sql = eponymsOnly ? "SELECT * FROM WORDS WHERE VIS <> 0 AND upper(WORD) LIKE ?1" TERM_ORDER
                                  : "SELECT * FROM WORDS WHERE upper(WORD) LIKE ?1" TERM_ORDER;
    query.run(sql, {searchPattern(letter)}, {Table::Words});
}

void NameSearchQuery(Query &query, const QString &text, bool eponymsOnly)
{
    // The same statement as the letter browse: a letter is a one-character search.
    LetterQuery(query, text, eponymsOnly);
}

void TextSearchQuery(Query &query, const QString &text, bool eponymsOnly)
{
    const char *sql = eponymsOnly ? "SELECT DISTINCT b.* FROM WINDEX a JOIN WORDS b ON a.ID = b.ID"
                                    " WHERE a.WORD LIKE ?1 AND b.VIS <> 0 ORDER BY b.WORD COLLATE TOLVANE"
                                  : "SELECT DISTINCT b.* FROM WINDEX a JOIN WORDS b ON a.ID = b.ID"
                                    " WHERE a.WORD LIKE ?1 ORDER BY b.WORD COLLATE TOLVANE";
    query.run(sql, {searchPattern(text)}, {Table::Windex, Table::Words});
}

void AllTermsQuery(Query &query)
{
    query.run("SELECT * FROM WORDS" TERM_ORDER, {}, {Table::Words});
}

void EponymTermsQuery(Query &query)
{
    query.run("SELECT * FROM WORDS WHERE VIS <> 0" TERM_ORDER, {}, {Table::Words});
}

void SynonymsQuery(Query &query, qint32 id, qint32 k, qint32 rg)
{
    query.run("SELECT * FROM WORDS WHERE K = ?1 AND RG = ?2 AND ID <> ?3" TERM_ORDER, {k, rg, id},
              {Table::Words});
}

void TermByIdQuery(Query &query, qint32 id)
{
    query.run("SELECT * FROM WORDS WHERE ID = ?1", {id}, {Table::Words});
}

void ThesaurusQuery(Query &query)
{
    query.run("SELECT * FROM DICTION" TERM_ORDER, {}, {Table::Diction});
}

QString ArticleLookup(ArticleTable &table, qint32 id)
{
    table.open();
    const bool found = table.locate(id);
    QByteArray bytes = found ? table.readBlob() : QByteArray();
    table.close();
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0) {
        bytes.truncate(zero);
    }
    return QString::fromUtf8(bytes);
}

} // namespace tolvane
