#pragma once

#include <QString>

#include <initializer_list>
#include <memory>

struct sqlite3;

namespace tolvane {

// The four tables of the reference database.
enum class Table { Words, Articles, Diction, Windex };

QString tableName(Table table);

// The file name of the native reference database inside the database folder.
inline constexpr char kDatabaseFileName[] = "reference.sqlite";

// One read-only connection to the reference database of a folder. Queries of several windows on
// the same folder share it; it closes when the last of them lets go.
class Connection {
public:
    // Opens the database of the folder, or throws Error with a message for the user.
    static std::shared_ptr<Connection> forFolder(const QString &folder);

    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    sqlite3 *handle() const { return m_db; }
    const QString &folder() const { return m_folder; }

    // Makes sure the tables a statement reads are there to be read.
    void prepareTables(std::initializer_list<Table> tables);

    // The engine's message for the last failure, prefixed with what was being done.
    QString failure(const QString &what) const;

private:
    Connection(QString folder, sqlite3 *db);

    QString m_folder;
    sqlite3 *m_db = nullptr;
};

// Registers UPPER, LIKE and the word collation on a connection; the dictionary tools use it too.
void registerTextFunctions(sqlite3 *db);

} // namespace tolvane
