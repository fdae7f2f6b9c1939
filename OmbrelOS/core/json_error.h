#pragma once
// The reader's failure: a Portuguese reason and where in the document.
// A text that is no JSON document at all (malformed, cut short, nested too
// deep, not UTF-8, a number that cannot be read exactly) is told apart from
// a document of the wrong shape: the first kind is reported wherever in the
// text it lies, before any complaint about the shape.
#include <QByteArray>
#include <QString>
#include <exception>

namespace json {

class DecodeError : public std::exception {
public:
    enum class Kind { shape, text };
    DecodeError(QString reason, QString path, Kind kind = Kind::shape);
    const QString &reason() const { return m_reason; }
    const QString &path() const { return m_path; }
    bool badText() const { return m_kind == Kind::text; }
    QString message() const; // reason and path, for the user
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_reason;
    QString m_path;
    Kind m_kind;
    QByteArray m_what;
};

} // namespace json
