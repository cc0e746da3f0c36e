#pragma once

#include <QString>
#include <QStringList>

// Base directories with hostile reference data, for the tests that feed them to the catalogue
// and to the windows. Every case starts from the same small sound database and spoils one thing.
namespace hostile {

// The sound database's rows, as SQL after the schema.
QString soundRows();

// The names of every case that makeCase() knows, "sound" first.
QStringList caseNames();

// Makes baseDir/DATABASE as the named case describes; baseDir itself must exist.
void makeCase(const QString &baseDir, const QString &name);

// A database file whose one article claims a blob of `claimedBytes` bytes: its first bytes lie on
// the page and the rest on overflow pages beyond the end of the file.
void writeClaimedBlob(const QString &folder, quint32 claimedBytes);

// Ten megabytes of article text: lines of Cyrillic prose, numbered so no two are alike.
QByteArray hugeArticle();

} // namespace hostile
