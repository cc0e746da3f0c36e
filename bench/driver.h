#pragma once

#include <QJsonObject>
#include <QString>

namespace tolvane::bench {

// Runs every action on the real windows, offscreen, in this process, with the working directory
// as the base directory, and its floor over the same database. Answers the figures of one scale.
QJsonObject measureScale(int runs);

} // namespace tolvane::bench
