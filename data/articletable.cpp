#include "articletable.h"

#include "error.h"

#include <sqlite3.h>

namespace tolvane {

void ArticleTable::setFolder(const QString &folder)
{
    close();
    m_folder = folder;
    m_connection.reset();
}

void ArticleTable::open()
{
    close();
    if (!m_connection) {
        m_connection = Connection::forFolder(m_folder);
    }
    m_connection->prepareTables({Table::Articles});
    m_open = true;
}

void ArticleTable::close()
{
    m_open = false;
    m_blob.clear();
}

bool ArticleTable::locate(qint32 id)
{
    if (!m_open) {
        throw Error(QStringLiteral("Таблица статей не открыта"));
    }
    m_blob.clear();
    const QString what = QStringLiteral("Ошибка чтения таблицы статей");
    Connection &connection = *m_connection;
    sqlite3_stmt *stmt =
        connection.acquireStatement("SELECT ARTICLE FROM ARTICLES WHERE ID = ?1 LIMIT 1", what);
    const auto release = [&connection](sqlite3_stmt *used) { connection.releaseStatement(used); };
    const std::unique_ptr<sqlite3_stmt, decltype(release)> owner(stmt, release);
    sqlite3_bind_int64(stmt, 1, id);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) {
        return false;
    }
    if (rc != SQLITE_ROW) {
        throw Error(m_connection->failure(what));
    }
    const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt, 0));
    m_blob = QByteArray(data, sqlite3_column_bytes(stmt, 0));
    return true;
}

} // namespace tolvane
