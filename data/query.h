#pragma once

#include "database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <vector>

namespace tolvane {

// A query object over the reference database: one statement's result at a time, read-only.
// The result is read whole when the query opens, so the record count is exact from the start
// and moving to any row is immediate. Rows count from 1 where the row number is visible
// (goToRow, currentRow); the accessors that take a row index count from 0.
//
// Values read as text, integer or boolean; an absent (null) value reads as "", 0 or false.
// Every failure throws Error.
class Query {
public:
    Query() = default;

    // Points the query at a database folder; opens nothing.
    void setFolder(const QString &folder);
    const QString &folder() const { return m_folder; }

    // Ends the current result; harmless without one.
    void close();
    bool isOpen() const { return m_open; }

    // Runs a statement of the query catalogue with its bound parameters, after closing the
    // previous result. The tables name what the statement reads. A ranked statement reads terms
    // through the accelerators, in their order: its last column is their RANK (accelerators.h),
    // which stays out of the result's columns and is read by rank(). Its rows come out in rank
    // order whatever order the statement gives them.
    void run(const char *sql, const QVariantList &parameters, std::initializer_list<Table> tables,
             bool ranked = false);

    // Whether the folder's database carries current accelerators (accelerators.h), for the
    // catalogue to choose its statements; connects to the database, failing as run() would.
    bool accelerated();
    bool hasRowid(Table table);

    int recordCount() const { return m_rowCount; }
    // A row's place in word order (from 1), from a ranked statement; 0 for any other result. The
    // ranks of one database compare across results.
    qint64 rank(int row) const { return row >= 0 && size_t(row) < m_ranks.size() ? m_ranks[size_t(row)] : 0; }
    void first();
    void next();
    // Makes row n (from 1) current; nothing moves when n lies outside 1 to recordCount().
    void goToRow(int n);
    // The current row, from 1; 0 when the result has no rows.
    int currentRow() const { return m_current + 1; }

    int columnCount() const { return int(m_columns.size()); }
    const QStringList &columnNames() const { return m_columns; }
    // The position of a column, found without regard to case; throws when the result lacks it.
    int fieldIndex(QStringView name) const;

    // Reads of the current row.
    QString fieldByPosition(int column) const;
    QString textByName(QStringView name) const;
    qint32 integerByName(QStringView name) const;
    bool booleanByName(QStringView name) const;

    // Reads of any row (from 0) by column position, for fills that walk the whole result.
    QString text(int row, int column) const;
    // The same as UTF-8, as the database holds a text, for a reader that decodes only what it
    // shows. A text's bytes are not copied: the answer points into storage(), and whoever keeps it
    // beyond the result must keep a copy of storage() with it.
    QByteArray utf8InPlace(int row, int column) const;
    // The blocks that hold the result's texts and blobs. A copy shares them, and blocks that are
    // shared are never written again.
    const std::vector<QByteArray> &storage() const { return m_storage; }
    qint32 integer(int row, int column) const;
    bool boolean(int row, int column) const;

private:
    qint32 integerOf(int row, int column) const;
    bool booleanOf(int row, int column) const;

    // One value of the result. The bytes of texts and blobs stand in the storage, so that a cell
    // is a few plain bytes however many rows the result has; a text is decoded only when it is
    // read as text.
    struct Cell {
        enum class Kind : quint8 { Null, Integer, Real, Text, Blob };
        Kind kind = Kind::Null;
        quint32 size = 0; // of a text or blob
        union {
            qint64 integer = 0;
            double real;
            quint64 place; // of a text or blob: block number << 32 | offset
        };
    };

    const Cell &cell(int row, int column) const;
    QByteArrayView bytes(const Cell &value) const;
    void checkColumn(int column) const;

    QString m_folder;
    std::shared_ptr<Connection> m_connection;
    bool m_open = false;
    QStringList m_columns;
    std::vector<Cell> m_cells; // row-major
    std::vector<QByteArray> m_storage;
    std::vector<qint64> m_ranks;
    int m_rowCount = 0;
    int m_current = -1;
};

// The reads that fills make for every row: plain integers and booleans are read here, anything
// else by the general reads.
inline qint32 Query::integer(int row, int column) const
{
    if (row >= 0 && row < m_rowCount && column >= 0 && column < m_columns.size()) {
        const Cell &value = m_cells[size_t(row) * size_t(m_columns.size()) + size_t(column)];
        if (value.kind == Cell::Kind::Integer && value.integer == qint32(value.integer)) {
            return qint32(value.integer);
        }
    }
    return integerOf(row, column);
}

inline bool Query::boolean(int row, int column) const
{
    if (row >= 0 && row < m_rowCount && column >= 0 && column < m_columns.size()) {
        const Cell &value = m_cells[size_t(row) * size_t(m_columns.size()) + size_t(column)];
        if (value.kind == Cell::Kind::Integer) {
            return value.integer != 0;
        }
    }
    return booleanOf(row, column);
}

} // namespace tolvane
