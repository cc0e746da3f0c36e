#pragma once

#include <QByteArray>
#include <QString>

namespace tolvane {

// The one ordering of terms and thesaurus words, used by the SQL queries and by the lists alike.
// A Russian-locale, case-sensitive word sort: digits, then Latin, then Cyrillic; a small letter
// before its capital when the words are otherwise equal; Ё with Е, after it only when the words
// are otherwise equal; hyphens and apostrophes count only as the last tie-break, so "a-b" stands
// next to "ab", while a blank counts like any other character. Equal results mean equal texts.
int compareWords(QStringView a, QStringView b);

inline bool wordLess(QStringView a, QStringView b)
{
    return compareWords(a, b) < 0;
}

// A byte string whose memcmp order is the order of compareWords.
QByteArray wordSortKey(QStringView word);

// Identifies the collation rules; keys stored on disk are stale when it changes.
QString collationVersion();

// The name under which the collation is registered on every database connection.
inline constexpr char kCollationName[] = "TOLVANE";

} // namespace tolvane
