#pragma once

#include <QFont>
#include <QRect>
#include <QStyledItemDelegate>

// Draws the rows of the term list exactly as the style's own item drawing does, but lays each
// caption out once: the style measures and lays out a caption four or five times for every row
// it paints, which is most of the cost of showing a freshly filled list. Rows that the short way
// cannot draw exactly as the style would (a caption too long for the column, several lines, a
// style with its own way of drawing items, ...) are left to the style.
class TermListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    // Where the style puts the picture and the caption in a row of a given size, relative to the
    // row's top left corner; found once through the style and kept while the row size, the font
    // and the picture size stay the same.
    struct Geometry {
        QSize rowSize;
        QFont font;
        QSize decorationSize;
        QRect decoration;
        QRect text;
        int textMargin = 0;
    };
    const Geometry &geometry(const QStyleOptionViewItem &option, const QStyle *style) const;

    mutable Geometry m_geometry;
    mutable bool m_haveGeometry = false;
};
