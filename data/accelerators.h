#pragma once

#include <QString>

namespace tolvane {

// Besides its four tables, a reference database written by the dictionary tools carries
// accelerators: the terms and the thesaurus copied in word order, the terms' names upper-cased,
// and an index of the article words. They hold nothing the four tables do not, and only let the
// catalogue read the same rows without collating or upper-casing at every query:
//
//   ACCELERATORS(VERSION TEXT)          one row, the acceleratorVersion() they were made under
//   WORDS_SORTED(RANK INTEGER PRIMARY KEY, ID, WORD, K, RG, VIS, UPPER_WORD, REPEATED)
//                                       every WORDS row, RANK from 1 in word order (equal words in
//                                       table order), UPPER_WORD = upperCase(WORD), REPEATED 1 when
//                                       a row of lower RANK is equal in all five columns, else 0;
//                                       indexed by UPPER_WORD and by ID
//   DICTION_SORTED(RANK INTEGER PRIMARY KEY, WORD, DESCRIPTION)
//                                       every DICTION row, likewise in word order
//   index WINDEX_WORD on WINDEX(WORD, ID)
//
// They are plain tables and indexes, readable in any SQLite shell. A database without them, or
// with ones made under another version, is read by the plain queries, with the same result.
QString acceleratorVersion();

} // namespace tolvane
