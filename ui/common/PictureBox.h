#pragma once

#include <QSvgRenderer>
#include <QWidget>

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
    QSize pictureSize() const { return m_renderer.defaultSize(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSvgRenderer m_renderer;
    Fit m_fit;
};

} // namespace tolvane
