#pragma once

#include <QByteArray>
#include <QString>

#include <variant>
#include <vector>

// Legacy Paradox tables for tests, written by an independent library (pxlib) at test time. The
// library only ever writes here; reading is the program's own business.
namespace pxwriter {

// Field type codes as the table header stores them.
enum Type : char {
    Alpha = 0x01,
    Date = 0x02,
    Short = 0x03,
    Long = 0x04,
    Money = 0x05,
    Number = 0x06,
    Logical = 0x09,
    Memo = 0x0C,
    Blob = 0x0D,
    FormattedMemo = 0x0E,
    AutoIncrement = 0x16,
};

struct Field {
    QByteArray name;
    char type = Alpha;
    int size = 0;
};

// Null, an integer (a logical as 0 or 1), a real, or raw bytes (Windows-1251 for texts). Alpha values
// are cut to the field size here, in bytes.
using Cell = std::variant<std::monostate, qint64, double, QByteArray>;
using Row = std::vector<Cell>;

struct Options {
    QByteArray password;  // encrypts the table when not empty
    bool indexed = false; // the table type of a table with a primary key (its first field)
};

// Writes the table file at path, and its blobs into blobPath unless that is empty; throws
// std::runtime_error when the library reports a failure.
void writeTable(const QString &path, const std::vector<Field> &fields, const std::vector<Row> &rows,
                const QString &blobPath = {}, const Options &options = {});

// Windows-1251 bytes of a text, for alpha and memo values.
QByteArray legacy(const QString &text);

} // namespace pxwriter
