#include "TermListModel.h"

#include "SvgIcon.h"
#include "collation.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace {

// Word order by the ranks that the accelerators store: the order of the captions, with equal
// captions (a run of neighbouring ranks) taken as equal, as the word collation takes them.
bool rankLess(const TermRow &a, const TermRow &b)
{
    return a.rank < b.rank && a.caption != b.caption;
}

bool ranked(const std::vector<TermRow> &rows)
{
    return std::all_of(rows.begin(), rows.end(), [](const TermRow &row) { return row.rank > 0; });
}

std::vector<QString> decodedCaptions(const std::vector<TermRow> &rows)
{
    std::vector<QString> captions;
    captions.reserve(rows.size());
    for (const TermRow &row : rows) {
        captions.push_back(QString::fromUtf8(row.caption));
    }
    return captions;
}

// Puts the rows in caption order, keeping the order of equal captions. The queries deliver their
// rows in this order already: rows read through the accelerators show it by their ascending
// ranks, the others by one pass that finds them sorted. Otherwise each caption's collation key
// is made once and the keys are sorted, which is far cheaper than collating two captions at
// every comparison.
void sortByCaption(std::vector<TermRow> &rows)
{
    if (ranked(rows) &&
        std::is_sorted(rows.begin(), rows.end(), [](const TermRow &a, const TermRow &b) { return a.rank < b.rank; })) {
        return;
    }
    const std::vector<QString> captions = decodedCaptions(rows);
    if (std::is_sorted(captions.begin(), captions.end(), tolvane::wordLess)) {
        return;
    }
    std::vector<QByteArray> keys;
    keys.reserve(rows.size());
    for (const QString &caption : captions) {
        keys.push_back(tolvane::wordSortKey(caption));
    }
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
    std::vector<TermRow> sorted;
    sorted.reserve(rows.size());
    for (const size_t i : order) {
        sorted.push_back(std::move(rows[i]));
    }
    rows = std::move(sorted);
}

// Merges two lists in caption order; of equal captions, the rows of the first come first.
std::vector<TermRow> merged(std::vector<TermRow> first, std::vector<TermRow> second)
{
    std::vector<TermRow> result;
    result.reserve(first.size() + second.size());
    // Ranks, where both sides have them, spare collating the captions.
    if (ranked(first) && ranked(second)) {
        std::merge(std::make_move_iterator(first.begin()), std::make_move_iterator(first.end()),
                   std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()),
                   std::back_inserter(result), rankLess);
        return result;
    }
    const std::vector<QString> a = decodedCaptions(first);
    const std::vector<QString> b = decodedCaptions(second);
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (tolvane::wordLess(b[j], a[i])) {
            result.push_back(std::move(second[j++]));
        } else {
            result.push_back(std::move(first[i++]));
        }
    }
    std::move(first.begin() + qsizetype(i), first.end(), std::back_inserter(result));
    std::move(second.begin() + qsizetype(j), second.end(), std::back_inserter(result));
    return result;
}

} // namespace

TermListModel::TermListModel(QObject *parent)
    : QAbstractListModel(parent), m_images{tolvane::svgIcon(QStringLiteral(":/MainForm/row-eponym.svg")),
                                           tolvane::svgIcon(QStringLiteral(":/MainForm/row-term.svg")),
                                           tolvane::svgIcon(QStringLiteral(":/MainForm/row-eponym-text.svg")),
                                           tolvane::svgIcon(QStringLiteral(":/MainForm/row-term-text.svg"))}
{
}

// The views ask for the index of every row at each layout; this spares the two virtual calls of
// the general bounds check.
QModelIndex TermListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || size_t(row) >= m_rows.size() || column != 0 || parent.isValid()) {
        return {};
    }
    return createIndex(row, column);
}

int TermListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TermListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const TermRow &row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromUtf8(row.caption);
    case Qt::DecorationRole:
        return m_images.at(size_t(row.image));
    case ImageIndexRole:
        return row.image;
    default:
        return {};
    }
}

QString TermListModel::caption(int row) const
{
    return QString::fromUtf8(at(row).caption);
}

Qt::ItemFlags TermListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void TermListModel::clear()
{
    if (m_rows.empty()) {
        return;
    }
    beginRemoveRows({}, 0, int(m_rows.size()) - 1);
    std::vector<TermRow>().swap(m_rows);
    m_storage.clear();
    endRemoveRows();
}

void TermListModel::addRows(std::vector<TermRow> rows, const std::vector<QByteArray> &storage)
{
    if (rows.empty()) {
        return;
    }
    m_storage.insert(m_storage.end(), storage.begin(), storage.end());
    sortByCaption(rows);
    beginResetModel();
    m_rows = m_rows.empty() ? std::move(rows) : merged(std::move(m_rows), std::move(rows));
    endResetModel();
}
