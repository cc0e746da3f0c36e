#pragma once

#include <QIcon>

#include <initializer_list>

namespace tolvane {

// An icon drawn from an SVG resource, pixel for pixel as the toolkit's own SVG icons draw, but
// read only when it is first drawn and then once for every size: the toolkit reads the file when
// the icon is made, to see that it is valid, and again for each size drawn, so windows with many
// pictures were slow to make. The modes given draw the picture as it is; the others (by default
// all but Normal) look as the style makes them, greyed when disabled, tinted when selected. Until
// it is first drawn, an icon whose resource exists counts as not null.
QIcon svgIcon(const QString &resource, std::initializer_list<QIcon::Mode> plainModes = {QIcon::Normal});

} // namespace tolvane
