#pragma once

#include <QStringList>
#include <QTextStream>

namespace tolvane {

// The command line of tolvane-dbtool, without the program name: runs the command, writes its
// output and its diagnostics to the two streams and returns the exit code.
//   build SOURCES_DIR OUT      compiles the content sources into the reference database OUT
//   import LEGACY_FOLDER OUT   converts a folder of legacy Paradox tables into the reference
//                              database OUT
int runDbTool(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace tolvane
