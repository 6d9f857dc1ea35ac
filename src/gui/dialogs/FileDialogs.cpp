#include "gui/dialogs/FileDialogs.h"
#include "core/common/Formats.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTimer>
#include <QTreeView>

namespace {

// Qt's file model as it is, but for the texts of its size and date columns: those it writes in the
// system's locale, these in German. Everything else (sorting by the real sizes and dates, the file
// paths the dialog reads back) goes through to the file model unchanged.
class GermanFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files || role != Qt::DisplayRole || (index.column() != SizeColumn && index.column() != DateColumn))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == SizeColumn)  // a folder has none
            return files->isDir(source) ? QIdentityProxyModel::data(index, role)
                                        : QVariant(m_german.formattedDataSize(files->size(source)));
        const QDateTime modified = files->lastModified(source);  // not valid before the entry has been read
        if (!modified.isValid())
            return QString();
        return formatDate(modified.date()) + QLatin1Char(' ') + modified.time().toString(QStringLiteral("HH:mm"));
    }

private:
    // QFileSystemModel's columns: name, size, type, date modified.
    static constexpr int SizeColumn = 1;
    static constexpr int DateColumn = 3;
    const QLocale m_german{QLocale::German, QLocale::Germany};
};

QString chosen(QFileDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

} // namespace

void useGermanFileDialog(QFileDialog& dialog)
{
    // Options first: the proxy model needs the dialog's own widgets.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    auto* columns = new GermanFileColumns(&dialog);
    dialog.setProxyModel(columns);
    dialog.resize(dialog.size().expandedTo(QSize(860, 500)));
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* files = qobject_cast<QFileSystemModel*>(columns->sourceModel());
    if (!details || !files)
        return;
    // Qt sizes the detail view's columns for English texts ("128.88 GB", "mp3Folder"), which cuts
    // "227,59 KiB", "Verzeichnis" and "14.12.2026 10:30": size, type and date take the width of what
    // they show once a folder has been read, after a sort and on entering a folder; the name takes the
    // rest. Measured are the visible rows and those around them, 200 in all (Qt's 1000 cost some 40 ms
    // on a folder of 5,000 files; sizes and dates have one form, so more rows add nothing there), and
    // not on every change: a folder of thousands of files comes in many pieces.
    QHeaderView* header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setResizeContentsPrecision(200);
    auto* fit = new QTimer(details);
    fit->setSingleShot(true);
    fit->setInterval(0);
    QObject::connect(fit, &QTimer::timeout, details, [details] {
        for (int column = 1; column < details->header()->count(); ++column)
            details->resizeColumnToContents(column);
    });
    QObject::connect(files, &QFileSystemModel::directoryLoaded, fit, qOverload<>(&QTimer::start));
    QObject::connect(columns, &QAbstractItemModel::layoutChanged, fit, qOverload<>(&QTimer::start));
    QObject::connect(&dialog, &QFileDialog::directoryEntered, fit, qOverload<>(&QTimer::start));
}

QString chooseFileToOpen(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    QFileDialog dialog(parent, caption, folder, filter);
    useGermanFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosen(dialog);
}

QString chooseFileToSave(QWidget* parent, const QString& caption, const QString& proposedFile, const QString& filter)
{
    QFileDialog dialog(parent, caption, proposedFile, filter);
    useGermanFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    return chosen(dialog);
}

QString chooseFolder(QWidget* parent, const QString& caption, const QString& folder)
{
    QFileDialog dialog(parent, caption, folder);
    useGermanFileDialog(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    return chosen(dialog);
}
