#pragma once

#include <QString>

#include <exception>

namespace tolvane {

// The one failure type of the program: the data layer throws it with a message for the user,
// and every window handler catches it and shows the message in the standard error box.
class Error : public std::exception {
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace tolvane
