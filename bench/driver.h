#pragma once

#include "bench/samples.h"

#include <QJsonObject>
#include <QString>

namespace tolvane::bench {

// Runs every action on the real windows, offscreen, in this process, with the working directory
// as the base directory, and its floor over the same database. Answers the figures of one scale.
QJsonObject measureScale(int runs);

// Whole start-ups, each from the launch of a process to the first paint of its window, taken in
// turn: the viewer's (its main window, over the base directory given), a bare Qt window's, and
// that of a bare Qt window with one line of text, which needs the font database as the viewer does.
struct ProcessStartUp {
    Samples program;
    Samples bare;
    Samples bareWithText;
    Samples bareWithTexts; // the main window's captions in its fonts
    QString check;
};
ProcessStartUp measureProcessStartUp(int runs, const QString &baseDirectory);

} // namespace tolvane::bench
