/*
 * Turns exceptions and system error numbers into the German texts the program shows. errorText
 * picks a text by the exception's dynamic type and hands system errors and failed allocations to
 * systemErrorText. That function maps each errno it knows to a clause written to follow a
 * message's ":" and falls back to the bare number for the rest.
 */
#include "core/common/Error.h"

#include <cerrno>
#include <new>
#include <system_error>

QString errorText(const std::exception& e)
{
    // ZError is tested first because it derives from std::runtime_error and its what() holds the
    // UTF-8 bytes of its text. The local 8-bit fallback at the end could misread those bytes,
    // while text() returns the QString unchanged.
    if (auto* z = dynamic_cast<const ZError*>(&e))
        return z->text();
    // A failed allocation by operator new carries no errno. Mapping it to ENOMEM gives it the same
    // German text as a system call that ran out of memory.
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return systemErrorText(ENOMEM);
    if (auto* s = dynamic_cast<const std::system_error*>(&e)) {
        const std::error_category& c = s->code().category();
        // Only these two categories hold errno values (std::system_category does on POSIX
        // systems). A code of another category, such as an iostream or future error, would be read
        // as an unrelated errno, so it falls through to what().
        if (c == std::generic_category() || c == std::system_category())
            return systemErrorText(s->code().value());
    }
    // Any other exception shows its own what() text, decoded with the local 8-bit codec.
    return QString::fromLocal8Bit(e.what());
}

