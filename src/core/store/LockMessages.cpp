/*
 * Builds the German texts that the lock code shows to the user, using plain string concatenation
 * and QString::arg; nothing here reads or changes a lock. lockedRecordFile and lockedFolder return
 * a LockedThing holding the thing's name in the accusative and genitive and its limit in words.
 * lockHolderText writes the shared opening sentence, and lockHeldText, lockLiftQuestion and
 * folderLockWaitText continue it. The three folderLock… texts are clauses that follow "kann nicht
 * geschrieben werden: ", so they start in lowercase.
 */
#include "core/store/LockMessages.h"
#include "core/common/Formats.h"

#include <QDir>

namespace {

// The straight double quote that every text puts around a path, folder or computer name.
const QChar DQ = QLatin1Char('"');

} // namespace

QString lockHolderText(const LockedThing& thing, const QString& worker, const QDateTime& since)
{
    // thing.blocked supplies the accusative, so a folder gives "Der Rechner "A" blockiert den
    // Ordner "X" seit " followed by the time that formatDateTime produces.
    return QStringLiteral("Der Rechner ") + DQ + worker + DQ + QStringLiteral(" blockiert ") + thing.blocked
           + QStringLiteral(" seit ") + formatDateTime(since);
}

QString lockFileNotWrittenText(const QString& path, const QString& error)
{
    return QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, error);
}

QString lockFileNotReadText(const QString& path)
{
    // The path is shown with the platform's native separators, for example backslashes on Windows.
    return QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(QDir::toNativeSeparators(path));
}

LockedThing lockedRecordFile(const QString& lockPath)
{
    const QString file = DQ + lockPath + DQ;
    // The fields are given in the order blocked, liftFailed, limit; the genitive ("der Datei "…"")
    // is what lockLiftFailedText and giveBackWaitText insert after "Die Blockierung".
    return {QStringLiteral("die Datei ") + file, QStringLiteral("der Datei ") + file, QStringLiteral("zwei Stunden")};
}

LockedThing lockedFolder(const QString& folder)
{
    const QString quoted = DQ + folder + DQ;
    // The limit words here are fixed text; the numbers that judge a folder lock are not taken from
    // this function.
    return {QStringLiteral("den Ordner ") + quoted, QStringLiteral("des Ordners ") + quoted,
            QStringLiteral("fünf Minuten")};
}

QString folderUnreachableText(const QString& folder)
{
    return QStringLiteral("Der angegebene Ordner ") + DQ + folder + DQ + QStringLiteral(" ist nicht zu erreichen oder ")
           + QStringLiteral("es fehlen Berechtigungen zum Schreiben und Lesen!");
}

QString lockHeldText(const LockedThing& thing, const QString& worker, const QDateTime& since)
{
    // thing.limit is inserted as words: for a record file the sentence reads "länger als zwei
    // Stunden bestehen sollte".
    return lockHolderText(thing, worker, since)
           + QStringLiteral(". Bitte versuchen Sie es zu einem späteren Zeitpunkt ")
           + QStringLiteral("erneut. Falls die Blockierung länger als ") + thing.limit
           + QStringLiteral(" bestehen sollte, haben Sie die Möglichkeit, diese ") + QStringLiteral("aufzuheben.");
}

QString lockLiftQuestion(const LockedThing& thing, const QString& worker, const QDateTime& since)
{
    return lockHolderText(thing, worker, since) + QStringLiteral(". Das sind mehr als ") + thing.limit
           + QStringLiteral(", eine ungewöhnlich lange ")
           + QStringLiteral("Zeit. Soll die Blockierung aufgehoben werden?");
}

QString lockLiftedText() { return QStringLiteral("Blockierung aufgehoben."); }

QString lockGoneMeanwhileText() { return QStringLiteral("Die Blockierung wurde inzwischen aufgehoben."); }

QString lockLiftFailedText(const LockedThing& thing)
{
    return QStringLiteral("Die Blockierung ") + thing.liftFailed + QStringLiteral(" konnte nicht aufgehoben werden, ")
           + QStringLiteral("bitte informieren Sie den Systemadministrator!");
}

