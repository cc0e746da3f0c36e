#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace tolvane {

// The largest help file read; a larger one is treated as unreadable. Far beyond any help text,
// and small enough that a stray file cannot stall the window.
inline constexpr qint64 kMaxHelpFileSize = 16 * 1024 * 1024;

// The text of a help file's bytes. UTF-8 when the bytes start with the UTF-8 byte-order mark
// (which is dropped) or are valid UTF-8 with at least one non-ASCII character; Windows-1251
// otherwise. CR LF, a lone CR and a lone LF each end one line, written as "\n".
QString decodeHelpText(QByteArrayView bytes);

// Reads a help file whole and decodes it; nothing when the file is missing, cannot be opened or
// read (a directory, say), or is larger than kMaxHelpFileSize.
std::optional<QString> readHelpFile(const QString &path);

} // namespace tolvane
