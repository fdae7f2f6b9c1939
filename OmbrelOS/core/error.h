#pragma once
#include <QString>
#include <exception>

// The one error of the validating operations: a complete Portuguese
// sentence, shown to the user as it stands.
class WorkspaceError : public std::exception {
public:
    explicit WorkspaceError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    QString localizedDescription() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
