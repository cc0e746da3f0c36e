#include "ui/common/PictureBox.h"

#include <QPainter>

namespace tolvane {

PictureBox::PictureBox(const QString &svgResource, Fit fit, QWidget *parent)
    : QWidget(parent), m_resource(svgResource), m_fit(fit)
{
}

QSvgRenderer &PictureBox::renderer() const
{
    if (!m_renderer) {
        m_renderer = std::make_unique<QSvgRenderer>(m_resource);
    }
    return *m_renderer;
}

void PictureBox::paintEvent(QPaintEvent *)
{
    const QSize size = m_fit == Fit::Stretch ? this->size() : pictureSize();
    const qreal ratio = devicePixelRatioF();
    if (m_drawn.isNull() || m_drawn.deviceIndependentSize() != QSizeF(size) || m_drawn.devicePixelRatio() != ratio) {
        m_drawn = QPixmap(size * ratio);
        m_drawn.setDevicePixelRatio(ratio);
        m_drawn.fill(Qt::transparent);
        QPainter picture(&m_drawn);
        picture.setRenderHint(QPainter::Antialiasing);
        // QSvgRenderer maps the picture's view box onto the target rectangle without keeping its
        // aspect ratio, which is what stretching asks for.
        renderer().render(&picture, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    QPainter(this).drawPixmap(0, 0, m_drawn);
}

} // namespace tolvane
