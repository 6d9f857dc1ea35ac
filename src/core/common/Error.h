#pragma once
#include <QString>
#include <stdexcept>

// The program's error type: carries the German text that a message box shows.
class ZError : public std::runtime_error {
public:
    explicit ZError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const noexcept { return m_text; }

private:
    QString m_text;
};

// Text of any exception, for the message shown at a handler's boundary.
QString errorText(const std::exception& e);
