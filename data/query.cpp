#include "query.h"

#include "error.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace tolvane {
namespace {

// Short-lived owner of a prepared statement.
class Statement {
public:
    Statement(Connection &connection, const char *sql)
        : m_connection(connection),
          m_stmt(connection.acquireStatement(sql, QStringLiteral("Ошибка в запросе к базе данных")))
    {
    }
    ~Statement() { m_connection.releaseStatement(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    sqlite3_stmt *get() const { return m_stmt; }

    void bind(int index, const QVariant &value)
    {
        int rc = SQLITE_OK;
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
        if (rc != SQLITE_OK) {
            throw Error(m_connection.failure(QStringLiteral("Ошибка в параметре запроса")));
        }
    }

private:
    Connection &m_connection;
    sqlite3_stmt *m_stmt = nullptr;
};

// The bytes of a result's texts and blobs, one after another in blocks: a few allocations
// for the whole result instead of one for each value. Blocks of the previous result that no
// reader shares any more are filled again.
class ByteStore {
public:
    explicit ByteStore(std::vector<QByteArray> previous)
    {
        for (QByteArray &block : previous) {
            if (block.isDetached()) {
                block.resize(0);
                m_spare.push_back(std::move(block));
            }
        }
    }

    // Appends the bytes; answers their place: the block's number in the high half, the offset
    // in it in the low half.
    quint64 append(const char *data, qsizetype size)
    {
        if (size == 0) {
            return 0;
        }
        if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < size) {
            if (!m_spare.empty() && m_spare.back().capacity() >= size) {
                m_blocks.push_back(std::move(m_spare.back()));
                m_spare.pop_back();
            } else {
                m_blocks.emplace_back();
                m_blocks.back().reserve(std::max(kBlockSize, size));
            }
        }
        QByteArray &block = m_blocks.back();
        const quint64 place = (quint64(m_blocks.size() - 1) << 32) | quint64(block.size());
        block.append(data, size);
        return place;
    }

    std::vector<QByteArray> take() { return std::move(m_blocks); }

private:
    // Small enough for the allocator to hand out the memory of freed blocks again, instead of
    // fresh pages from the system.
    static constexpr qsizetype kBlockSize = 32 * 1024;
    std::vector<QByteArray> m_blocks;
    std::vector<QByteArray> m_spare;
};

} // namespace

void Query::setFolder(const QString &folder)
{
    close();
    m_folder = folder;
    m_connection.reset();
}

void Query::close()
{
    m_open = false;
    m_columns.clear();
    // The values go; the buffers stay for the next result, which then needs no fresh memory.
    m_cells.clear();
    m_ranks.clear();
    m_rowCount = 0;
    m_current = -1;
}

bool Query::accelerated()
{
    if (!m_connection) {
        m_connection = Connection::forFolder(m_folder);
    }
    return m_connection->accelerated();
}

bool Query::hasRowid(Table table)
{
    if (!m_connection) {
        m_connection = Connection::forFolder(m_folder);
    }
    return m_connection->hasRowid(table);
}

void Query::run(const char *sql, const QVariantList &parameters, std::initializer_list<Table> tables, bool ranked)
{
    close();
    if (!m_connection) {
        m_connection = Connection::forFolder(m_folder);
    }
    m_connection->prepareTables(tables);

    Statement statement(*m_connection, sql);
    for (int i = 0; i < parameters.size(); ++i) {
        statement.bind(i + 1, parameters.at(i));
    }
    sqlite3_stmt *stmt = statement.get();
    const int columns = sqlite3_column_count(stmt) - (ranked ? 1 : 0);
    QStringList names;
    names.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        names.append(QString::fromUtf8(sqlite3_column_name(stmt, c)));
    }

    std::vector<Cell> cells = std::exchange(m_cells, {});
    std::vector<qint64> ranks = std::exchange(m_ranks, {});
    ByteStore bytes(std::exchange(m_storage, {}));
    int rows = 0;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) {
            break;
        }
        if (rc != SQLITE_ROW) {
            throw Error(m_connection->failure(QStringLiteral("Ошибка чтения базы данных")));
        }
        for (int c = 0; c < columns; ++c) {
            Cell &value = cells.emplace_back();
            // One call for the column, then the value's own accessors: each sqlite3_column_*()
            // call costs as much again, and the connection is used by one thread only.
            sqlite3_value *field = sqlite3_column_value(stmt, c);
            const int type = sqlite3_value_type(field);
            switch (type) {
            case SQLITE_INTEGER:
                value.kind = Cell::Kind::Integer;
                value.integer = sqlite3_value_int64(field);
                break;
            case SQLITE_FLOAT:
                value.kind = Cell::Kind::Real;
                value.real = sqlite3_value_double(field);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                // A text comes as UTF-8 whatever the database's encoding, a blob as its bytes; the
                // size is asked for after the value, as SQLite wants.
                const bool text = type == SQLITE_TEXT;
                const void *data =
                    text ? static_cast<const void *>(sqlite3_value_text(field)) : sqlite3_value_blob(field);
                value.kind = text ? Cell::Kind::Text : Cell::Kind::Blob;
                value.size = quint32(sqlite3_value_bytes(field));
                value.place = bytes.append(static_cast<const char *>(data), value.size);
                break;
            }
            default:
                break;
            }
        }
        if (ranked) {
            ranks.push_back(sqlite3_column_int64(stmt, columns));
        }
        ++rows;
    }
    if (ranked && !std::is_sorted(ranks.begin(), ranks.end())) {
        // Put the rows in rank order: the engine's sorter would copy every whole row into
        // records of its own, where this moves a few plain cells.
        std::vector<int> order(size_t(rows), 0);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&ranks](int a, int b) { return ranks[size_t(a)] < ranks[size_t(b)]; });
        std::vector<Cell> sortedCells;
        sortedCells.reserve(cells.size());
        std::vector<qint64> sortedRanks;
        sortedRanks.reserve(ranks.size());
        for (const int row : order) {
            const auto first = cells.begin() + qsizetype(row) * columns;
            sortedCells.insert(sortedCells.end(), first, first + columns);
            sortedRanks.push_back(ranks[size_t(row)]);
        }
        cells = std::move(sortedCells);
        ranks = std::move(sortedRanks);
    }
    m_columns = std::move(names);
    m_cells = std::move(cells);
    m_storage = bytes.take();
    m_ranks = std::move(ranks);
    m_rowCount = rows;
    m_current = rows > 0 ? 0 : -1;
    m_open = true;
}

