#include "TermListModel.h"

#include "collation.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace {

bool captionLess(const TermRow &a, const TermRow &b)
{
    return tolvane::wordLess(a.caption, b.caption);
}

// Puts the rows in caption order, keeping the order of equal captions. The queries deliver their
// rows in this order already, so the usual cost is one pass that finds them sorted; otherwise
// each caption's collation key is made once and the keys are sorted, which is far cheaper than
// collating two captions at every comparison.
void sortByCaption(std::vector<TermRow> &rows)
{
    if (std::is_sorted(rows.begin(), rows.end(), captionLess)) {
        return;
    }
    std::vector<QByteArray> keys;
    keys.reserve(rows.size());
    for (const TermRow &row : rows) {
        keys.push_back(tolvane::wordSortKey(row.caption));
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

} // namespace

TermListModel::TermListModel(QObject *parent)
    : QAbstractListModel(parent),
      m_images{QIcon(QStringLiteral(":/MainForm/row-eponym.svg")), QIcon(QStringLiteral(":/MainForm/row-term.svg")),
               QIcon(QStringLiteral(":/MainForm/row-eponym-text.svg")),
               QIcon(QStringLiteral(":/MainForm/row-term-text.svg"))}
{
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
        return row.caption;
    case Qt::DecorationRole:
        return m_images.at(size_t(row.image));
    case ImageIndexRole:
        return row.image;
    default:
        return {};
    }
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
    endRemoveRows();
}

void TermListModel::addRows(std::vector<TermRow> rows)
{
    if (rows.empty()) {
        return;
    }
    sortByCaption(rows);
    beginResetModel();
    if (m_rows.empty()) {
        m_rows = std::move(rows);
    } else {
        std::vector<TermRow> merged;
        merged.reserve(m_rows.size() + rows.size());
        std::merge(std::make_move_iterator(m_rows.begin()), std::make_move_iterator(m_rows.end()),
                   std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()),
                   std::back_inserter(merged), captionLess);
        m_rows = std::move(merged);
    }
    endResetModel();
}
