#pragma once

#include <QJsonObject>
#include <QString>

namespace tolvane::bench {

// The figures of every scale as one readable table, with the growth between the smallest and the
// largest scale.
QString formatReport(const QJsonObject &results);

} // namespace tolvane::bench
