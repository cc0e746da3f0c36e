#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Base directories with hostile reference data, for the tests that feed them to the catalogue
// and to the windows. Every case starts from the same small sound database and spoils one thing,
// and says what each catalogue entry must give over it.
namespace hostile {

// The catalogue entries a case is judged by, each with fixed arguments the windows can reproduce:
//   letter    LetterQuery "Б", every term          name      NameSearchQuery "бех", eponyms only
//   text      TextSearchQuery "сакр", every term   all       AllTermsQuery
//   eponyms   EponymTermsQuery                     synonyms  SynonymsQuery of ID 1, K 10, RG 11
//   term      TermByIdQuery 1: "WORD ID K RG VIS"  thesaurus ThesaurusQuery: "word=description"
//   article   ArticleLookup 10, " | ", ArticleLookup 11
// A term result reads as its captions joined by "; ".
inline const QStringList kEntries = {"letter",   "name", "text",      "all",    "eponyms",
                                     "synonyms", "term", "thesaurus", "article"};

struct Case {
    QString name;
    // The base directory's path below a temporary folder.
    QString baseName;
    // One line per entry, in the order of kEntries: "entry: result", where a result starting with
    // "!" is an error whose message contains the rest.
    QStringList expected;
};

// Every case, "sound" first.
const std::vector<Case> &cases();

// Makes baseDir/DATABASE as the named case describes; baseDir itself must exist.
void makeCase(const QString &baseDir, const QString &name);

// A database file whose one article claims a blob of `claimedBytes` bytes: its first bytes lie on
// the page and the rest on overflow pages beyond the end of the file.
void writeClaimedBlob(const QString &folder, quint32 claimedBytes);

// Everything a write below root would change, one line per entry: its type and permissions, size,
// times of change and, for a file, a digest of its bytes. Creating and deleting a journal beside a
// database changes its folder's times.
QStringList snapshot(const QString &root);

// Ten megabytes of article text: lines of Cyrillic prose, numbered so no two are alike.
QByteArray hugeArticle();

} // namespace hostile