QString systemErrorText(int errorNumber)
{
    const char* text = nullptr;
    // No text ends with a full stop, because callers place it behind "…: " inside a sentence, as
    // IniFile::updateFile does.
    switch (errorNumber) {
    // Space and size
    case ENOSPC: text = "kein Platz mehr auf dem Datenträger"; break;
    // A quota running out is kept apart from ENOSPC, so the message does not claim that the whole
    // disk is full.
    case EDQUOT: text = "der zugeteilte Speicherplatz (Kontingent) auf dem Datenträger ist ausgeschöpft"; break;
    case EFBIG: text = "die Datei wird größer, als das System erlaubt"; break;
    case EOVERFLOW: text = "die Datei ist für diesen Zugriff zu groß"; break;
    case ENOMEM: text = "nicht genug Arbeitsspeicher"; break;
    case ENOBUFS: text = "kein Pufferspeicher mehr frei"; break;
    // Rights
    case EACCES: text = "keine Zugriffsberechtigung"; break;
    case EPERM: text = "der Vorgang ist nicht erlaubt (fehlende Berechtigung)"; break;
    case EROFS: text = "der Datenträger ist schreibgeschützt"; break;
    // Returned when a program file that is currently running is opened for writing.
    case ETXTBSY: text = "die Datei wird gerade als Programm ausgeführt"; break;
    case EBUSY: text = "die Datei oder der Datenträger wird gerade benutzt"; break;
    // Names and paths
    case ENOENT: text = "die Datei oder der Ordner ist nicht vorhanden"; break;
    case ENOTDIR: text = "ein Teil des Pfades ist kein Ordner"; break;
    // IniFile::updateFile also uses this text when it finds a folder in the file's place, before
    // any call has failed.
    case EISDIR: text = "unter diesem Namen besteht ein Ordner"; break;
    case EEXIST: text = "die Datei oder der Ordner besteht bereits"; break;
    case ENOTEMPTY: text = "der Ordner ist nicht leer"; break;
    case ENAMETOOLONG: text = "der Datei- oder Pfadname ist zu lang"; break;
    case ELOOP: text = "der Pfad enthält zu viele Verweise oder einen Verweis auf sich selbst"; break;
    // Raised when a rename or link would cross from one file system to another.
    case EXDEV: text = "das Verschieben oder Verknüpfen über zwei Datenträger hinweg ist nicht möglich"; break;
    case EMLINK: text = "die Datei hat zu viele Verknüpfungen"; break;
    case EILSEQ: text = "der Name enthält ungültige Zeichen"; break;
    case EINVAL: text = "ungültiger Name oder ungültige Angabe"; break;
    // The device
    case EIO: text = "Ein-/Ausgabefehler beim Zugriff auf den Datenträger"; break;
    case ENXIO: text = "das Gerät ist nicht vorhanden oder nicht bereit"; break;
    case ENODEV: text = "das Gerät ist nicht vorhanden"; break;
    // ENOMEDIUM, EMEDIUMTYPE, EUCLEAN and the EKEY numbers below are Linux extensions of errno.
    // Each case label needs its number defined and distinct on the build platform.
    case ENOMEDIUM: text = "kein Datenträger eingelegt"; break;
    case EMEDIUMTYPE: text = "falscher Datenträgertyp"; break;
    case EUCLEAN: text = "das Dateisystem ist beschädigt und muss geprüft werden"; break;
    case EBADMSG: text = "die Daten auf dem Datenträger sind beschädigt"; break;
    case ENOTSUP: text = "der Vorgang wird vom Dateisystem nicht unterstützt"; break;
    case ENOSYS: text = "die Funktion wird vom System nicht unterstützt"; break;
    case ESPIPE: text = "in dieser Datei kann nicht positioniert werden"; break;
    case ENOTTY: text = "ungeeigneter Zugriff auf dieses Gerät"; break;
    case EBADF: text = "ungültiger Dateizugriff (die Datei ist nicht geöffnet)"; break;
    case ENOLCK: text = "keine Dateisperren mehr verfügbar"; break;
    case EDEADLK: text = "die Sperre würde zu einer gegenseitigen Blockierung führen"; break;
    // Open files
    case EMFILE: text = "das Programm hat zu viele Dateien geöffnet"; break;
    case ENFILE: text = "im System sind zu viele Dateien geöffnet"; break;
    // Network shares
    case ETIMEDOUT: text = "Zeitüberschreitung: die Netzfreigabe antwortet nicht"; break;
    case ESTALE: text = "die Verbindung zur Netzfreigabe ist veraltet (die Freigabe muss neu verbunden werden)"; break;
    case EHOSTDOWN: text = "der Rechner der Netzfreigabe ist ausgeschaltet oder nicht erreichbar"; break;
    case EHOSTUNREACH: text = "der Rechner der Netzfreigabe ist nicht erreichbar"; break;
    case ENOTCONN: text = "keine Verbindung zur Netzfreigabe"; break;
    case ECONNRESET: text = "die Verbindung zur Netzfreigabe wurde von der Gegenseite getrennt"; break;
    case ECONNABORTED: text = "die Verbindung zur Netzfreigabe wurde abgebrochen"; break;
    case ECONNREFUSED: text = "die Verbindung zur Netzfreigabe wurde abgelehnt"; break;
    case ENETDOWN: text = "das Netzwerk ist nicht verfügbar"; break;
    case ENETUNREACH: text = "das Netzwerk ist nicht erreichbar"; break;
    case ENETRESET: text = "die Netzwerkverbindung wurde zurückgesetzt"; break;
    case ENOLINK: text = "die Verbindung zur Netzfreigabe ist getrennt"; break;
    case ECOMM: text = "Übertragungsfehler zur Netzfreigabe"; break;
    case EREMOTEIO: text = "Ein-/Ausgabefehler auf dem Rechner der Netzfreigabe"; break;
    case EPROTO: text = "Protokollfehler bei der Verbindung zur Netzfreigabe"; break;
    case EKEYEXPIRED: text = "die Anmeldung an der Netzfreigabe ist abgelaufen"; break;
    case EKEYREJECTED: text = "die Anmeldung an der Netzfreigabe wurde abgelehnt"; break;
    case ENOKEY: text = "für die Netzfreigabe liegt keine Anmeldung vor"; break;
    case EPIPE: text = "die Verbindung zum Empfänger ist abgebrochen"; break;
    case ESHUTDOWN: text = "die Verbindung wurde beendet"; break;
    // Interruptions and programs
    case EINTR: text = "der Vorgang wurde unterbrochen"; break;
    // The condition is temporary, so the text asks the user to try again.
    case EAGAIN: text = "die Datei ist vorübergehend nicht verfügbar, bitte noch einmal versuchen"; break;
    case ECANCELED: text = "der Vorgang wurde abgebrochen"; break;
    case E2BIG: text = "die Argumente des Programms sind zu lang"; break;
    case ENOEXEC: text = "die Datei ist kein ausführbares Programm"; break;
    case ECHILD: text = "der Programmaufruf ist nicht mehr vorhanden"; break;
    case EFAULT: text = "ungültige Speicheradresse"; break;
    case ERANGE: text = "der Wert liegt außerhalb des gültigen Bereichs"; break;
    default: break;
    }
    // A number without a case leaves text null and yields "Systemfehler Nummer <n>". The message
    // still names the number rather than falling back to an English system string.
    if (text)
        return QString::fromUtf8(text);
    return QStringLiteral("Systemfehler Nummer %1").arg(errorNumber);
}
