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

// Text of any exception, for the message shown at a handler's boundary. A system error (a
// std::system_error of the system's error numbers) and a lack of memory read in German as well.
QString errorText(const std::exception& e);

// The German text of a system error number (errno) as the user reads it behind a message's ":":
// "kein Platz mehr auf dem Datenträger", "keine Zugriffsberechtigung", ... For a number without a text
// of its own: "Systemfehler Nummer <n>". Every text the system itself gives (strerror, Qt's error
// strings) is English whatever the locale: a message never shows one, it shows this instead.
QString systemErrorText(int errorNumber);
