#include "PictureBox.h"

#include <QPainter>

namespace tolvane {

PictureBox::PictureBox(const QString &svgResource, Fit fit, QWidget *parent)
    : QWidget(parent), m_renderer(svgResource), m_fit(fit)
{
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // QSvgRenderer maps the picture's view box onto the target rectangle without keeping its
    // aspect ratio, which is what stretching asks for.
    const QRectF target = m_fit == Fit::Stretch ? QRectF(rect()) : QRectF(QPointF(0, 0), pictureSize());
    m_renderer.render(&painter, target);
}

} // namespace tolvane