void Query::first()
{
    m_current = m_rowCount > 0 ? 0 : -1;
}

void Query::next()
{
    if (m_current + 1 < m_rowCount) {
        ++m_current;
    }
}

void Query::goToRow(int n)
{
    if (n >= 1 && n <= m_rowCount) {
        m_current = n - 1;
    }
}

int Query::fieldIndex(QStringView name) const
{
    for (int c = 0; c < m_columns.size(); ++c) {
        if (QStringView(m_columns.at(c)).compare(name, Qt::CaseInsensitive) == 0) {
            return c;
        }
    }
    throw Error(QStringLiteral("Поле %1 не найдено").arg(name));
}

void Query::checkColumn(int column) const
{
    if (column < 0 || column >= m_columns.size()) {
        throw Error(QStringLiteral("В результате запроса нет поля с номером %1").arg(column));
    }
}

const Query::Cell &Query::cell(int row, int column) const
{
    static const Cell null;
    if (row < 0 || row >= m_rowCount) {
        return null;
    }
    return m_cells[size_t(row) * m_columns.size() + column];
}

QString Query::fieldByPosition(int column) const
{
    checkColumn(column);
    return text(m_current, column);
}

QString Query::textByName(QStringView name) const
{
    return text(m_current, fieldIndex(name));
}

qint32 Query::integerByName(QStringView name) const
{
    return integer(m_current, fieldIndex(name));
}

bool Query::booleanByName(QStringView name) const
{
    return boolean(m_current, fieldIndex(name));
}

QString Query::text(int row, int column) const
{
    checkColumn(column);
    const Cell &value = cell(row, column);
    switch (value.kind) {
    case Cell::Kind::Text:
    case Cell::Kind::Blob:
        return QString::fromUtf8(bytes(value));
    case Cell::Kind::Integer:
        return QString::number(value.integer);
    case Cell::Kind::Real:
        return QString::number(value.real, 'g', 15);
    case Cell::Kind::Null:
        break;
    }
    return {};
}

QByteArray Query::utf8InPlace(int row, int column) const
{
    checkColumn(column);
    const Cell &value = cell(row, column);
    if (value.kind == Cell::Kind::Text || value.kind == Cell::Kind::Blob) {
        const QByteArrayView view = bytes(value);
        return QByteArray::fromRawData(view.data(), view.size());
    }
    return text(row, column).toUtf8();
}

QByteArrayView Query::bytes(const Cell &value) const
{
    if (value.size == 0) {
        return {};
    }
    const QByteArray &chunk = m_storage[size_t(value.place >> 32)];
    return QByteArrayView(chunk.constData() + (value.place & 0xFFFFFFFFu), value.size);
}

qint32 Query::integerOf(int row, int column) const
{
    checkColumn(column);
    const Cell &value = cell(row, column);
    qint64 number = 0;
    bool ok = true;
    switch (value.kind) {
    case Cell::Kind::Null:
        return 0;
    case Cell::Kind::Integer:
        number = value.integer;
        break;
    case Cell::Kind::Real: {
        const double d = value.real;
        ok = std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 1e18;
        number = ok ? qint64(d) : 0;
        break;
    }
    case Cell::Kind::Text:
        number = QString::fromUtf8(bytes(value)).trimmed().toLongLong(&ok);
        break;
    case Cell::Kind::Blob:
        ok = false;
        break;
    }
    if (!ok || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max()) {
        throw Error(QStringLiteral("Значение «%1» поля %2 не является целым числом")
                        .arg(text(row, column).left(40), m_columns.at(column)));
    }
    return qint32(number);
}

bool Query::booleanOf(int row, int column) const
{
    checkColumn(column);
    const Cell &value = cell(row, column);
    switch (value.kind) {
    case Cell::Kind::Null:
        return false;
    case Cell::Kind::Integer:
        return value.integer != 0;
    case Cell::Kind::Real:
        return value.real != 0.0;
    case Cell::Kind::Text:
    case Cell::Kind::Blob:
        break;
    }
    // A text or blob value compares unequal to 0 in SQL, so the eponym filter "VIS <> 0" takes it
    // for true; reading it the same way keeps filter and images in step.
    return true;
}

} // namespace tolvane
