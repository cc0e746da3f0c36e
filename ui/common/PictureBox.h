#pragma once

#include <QPixmap>
#include <QSvgRenderer>
#include <QWidget>

#include <memory>

namespace tolvane {

// A picture on a window, drawn from an SVG resource so that it stays sharp at any scale: either
// stretched over the whole box or at its own size in the top-left corner, as the original
// windows' images were. Parts of the box the picture leaves free show what lies beneath.
class PictureBox : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PictureBox)

public:
    enum class Fit { NaturalSize, Stretch };

    explicit PictureBox(const QString &svgResource, Fit fit, QWidget *parent = nullptr);

    // The picture's own size, from the SVG's width and height.
    QSize pictureSize() const { return renderer().defaultSize(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The SVG is read when the picture is first wanted, not with the window: a window made at
    // start-up and shown later costs no start-up time for it.
    QSvgRenderer &renderer() const;

    QString m_resource;
    mutable std::unique_ptr<QSvgRenderer> m_renderer;
    Fit m_fit;
    // The picture as last drawn: a window that is repainted (disabled under a modal window,
    // uncovered) draws it again without rendering the SVG anew.
    QPixmap m_drawn;
};

} // namespace tolvane