QString folderLockWaitText(const QString& folder, const QString& worker, const QDateTime& since)
{
    // The folder is wrapped in a LockedThing here so that the wait text opens with the same holder
    // sentence as the other messages.
    return lockHolderText(lockedFolder(folder), worker, since)
           + QStringLiteral(". Das Programm wartet, bis der Ordner wieder frei ist.");
}

QString removalTurnWaitText(const QString& folder, const QString& worker)
{
    // An empty worker means the holder of the removal turn is not known, and the text then names
    // no computer.
    const QString who = worker.isEmpty() ? QStringLiteral("ein anderer Rechner")
                                         : QStringLiteral("der Rechner ") + DQ + worker + DQ;
    return QStringLiteral("Im Ordner ") + DQ + folder + DQ + QStringLiteral(" hebt gerade ") + who
           + QStringLiteral(" eine Blockierung auf. Das Programm wartet, bis es selbst an der Reihe ist.");
}

QString giveBackWaitText(const LockedThing& thing, const QString& folder)
{
    return QStringLiteral("Das Programm hebt die Blockierung ") + thing.liftFailed
           + QStringLiteral(" auf, sobald in den Ordner ") + DQ + folder + DQ
           + QStringLiteral(" wieder geschrieben werden kann.");
}

QString leftCauseText(LeftCause cause, const QString& folder, int safeHoldSeconds)
{
    // The folder is quoted once here and used by every case that names it.
    const QString quoted = DQ + folder + DQ;
    switch (cause) {
    case LeftCause::NoWrites:
        // NoWrites leaves the switch and gets the text after it; any value outside the four
        // enumerators gets that text as well.
        break;
    case LeftCause::HeldTooLong:
        // The chained arg calls fill %1 with the quoted folder and then %2 with the number, so a
        // value of 20 gives "länger als 20 Sekunden".
        return QStringLiteral("Das Aufheben im Ordner %1 hat länger als %2 Sekunden gedauert (das Netzlaufwerk hat "
                              "gestockt oder der Rechner war angehalten); damit keine Blockierung eines anderen "
                              "Rechners entfernt wird, hat das Programm nichts entfernt.")
            .arg(quoted)
            .arg(safeHoldSeconds);
    case LeftCause::NoTurn:
        return QStringLiteral("Im Ordner %1 haben andere Rechner die ganze Zeit Blockierungen aufgehoben, und "
                              "dieser Rechner ist in der längsten Wartezeit nicht an die Reihe gekommen.")
            .arg(quoted);
    case LeftCause::Cancelled:
        return QStringLiteral("Sie haben das Warten darauf abgebrochen.");
    }
    return QStringLiteral("In den Ordner %1 kann zurzeit nicht geschrieben werden (er ist nicht zu erreichen, "
                          "schreibgeschützt oder voll).")
        .arg(quoted);
}

QString folderLockHeldTooLongText(const QString& folder)
{
    // The clause starts in lowercase because it is appended after the colon of
    // lockFileNotWrittenText's sentence.
    return QStringLiteral("dieser Rechner hält den Ordner ") + DQ + folder + DQ
           + QStringLiteral(" schon länger als zwei Minuten blockiert (er stand wohl still, im Ruhezustand oder weil "
                            "das Netzlaufwerk nicht antwortete), und auf einem anderen Rechner kann die Blockierung "
                            "inzwischen aufgehoben worden sein.");
}

QString folderLockLiftedText(const QString& folder)
{
    return QStringLiteral("die Blockierung des Ordners ") + DQ + folder + DQ
           + QStringLiteral(" durch diesen Rechner wurde inzwischen aufgehoben, wohl auf einem anderen Rechner, während "
                            "dieser Rechner stillstand.");
}

QString folderLockUnreadableText(const QString& folder)
{
    return QStringLiteral("die Blockierung des Ordners ") + DQ + folder + DQ
           + QStringLiteral(" kann nicht gelesen werden; ob sie noch die dieses Rechners ist, ist deshalb nicht zu "
                            "erkennen.");
}
