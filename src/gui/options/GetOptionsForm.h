#pragma once
#include "core/settings/CommonSettings.h"

#include <QDialog>
#include <QSize>
#include <QImage>
#include <array>
#include <functional>
#include <memory>

class QLineEdit;
class QSlider;
class QSpinBox;
class PageImageView;
namespace Ui {
class TfrmGetOptionsForm;
}

// The options window "Optionen": edits a company's "CommonSettings.INI" and shows, loads (in debug
// mode) and hands out the six page pictures. Created once and reused for the whole run, but every
// opening shows the current company's stored values and, for keys its file lacks, the defaults of
// the company settings: nothing of another company or of a run left with "Abbruch" remains.
class TfrmGetOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGetOptionsForm(QWidget* parent = nullptr);
    ~TfrmGetOptionsForm() override;

    // Runs the window for the settings file `iniFileName` (the company's pictures lie in the same
    // folder): reads every key with the defaults of the company settings, runs modally and writes
    // the keys on OK only. Returns the modal result (1 OK, 2 Cancel; 0 when the file could not be read,
    // after a message).
    int ExecuteOptions(const QString& iniFileName);
    // The main window's entry: the settings file of `company` below appState().dataPath.
    // True when the user left with OK.
    bool executeForCompany(const QString& company);

    // The current page pictures (1240 x 1748 unless a stored file has another size). The images
    // belong to the window; callers copy them.
    const QImage& GetCalcSide1Bitmap() const;
    const QImage& GetCalcSide2Bitmap() const;
    const QImage& GetCalcSide3Bitmap() const;
    const QImage& GetBillSide1Bitmap() const;
    const QImage& GetBillSide2Bitmap() const;
    const QImage& GetBillSide3Bitmap() const;

    // The built-in picture of a page kind (page 0..2); never changed.
    static const QImage& builtInPicture(bool bill, int page);
    // Its size, read from the picture's header without decoding it.
    static QSize builtInPictureSize(bool bill, int page);
    // Stored picture file names: "CalcSide1.png" .. "BillSide3.png".
    static QString pictureFileName(bool bill, int page);

    // Chooses the picture file for a load button; the default runs the file dialog. Tests replace it.
    void setPictureChooser(std::function<QString()> chooser) { m_pictureChooser = std::move(chooser); }

    // The pixel rows and positions of the current run, as they are written on OK.
    const std::array<int, commonsettings::MarginCount>& marginRows() const { return FMarginRows; }
    const std::array<double, commonsettings::PositionCount>& addressPositions() const { return FAddressPositions; }

    // Handlers, public for the window's own wiring and for tests.
    // Margin bars of page 0..2; `sender` is the bar that moved, or nullptr when loading.
    void marginUpperChange(int page, QObject* sender);
    void marginLowerChange(int page, QObject* sender);
    void tbaPrintClientSide1ClientLeftChange(QObject* sender) { marginUpperChange(0, sender); }
    void tbaPrintClientSide1ClientRightChange(QObject* sender) { marginLowerChange(0, sender); }
    void tbaPrintClientSide2ClientLeftChange(QObject* sender) { marginUpperChange(1, sender); }
    void tbaPrintClientSide2ClientRightChange(QObject* sender) { marginLowerChange(1, sender); }
    void tbaPrintClientSide3ClientLeftChange(QObject* sender) { marginUpperChange(2, sender); }
    void tbaPrintClientSide3ClientRightChange(QObject* sender) { marginLowerChange(2, sender); }
    void edtAdressValuesChange();
    void edtClientTopIICalcHelpShowDiscountText1Exit();
    void edtClientTopIICalcHelpShowRespiteText1Exit();
    void edtUSTGesamtKostenExit(QLineEdit* sender);
    // Leaving an hourly rate of a wage group: a text that is no number is named (it is stored as
    // typed and counts 0 where it is used).
    void edtLohngruppenStundensatzExit(QLineEdit* sender);
    void cbxPrintClientSide1ClientChange();
    void cbxClientTopIICalcHelpShowDiscountTextChange();
    void cbxClientTopIICalcHelpShowRespiteTextChange();
    // Load button of page 0..2 for calculations or invoices.
    void loadPictureClick(int page, bool bill);

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSlider* bar(bool bill, int page, bool lower) const;
    PageImageView* image(bool bill, int page) const;
    // The height of the picture a page shows; before the first opening, the built-in picture's.
    int pictureHeight(bool bill, int page) const;
    QSpinBox* positionEdit(int index) const;
    // A margin bar moved (the lower one when lowerMoved): its partner keeps the gap.
    void marginChange(int page, QObject* sender, bool lowerMoved);
    void updateMarginRowsAndLabels(int page);
    void flashMarginLine(QObject* sender);
    void flashPositionMarkers();
    void loadStoredPictures();
    void resetFrameColorBox();
    void applyPendingFrameColor();
    void setFrameWidthText(const QString& text);
    commonsettings::OptionsValues valuesFromControls() const;
    void valuesToControls(const commonsettings::OptionsValues& v);
    QString pictureFolder() const;
    void ensureSettingsFolder() const;

    std::unique_ptr<Ui::TfrmGetOptionsForm> ui;
    QString FIniFileName;
    std::array<int, commonsettings::MarginCount> FMarginRows{};
    QString FPendingFrameColor;
    std::array<double, commonsettings::PositionCount> FAddressPositions{};
    bool FUpdating = false;
    QSize m_designedSize;  // the window's size as designed; smaller screens get less
    bool m_inExitCheck = false;
    std::function<QString()> m_pictureChooser;
};

// The one options window of the program, created at its first use and kept for the whole run.
TfrmGetOptionsForm& frmGetOptionsForm();
