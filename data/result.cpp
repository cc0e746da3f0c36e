#include "data/result.h"

#include "data/collation.h"
#include "data/error.h"
#include "data/statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace tolvane {

const Result::Cell Result::s_null{};

namespace {

// The bytes of a result's texts and blobs, one after another in blocks: a few allocations for the
// whole result instead of one for each value.
class BlockWriter {
public:
    // Appends the bytes; answers their place: the block's number in the high half, the offset in
    // it in the low half.
    quint64 append(const char *data, qsizetype size)
    {
        if (size == 0) {
            return 0;
        }
        if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < size) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(std::max(kBlockSize, size));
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
};

} // namespace

std::shared_ptr<const Result> Result::empty()
{
    static const std::shared_ptr<const Result> none(new Result);
    return none;
}

std::shared_ptr<const Result> Result::read(Statement &statement, bool ranked)
{
    std::shared_ptr<Result> result(new Result);
    sqlite3_stmt *stmt = statement.handle();
    const int columns = std::max(0, statement.columnCount() - (ranked ? 1 : 0));
    result->m_columns.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        result->m_columns.append(statement.columnName(c));
    }

    std::vector<Cell> &cells = result->m_cells;
    std::vector<qint64> &ranks = result->m_ranks;
    BlockWriter bytes;
    int rows = 0;
    while (statement.step()) {
        for (int c = 0; c < columns; ++c) {
            Cell &value = cells.emplace_back();
            // One call for the column, then the value's own accessors: each sqlite3_column_*()
            // call costs as much again.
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
    result->m_blocks = bytes.take();
    result->m_rowCount = rows;
    result->m_ranked = ranked;
    return result;
}

int Result::fieldIndex(QStringView name) const
{
    for (int c = 0; c < m_columns.size(); ++c) {
        if (QStringView(m_columns.at(c)).compare(name, Qt::CaseInsensitive) == 0) {
            return c;
        }
    }
    throw Error(QStringLiteral("Поле %1 не найдено").arg(name));
}

void Result::checkColumn(int column) const
{
    if (column < 0 || column >= m_columns.size()) {
        throw Error(QStringLiteral("В результате запроса нет поля с номером %1").arg(column));
    }
}

const Result::Cell &Result::cell(int row, int column) const
{
    if (row < 0 || row >= m_rowCount) {
        return s_null;
    }
    return m_cells[size_t(row) * m_columns.size() + column];
}

QByteArrayView Result::bytes(const Cell &value) const
{
    if (value.size == 0) {
        return {};
    }
    const QByteArray &block = m_blocks[size_t(value.place >> 32)];
    return QByteArrayView(block.constData() + (value.place & 0xFFFFFFFFu), value.size);
}

namespace {

QString valueText(const Value &value)
{
    switch (value.kind) {
    case Value::Kind::Text:
    case Value::Kind::Blob:
        return QString::fromUtf8(value.bytes);
    case Value::Kind::Integer:
        return QString::number(value.integer);
    case Value::Kind::Real:
        return QString::number(value.real, 'g', 15);
    case Value::Kind::Null:
        break;
    }
    return {};
}

} // namespace

QString Result::text(int row, int column) const
{
    return valueText(valueAt(row, column));
}

QByteArray Result::utf8(int row, int column) const
{
    checkColumn(column);
    const Cell &value = cell(row, column);
    if (value.kind == Cell::Kind::Text || value.kind == Cell::Kind::Blob) {
        const QByteArrayView view = bytes(value);
        return QByteArray::fromRawData(view.data(), view.size());
    }
    return text(row, column).toUtf8();
}

qint32 readInteger(const Value &value, QStringView column)
{
    qint64 number = 0;
    bool ok = true;
    switch (value.kind) {
    case Value::Kind::Null:
        return 0;
    case Value::Kind::Integer:
        number = value.integer;
        break;
    case Value::Kind::Real: {
        const double d = value.real;
        ok = std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 1e18;
        number = ok ? qint64(d) : 0;
        break;
    }
    case Value::Kind::Text:
        number = QString::fromUtf8(value.bytes).trimmed().toLongLong(&ok);
        break;
    case Value::Kind::Blob:
        ok = false;
        break;
    }
    if (!ok || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max()) {
        throw Error(QStringLiteral("Значение «%1» поля %2 не является целым числом")
                        .arg(valueText(value).left(40), column));
    }
    return qint32(number);
}

bool readBoolean(const Value &value)
{
    switch (value.kind) {
    case Value::Kind::Null:
        return false;
    case Value::Kind::Integer:
        return value.integer != 0;
    case Value::Kind::Real:
        return value.real != 0.0;
    case Value::Kind::Text:
    case Value::Kind::Blob:
        break;
    }
    return true;
}

Value Result::valueAt(int row, int column) const
{
    checkColumn(column);
    const Cell &cellValue = cell(row, column);
    Value value;
    value.kind = Value::Kind(cellValue.kind);
    if (cellValue.kind == Cell::Kind::Integer) {
        value.integer = cellValue.integer;
    } else if (cellValue.kind == Cell::Kind::Real) {
        value.real = cellValue.real;
    } else if (cellValue.kind == Cell::Kind::Text || cellValue.kind == Cell::Kind::Blob) {
        value.bytes = bytes(cellValue);
    }
    return value;
}

qint32 Result::integerOf(int row, int column) const
{
    const Value value = valueAt(row, column);
    return readInteger(value, m_columns.at(column));
}

bool Result::booleanOf(int row, int column) const
{
    return readBoolean(valueAt(row, column));
}

namespace {

bool allRanked(const std::vector<ResultRow> &rows)
{
    return std::all_of(rows.begin(), rows.end(), [](const ResultRow &r) { return r.result->rank(r.row) > 0; });
}

} // namespace

std::vector<size_t> wordOrder(const std::vector<ResultRow> &first, const std::vector<ResultRow> &second, int column)
{
    const auto caption = [column](const ResultRow &r) { return r.result->utf8(r.row, column); };
    const auto rank = [](const ResultRow &r) { return r.result->rank(r.row); };

    // Second in word order: rows read through the accelerators show it by their ascending ranks,
    // the others most often by one pass that finds them sorted. Otherwise each caption's collation
    // key is made once and the keys are sorted, far cheaper than collating at every comparison.
    std::vector<size_t> added(second.size());
    std::iota(added.begin(), added.end(), first.size());
    const bool secondRanked = allRanked(second);
    const auto at = [&](size_t i) -> const ResultRow & { return i < first.size() ? first[i] : second[i - first.size()]; };
    std::vector<QString> texts;
    const auto textOf = [&](size_t i) -> const QString & { return texts[i]; };
    const bool rankSorted = secondRanked && std::is_sorted(second.begin(), second.end(), [&](const ResultRow &a, const ResultRow &b) {
                                return rank(a) < rank(b);
                            });
    if (!rankSorted) {
        texts.resize(first.size() + second.size());
        for (const size_t i : added) {
            texts[i] = QString::fromUtf8(caption(at(i)));
        }
        const bool sorted = std::is_sorted(added.begin(), added.end(),
                                           [&](size_t a, size_t b) { return wordLess(textOf(a), textOf(b)); });
        if (!sorted) {
            std::vector<QByteArray> keys(second.size());
            for (size_t j = 0; j < second.size(); ++j) {
                keys[j] = wordSortKey(texts[first.size() + j]);
            }
            std::stable_sort(added.begin(), added.end(), [&](size_t a, size_t b) {
                return keys[a - first.size()] < keys[b - first.size()];
            });
        }
    }

    if (first.empty()) {
        return added;
    }
    // Merges the added rows into first; an added row goes before a row of first only when it
    // stands strictly before it.
    const auto merge = [&](const auto &addedBefore) {
        std::vector<size_t> order;
        order.reserve(first.size() + second.size());
        size_t i = 0;
        size_t j = 0;
        while (i < first.size() && j < added.size()) {
            order.push_back(addedBefore(added[j], i) ? added[j++] : i++);
        }
        for (; i < first.size(); ++i) {
            order.push_back(i);
        }
        order.insert(order.end(), added.begin() + qsizetype(j), added.end());
        return order;
    };
    // Ranks, where both sides have them, spare collating the captions; equal captions (a run of
    // neighbouring ranks) count as equal, as the word collation takes them.
    if (secondRanked && allRanked(first)) {
        return merge([&](size_t b, size_t a) {
            return rank(at(b)) < rank(first[a]) && caption(at(b)) != caption(first[a]);
        });
    }
    texts.resize(first.size() + second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        texts[i] = QString::fromUtf8(caption(first[i]));
    }
    for (const size_t i : added) {
        if (texts[i].isNull()) {
            texts[i] = QString::fromUtf8(caption(at(i)));
        }
    }
    return merge([&](size_t b, size_t a) { return wordLess(texts[b], texts[a]); });
}

} // namespace tolvane
