#include "gui/dialogs/FileDialogs.h"
#include "core/common/Formats.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace {

// Qt's file model as it is, but for the texts of its size and date columns: those it writes in the
// system's locale, these in German. Everything else (sorting by the real sizes and dates, the file
// paths the dialog reads back) goes through to the file model unchanged.
class GermanFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const QVariant shown = QIdentityProxyModel::data(index, role);
        if (role != Qt::DisplayRole || (index.column() != SizeColumn && index.column() != DateColumn))
            return shown;
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files || shown.toString().isEmpty())  // a folder's size, an entry not read yet
            return shown;
        const QModelIndex source = mapToSource(index);
        if (index.column() == SizeColumn)
            return m_german.formattedDataSize(files->size(source));
        const QDateTime modified = files->lastModified(source);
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
    dialog.setProxyModel(new GermanFileColumns(&dialog));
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
