#include "accelerators.h"

#include "collation.h"

namespace tolvane {

QString acceleratorVersion()
{
    // The orders depend on the collator, the upper-cased names on Qt's Unicode tables.
    return QStringLiteral("2;%1;unicode-%2").arg(collationVersion()).arg(int(QChar::currentUnicodeVersion()));
}

} // namespace tolvane
