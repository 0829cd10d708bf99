#pragma once

#include <QString>

#include <exception>

// A file operation that failed, carrying the text the user is shown.
class FileError : public std::exception
{
public:
    explicit FileError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    { }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    static FileError unableToWrite(const QString &path);
    static FileError unableToRead(const QString &path);

private:
    QString m_message;
    QByteArray m_utf8;
};
