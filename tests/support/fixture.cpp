#include "fixture.h"

#include <QDir>
#include <QTest>

#include <sqlite3.h>

#include <stdexcept>

namespace fixture {

namespace {
sqlite3 *openForWriting(const QString &folder)
{
    QDir().mkpath(folder);
    sqlite3 *db = nullptr;
    const QByteArray path = (folder + QStringLiteral("/reference.sqlite")).toUtf8();
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("fixture: cannot create database");
    }
    return db;
}
} // namespace

QString schema()
{
    return QStringLiteral("CREATE TABLE WORDS(ID INTEGER, WORD TEXT, K INTEGER, RG INTEGER, VIS INTEGER);"
                          "CREATE TABLE ARTICLES(ID INTEGER, ARTICLE BLOB);"
                          "CREATE TABLE DICTION(WORD TEXT, DESCRIPTION TEXT);"
                          "CREATE TABLE WINDEX(WORD TEXT, ID INTEGER);");
}

void createDatabase(const QString &folder, const QString &sqlScript)
{
    sqlite3 *db = openForWriting(folder);
    char *message = nullptr;
    const int rc = sqlite3_exec(db, sqlScript.toUtf8().constData(), nullptr, nullptr, &message);
    const QByteArray failure = message ? QByteArray(message) : QByteArray();
    sqlite3_free(message);
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        throw std::runtime_error("fixture: " + failure.toStdString());
    }
}

void execute(const QString &folder, const QString &sql, const QVariantList &values)
{
    sqlite3 *db = openForWriting(folder);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        const std::string failure = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error("fixture: " + failure);
    }
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        if (v.isNull()) {
            sqlite3_bind_null(stmt, i + 1);
        } else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = v.toByteArray();
            sqlite3_bind_blob(stmt, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(stmt, i + 1, v.toDouble());
        } else {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (rc != SQLITE_DONE) {
        throw std::runtime_error("fixture: statement failed");
    }
}

} // namespace fixture
