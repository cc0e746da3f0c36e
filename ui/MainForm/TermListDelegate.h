#pragma once

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRect>
#include <QStyledItemDelegate>

#include <vector>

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

    // A row picture as the icon draws itself into the decoration rectangle: where, relative to
    // the row, and the pixmap; kept per icon, mode and pixel ratio, as long as the geometry.
    struct Picture {
        qint64 icon = 0;
        int mode = 0;
        qreal pixelRatio = 1;
        QRect place;
        QPixmap pixmap;
    };
    const Picture &picture(const QIcon &icon, QIcon::Mode mode, QIcon::State state, qreal pixelRatio,
                           Qt::Alignment alignment, Qt::LayoutDirection direction) const;

    mutable Geometry m_geometry;
    mutable bool m_haveGeometry = false;
    mutable std::vector<Picture> m_pictures;
};
