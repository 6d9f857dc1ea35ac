/*
 * A modal dialog for one company's print and calculation options, read from and written to that
 * company's settings file. ExecuteOptions resets every control to the design defaults, reads the
 * file, loads the company's page pictures and shows the window; accept writes the controls back
 * and closes only if writing succeeds. Margin bars and address spin boxes keep FMarginRows and
 * FAddressPositions in picture pixels and briefly flash a guide line or markers on the page
 * picture. The shared FUpdating flag stops value changes made by the code from re-entering these
 * handlers. Built-in pictures are cached statically, and frmGetOptionsForm creates the single
 * window on first use.
 */
#include "gui/options/GetOptionsForm.h"

#include "core/common/AppState.h"
#include "core/common/Error.h"
#include "core/common/Formats.h"
#include "core/common/IniFile.h"
#include "core/common/Seams.h"
#include "core/common/UiPorts.h"
#include "gui/options/PageImageView.h"
#include "core/pdf/PngCodec.h"
#include "core/settings/PrintLayout.h"
#include "gui/dialogs/FileDialogs.h"
#include "gui/pdf/BitmapOutput.h"
#include "ui_GetOptionsForm.h"
#include "gui/widgets/ScreenFit.h"
#include "gui/widgets/TextStart.h"

#include <QRegularExpression>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// Called from the constructor and from the static picture readers, so the resource is registered
// before any ":/options/pictures/" path is opened, even if the window has not been built yet.
static void initOptionsResources() { Q_INIT_RESOURCE(OptionsPictures); }

using namespace commonsettings;
namespace pl = pagelayout;

namespace {

// The colours the frame colour box offers: the name the settings file stores, the name the user
// reads, the colour.
struct NamedColor {
    const char* name;
    const char* shown;
    QRgb rgb;
};
// The order matters: index 0 is the default selection, and resetFrameColorBox treats the first
// std::size(kFrameColors) box items as these entries.
const NamedColor kFrameColors[] = {
    {"clBlack", "Schwarz", 0x000000},         {"clMaroon", "Kastanienbraun", 0x800000},
    {"clGreen", "Grün", 0x008000},            {"clOlive", "Olivgrün", 0x808000},
    {"clNavy", "Marineblau", 0x000080},       {"clPurple", "Violett", 0x800080},
    {"clTeal", "Blaugrün", 0x008080},         {"clGray", "Grau", 0x808080},
    {"clSilver", "Silbergrau", 0xC0C0C0},     {"clRed", "Rot", 0xFF0000},
    {"clLime", "Hellgrün", 0x00FF00},         {"clYellow", "Gelb", 0xFFFF00},
    {"clBlue", "Blau", 0x0000FF},             {"clFuchsia", "Pink", 0xFF00FF},
    {"clAqua", "Türkis", 0x00FFFF},           {"clWhite", "Weiß", 0xFFFFFF},
};

QIcon swatch(QRgb rgb)
{
    // The 1-pixel frame at 0,0 with size 15 x 11 covers the outermost rows and columns of the 16 x
    // 12 pixmap.
    QPixmap pm(16, 12);
    pm.fill(QColor(rgb));
    QPainter p(&pm);
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, 15, 11);
    return QIcon(pm);
}

QImage toImage(const pngcodec::RgbPicture& pic)
{
    // The QImage only wraps pic's buffer, so copy() is needed for the result to own its pixels
    // once pic is gone. Rows are read as packed width*3 bytes.
    return QImage(reinterpret_cast<const uchar*>(pic.rgb.constData()), pic.width, pic.height, pic.width * 3,
                  QImage::Format_RGB888)
        .copy();
}

pngcodec::RgbPicture toRgb(const QImage& image)
{
    // Converting first guarantees three bytes per pixel whatever format the source had.
    const QImage img = image.convertToFormat(QImage::Format_RGB888);
    pngcodec::RgbPicture pic;
    pic.width = img.width();
    pic.height = img.height();
    pic.rgb.resize(qsizetype(pic.width) * 3 * pic.height);
    for (int y = 0; y < pic.height; ++y)
        memcpy(pic.rgb.data() + qsizetype(y) * pic.width * 3, img.constScanLine(y), size_t(pic.width) * 3);
    return pic;
}

// Lays a picture with transparent areas onto white.
QImage onWhite(const QImage& image)
{
    // With no alpha channel there is nothing to flatten. Otherwise the picture is painted over a
    // white canvas, so transparent pixels end up white.
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB888);
    QImage canvas(image.size(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.drawImage(0, 0, image);
    p.end();
    return canvas.convertToFormat(QImage::Format_RGB888);
}

// Stretches a picture to the page raster (proportions are not kept).
QImage stretchToRaster(const QImage& image)
{
    QImage stretched = image;
    ResizeBitmap(stretched, pl::RasterWidth, pl::RasterHeight);
    return stretched;
}

// A stored text that is no whole number shows the default, never what the box held before.
void setSpinText(QSpinBox* spin, const QString& text, const QString& fallback)
{
    bool ok = false;
    // For example, " 12 " gives 12, while "abc" or "" gives fallback.toInt(), which is 0 if the
    // fallback is no number either. QSpinBox clamps a value outside its range.
    const int v = text.trimmed().toInt(&ok);
    spin->setValue(ok ? v : fallback.toInt());
}

// Index 0 to 2 by page; these strings build the object names of the bars, pictures, labels and
// load buttons for each page.
const char* const kPageNames[3] = {"Side1", "Side2", "Side3"};

}  // namespace

TfrmGetOptionsForm::TfrmGetOptionsForm(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmGetOptionsForm)
{
    initOptionsResources();
    ui->setupUi(this);
    // The pages scroll when the window is smaller than they are (a screen of 1024 x 700); the
    // buttons below them stay in sight.
    const int at = ui->lytOptionsMain->indexOf(ui->pctClient);
    ui->lytOptionsMain->removeWidget(ui->pctClient);
    ui->lytOptionsMain->insertWidget(at, scrollAreaAround(ui->pctClient, QStringLiteral("scrOptionsClient"), this), 1);
    // The picture headings wrap to two lines; a wrapped label's height does not count in the
    // column's minimum height, so the column would be squeezed onto the picture below it.
    for (QLabel* heading : findChildren<QLabel*>(QRegularExpression(QStringLiteral("^lblPrintClientSide[123]ClientImage(Bill)?$"))))
        heading->setMinimumHeight(heading->heightForWidth(ui->imgPrintClientSide1Client->minimumWidth()));
    // The size after setup is kept as the wanted size; each opening passes it to fitToScreen.
    m_designedSize = size();

    // The stored name goes in as item data, which valuesFromControls and applyPendingFrameColor
    // use; the German name is only shown.
    for (const NamedColor& c : kFrameColors)
        ui->cbxPrintClientSide1ClientColor->addItem(swatch(c.rgb), QString::fromUtf8(c.shown), QLatin1String(c.name));
    ui->cbxPrintClientSide1ClientColor->setCurrentIndex(0);

    // The page pictures are decoded when the window first opens (or a document asks for them), not
    // here: the window is created at the program's start.

    const auto v = OptionsValues::designDefaults();
    // These design defaults only fill the window until its first ExecuteOptions, which reads the
    // defaults again and then the file.
    FAddressPositions = v.position;
    FMarginRows = v.marginRow;
    for (int i = 0; i < 5; ++i)
        findChild<QPlainTextEdit*>(memoKey(i))->setPlainText(v.memo[size_t(i)]);

    // Margin bars: one handler per margin, shared by the calculation and the invoice bar.
    for (int page = 0; page < 3; ++page) {
        for (int kind = 0; kind < 2; ++kind) {
            // Each bar is passed into its handler as the sender, because the same page handler
            // serves both the calculation and the invoice bar and must know which one moved.
            QSlider* up = bar(kind == 1, page, false);
            QSlider* low = bar(kind == 1, page, true);
            // A dragged bar reports its position when it is let go: every change flashes the picture.
            up->setTracking(false);
            low->setTracking(false);
            connect(up, &QSlider::valueChanged, this, [this, page, up] { marginUpperChange(page, up); });
            connect(low, &QSlider::valueChanged, this, [this, page, low] { marginLowerChange(page, low); });
        }
    }
    for (int i = 0; i < PositionCount; ++i) {
        // A typed number counts when it is complete (Return or leaving the edit), so that typing
        // "25" flashes the markers once and not for "2" first; the arrows count at once.
        positionEdit(i)->setKeyboardTracking(false);
        // valueChanged fires for every edit, but the handler recomputes all positions from all
        // edits.
        connect(positionEdit(i), &QSpinBox::valueChanged, this, [this] { edtAdressValuesChange(); });
    }

    connect(ui->cbxPrintClientSide1Client, &QCheckBox::toggled, this, [this] { cbxPrintClientSide1ClientChange(); });
    connect(ui->cbxClientTopIICalcHelpShowDiscountText, &QCheckBox::toggled, this,
            [this] { cbxClientTopIICalcHelpShowDiscountTextChange(); });
    connect(ui->cbxClientTopIICalcHelpShowRespiteText, &QCheckBox::toggled, this,
            [this] { cbxClientTopIICalcHelpShowRespiteTextChange(); });

    for (QWidget* w : {static_cast<QWidget*>(ui->edtClientTopIICalcHelpShowDiscountText1),
                       static_cast<QWidget*>(ui->edtClientTopIICalcHelpShowRespiteText1),
                       static_cast<QWidget*>(ui->edtUSTGesamtKostenClientUST),
                       static_cast<QWidget*>(ui->edtUSTGesamtKostenClientGemeinKostenM),
                       static_cast<QWidget*>(ui->edtUSTGesamtKostenClientGemeinKostenL),
                       static_cast<QWidget*>(ui->edtUSTGesamtKostenClientGemeinKostenF)})
        w->installEventFilter(this);
    for (int n = 1; n <= 8; ++n)
        findChild<QLineEdit*>(QStringLiteral("edtClientTopLohngruppenStundensatz%1").arg(n))->installEventFilter(this);

    for (int page = 0; page < 3; ++page) {
        for (int kind = 0; kind < 2; ++kind) {
            const bool bill = kind == 1;
            auto* btn = findChild<QPushButton*>(QStringLiteral("btnPrintClient%1ClientLoad%2")
                                                    .arg(QLatin1String(kPageNames[page]), bill ? "Bill" : ""));
            // page and bill are captured by value, so each of the six buttons loads into its own
            // picture.
            connect(btn, &QPushButton::clicked, this, [this, page, bill] { loadPictureClick(page, bill); });
        }
    }

    connect(ui->btnBottomOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnBottomCancel, &QPushButton::clicked, this, &QDialog::reject);

    // loadPictureClick calls this chooser and treats an empty result as nothing chosen. The filter
    // lists every format QImageReader supports, for example "*.png *.jpg".
    m_pictureChooser = [this] {
        QStringList patterns;
        for (const QByteArray& f : QImageReader::supportedImageFormats())
            patterns << QStringLiteral("*.") + QString::fromLatin1(f);
        return chooseFileToOpen(this, QStringLiteral("Grafik laden"), QString(),
                                QStringLiteral("Alle Grafiken (%1);;Alle Dateien (*)").arg(patterns.join(' ')));
    };

    // The state of the first opening: bars' rows and labels, the dependent controls.
    for (int page = 0; page < 3; ++page)
        updateMarginRowsAndLabels(page);
    // setChecked in setupUi may not have emitted toggled, so the enable states are set once by
    // hand here.
    cbxPrintClientSide1ClientChange();
    cbxClientTopIICalcHelpShowRespiteTextChange();
    cbxClientTopIICalcHelpShowDiscountTextChange();
}

TfrmGetOptionsForm::~TfrmGetOptionsForm() = default;

const QImage& TfrmGetOptionsForm::builtInPicture(bool bill, int page)
{
    // One static slot per picture, index bill*3 + page, so the invoice picture of page 3 is slot
    // 5. A slot is decoded on first request and kept for the life of the program. A path that
    // cannot be read leaves it null, so it is tried again on the next call.
    static std::array<QImage, 6> pictures;
    QImage& img = pictures[size_t((bill ? 3 : 0) + page)];
    if (img.isNull()) {
        initOptionsResources();
        img = QImage(QStringLiteral(":/options/pictures/") + pictureFileName(bill, page))
                  .convertToFormat(QImage::Format_RGB888);
    }
    return img;
}

QSize TfrmGetOptionsForm::builtInPictureSize(bool bill, int page)
{
    initOptionsResources();
    // QImageReader::size reads only the header, so the built-in picture's height is known without
    // decoding it.
    return QImageReader(QStringLiteral(":/options/pictures/") + pictureFileName(bill, page)).size();
}

int TfrmGetOptionsForm::pictureHeight(bool bill, int page) const
{
    const QImage& shown = image(bill, page)->picture();
    // A page whose picture is not loaded yet, as during construction, falls back to the built-in
    // picture's header height, so margin rows can be computed before any decoding.
    return shown.isNull() ? builtInPictureSize(bill, page).height() : shown.height();
}

QString TfrmGetOptionsForm::pictureFileName(bool bill, int page)
{
    // For example, bill true and page 1 give "BillSide2.png"; page is 0-based, the number in the
    // name 1-based.
    return QStringLiteral("%1Side%2.png").arg(bill ? "Bill" : "Calc").arg(page + 1);
}

// The documents ask for these only for page kinds whose picture the company does not have: they get
// the built-in pictures, never what the window shows of the company opened last.
const QImage& TfrmGetOptionsForm::GetCalcSide1Bitmap() const { return builtInPicture(false, 0); }
const QImage& TfrmGetOptionsForm::GetCalcSide2Bitmap() const { return builtInPicture(false, 1); }
const QImage& TfrmGetOptionsForm::GetCalcSide3Bitmap() const { return builtInPicture(false, 2); }
const QImage& TfrmGetOptionsForm::GetBillSide1Bitmap() const { return builtInPicture(true, 0); }
const QImage& TfrmGetOptionsForm::GetBillSide2Bitmap() const { return builtInPicture(true, 1); }
const QImage& TfrmGetOptionsForm::GetBillSide3Bitmap() const { return builtInPicture(true, 2); }

QSlider* TfrmGetOptionsForm::bar(bool bill, int page, bool lower) const
{
    // The upper margin is the "Left" bar and the lower one the "Right" bar. For example, bill,
    // page 1, lower gives "tbaPrintClientSide2ClientRightBill".
    return findChild<QSlider*>(QStringLiteral("tbaPrintClient%1Client%2%3")
                                   .arg(QLatin1String(kPageNames[page]), lower ? "Right" : "Left", bill ? "Bill" : ""));
}

PageImageView* TfrmGetOptionsForm::image(bool bill, int page) const
{
    return findChild<PageImageView*>(
        QStringLiteral("imgPrintClient%1Client%2").arg(QLatin1String(kPageNames[page]), bill ? "Bill" : ""));
}

QSpinBox* TfrmGetOptionsForm::positionEdit(int index) const
{
    return findChild<QSpinBox*>(positionEditName(index));
}

QString TfrmGetOptionsForm::pictureFolder() const
{
    // For example, "/data/SysData/A/opts.ini" gives "/data/SysData/A/". A name without "/" gives
    // an empty folder, which loadStoredPictures and ensureSettingsFolder treat as no folder.
    const int slash = FIniFileName.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : FIniFileName.left(slash + 1);
}

bool TfrmGetOptionsForm::executeForCompany(const QString& company)
{
    QString fileName;
    try {
        // If the file name cannot be built, the user sees the message and the window never opens.
        fileName = settingsFileName(appState().dataPath, company);
    } catch (const std::exception& e) {
        ui::messages().plainMessage(errorText(e));
        return false;
    }
    // Only OK counts; a cancel or a settings file that cannot be read both give false.
    return ExecuteOptions(fileName) == ui::mrOk;
}

int TfrmGetOptionsForm::ExecuteOptions(const QString& iniFileName)
{
    FUpdating = true;
    // The guard keeps FUpdating false after every return path, including the early mrNone below.
    auto updatingOff = qScopeGuard([this] { FUpdating = false; });

    const bool debug = appState().debugMode;
    for (int page = 0; page < 3; ++page) {
        for (const char* kind : {"", "Bill"}) {
            // The picture load buttons and their labels are shown only in debug mode.
            findChild<QWidget*>(QStringLiteral("btnPrintClient%1ClientLoad%2").arg(QLatin1String(kPageNames[page]), kind))
                ->setVisible(debug);
            findChild<QWidget*>(QStringLiteral("lblPrintClient%1ClientLoad%2").arg(QLatin1String(kPageNames[page]), kind))
                ->setVisible(debug);
        }
    }

    ui->pctPrintClient->setCurrentWidget(ui->tshPrintClientSide1);
    ui->pctPrintBillClient->setCurrentWidget(ui->tshPrintBillClientSide1);
    ui->pctClient->setCurrentWidget(ui->tshPrint);

    FIniFileName = iniFileName;
    // Pictures are loaded before the values because the margin rows computed below depend on each
    // picture's height.
    loadStoredPictures();

    // Every opening starts from the defaults, never from what the window held before (another
    // company's values, or a change left with "Abbruch").
    OptionsValues v = OptionsValues::designDefaults();
    try {
        const IniFile ini(FIniFileName, IniFile::Mode::Cached);
        readOptions(ini, v);
    } catch (const std::exception& e) {
        ui::messages().plainMessage(errorText(e));
        // On a read error the window is not shown and the caller gets mrNone, not mrCancel.
        return ui::mrNone;
    }
    resetFrameColorBox();
    FPendingFrameColor = v.frameColor;
    valuesToControls(v);
    // The pixel positions read from the file are kept as they are, not rebuilt from the millimetre
    // spin boxes, which FUpdating kept quiet while valuesToControls filled them.
    FAddressPositions = v.position;

    // Cleared on purpose before these calls: with FUpdating set, marginChange would return at
    // once. With a null sender no bar matches, so only the rows and labels are recomputed and
    // nothing flashes.
    FUpdating = false;
    for (int page = 0; page < 3; ++page) {
        marginUpperChange(page, nullptr);
        marginLowerChange(page, nullptr);
    }
    cbxClientTopIICalcHelpShowRespiteTextChange();
    cbxClientTopIICalcHelpShowDiscountTextChange();

    // The colour read from the file reaches the box before the window shows, so that OK writes it
    // back even when the window was never painted.
    applyPendingFrameColor();
    showTextStarts(this);
    fitToScreen(this, m_designedSize);

    const int result = exec();
    // Any result other than Accepted, including closing the window, counts as cancel.
    return result == QDialog::Accepted ? ui::mrOk : ui::mrCancel;
}

void TfrmGetOptionsForm::accept()
{
    try {
        // valuesFromControls already takes the rows and positions; they are set again here from
        // the same members.
        OptionsValues v = valuesFromControls();
        v.marginRow = FMarginRows;
        v.position = FAddressPositions;
        // The folder is checked and created before the file is opened for writing, so a missing
        // data folder fails here with its own message.
        ensureSettingsFolder();
        IniFile ini(FIniFileName, IniFile::Mode::Cached);
        writeOptions(ini, v);
        // Values are only written to the file by updateFile; a failure there also keeps the window
        // open.
        ini.updateFile();
    } catch (const std::exception& e) {
        // Nothing is lost: the window stays open with the user's entries.
        ui::messages().plainMessage(errorText(e));
        return;
    }
    QDialog::accept();
}

void TfrmGetOptionsForm::ensureSettingsFolder() const
{
    // The settings file lies in <data folder>/SysData/<company>/. The company's folder (and
    // "SysData") may be created, the data folder never: a share that is not mounted must not
    // silently receive the settings on the local disk.
    const QString folder = pictureFolder();
    // The settings folder ends in "/", so going up two levels from "/data/SysData/A/" gives
    // "/data".
    const QString dataFolder = QDir::cleanPath(folder + QStringLiteral("../.."));
    if (folder.isEmpty() || !QFileInfo(dataFolder).isDir())
        throw ZError(QStringLiteral("Der Datenordner \"%1\" ist nicht erreichbar.").arg(dataFolder));
    // mkpath creates SysData and the company folder as needed, and succeeds if they already exist.
    if (!QDir().mkpath(folder))
        throw ZError(QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.").arg(folder));
}

void TfrmGetOptionsForm::loadStoredPictures()
{
    // Every company starts from the built-in pictures; its own files replace them.
    const QString folder = pictureFolder();
    for (int kind = 0; kind < 2; ++kind) {
        for (int page = 0; page < 3; ++page) {
            const bool bill = kind == 1;
            QImage pic = builtInPicture(bill, page);
            const QString file = folder + pictureFileName(bill, page);
            // A file that exists but cannot be read gives a message and leaves the built-in
            // picture in place for that page.
            if (!folder.isEmpty() && QFileInfo::exists(file)) {
                try {
                    pic = toImage(pngcodec::readPngFile(file));
                } catch (const std::exception& e) {
                    ui::messages().plainMessage(errorText(e));
                }
            }
            image(bill, page)->setPicture(pic);
        }
    }
}

void TfrmGetOptionsForm::resetFrameColorBox()
{
    // Names kept for an earlier company leave the box; an empty stored name shows no colour.
    QComboBox* box = ui->cbxPrintClientSide1ClientColor;
    const int offered = int(std::size(kFrameColors));
    // Items past the offered colours were added by applyPendingFrameColor for names this box did
    // not offer.
    while (box->count() > offered)
        box->removeItem(box->count() - 1);
    // With no current item, currentData is invalid, so valuesFromControls writes an empty frame
    // colour unless a name is applied.
    box->setCurrentIndex(-1);
}

void TfrmGetOptionsForm::applyPendingFrameColor()
{
    if (FPendingFrameColor.isEmpty())
        return;
    QComboBox* box = ui->cbxPrintClientSide1ClientColor;
    // MatchFixedString compares without regard to case, so a stored "clred" selects the "clRed"
    // item, and OK then writes "clRed".
    int i = box->findData(FPendingFrameColor, Qt::UserRole, Qt::MatchFixedString);
    if (i < 0) {
        // A name this box does not offer is kept, so that OK writes it back unchanged.
        box->addItem(FPendingFrameColor, FPendingFrameColor);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
    // Clearing the name makes a second call do nothing until the next opening sets a new one.
    FPendingFrameColor.clear();
}

void TfrmGetOptionsForm::setFrameWidthText(const QString& text)
{
    // A text the box does not offer gives index -1: nothing is selected, and OK writes an empty
    // width.
    ui->cbxPrintClientSide1ClientFrameWidth->setCurrentIndex(ui->cbxPrintClientSide1ClientFrameWidth->findText(text));
}

OptionsValues TfrmGetOptionsForm::valuesFromControls() const
{
    OptionsValues v;
    v.printWithFrame = ui->cbxPrintClientSide1Client->isChecked();
    v.frameColor = ui->cbxPrintClientSide1ClientColor->currentData().toString();
    v.frameWidth = ui->cbxPrintClientSide1ClientFrameWidth->currentText();
    v.bottomCount = QString::number(ui->edtBottomCount->value());
    v.overheadMaterial = ui->edtUSTGesamtKostenClientGemeinKostenM->text();
    v.overheadEarning = ui->edtUSTGesamtKostenClientGemeinKostenL->text();
    v.overheadStrange = ui->edtUSTGesamtKostenClientGemeinKostenF->text();
    v.vat = ui->edtUSTGesamtKostenClientUST->text();
    for (int i = 0; i < 3; ++i)
        v.email[size_t(i)] = findChild<QLineEdit*>(QStringLiteral("edtUSTGesamtKostenClientEMail%1").arg(i + 1))->text();
    for (int i = 0; i < 8; ++i) {
        v.wageRate[size_t(i)] = findChild<QLineEdit*>(QStringLiteral("edtClientTopLohngruppenStundensatz%1").arg(i + 1))->text();
        v.wageName[size_t(i)] = findChild<QLineEdit*>(QStringLiteral("edtClientTopLohngruppenname%1").arg(i + 1))->text();
    }
    for (int i = 0; i < 4; ++i)
        v.customerKind[size_t(i)] = findChild<QLineEdit*>(QStringLiteral("edtClientTopKundenart%1").arg(i + 1))->text();
    v.showMaterial = ui->cbxClientTopIICalcHelpShowMaterial->isChecked();
    v.showRespiteText = ui->cbxClientTopIICalcHelpShowRespiteText->isChecked();
    v.showDiscountText = ui->cbxClientTopIICalcHelpShowDiscountText->isChecked();
    v.respiteText1 = ui->edtClientTopIICalcHelpShowRespiteText1->text();
    v.discountText1 = ui->edtClientTopIICalcHelpShowDiscountText1->text();
    v.respiteText2 = ui->edtClientTopIICalcHelpShowRespiteText2->text();
    v.discountText2 = ui->edtClientTopIICalcHelpShowDiscountText2->text();
    v.respiteText3 = ui->edtClientTopIICalcHelpShowRespiteText3->text();
    v.defaultRespite = QString::number(ui->edtClientTopIICalcHelpDefaultRespite->value());
    v.defaultDiscountPercent = QString::number(ui->edtClientTopIICalcHelpDefaultDiscountPercent->value());
    v.defaultDiscountDays = QString::number(ui->edtClientTopIICalcHelpDefaultDiscountDays->value());
    for (int i = 0; i < 5; ++i)
        v.memo[size_t(i)] = findChild<QPlainTextEdit*>(memoKey(i))->toPlainText();
    for (int i = 0; i < MarginCount; ++i)
        v.marginPercent[size_t(i)] = bar(i >= 6, (i % 6) / 2, i % 2 == 1)->value();
    v.marginRow = FMarginRows;
    v.position = FAddressPositions;
    return v;
}

void TfrmGetOptionsForm::valuesToControls(const OptionsValues& v)
{
    ui->cbxPrintClientSide1Client->setChecked(v.printWithFrame);
    // toggled is emitted only on a real change, so without this call the enable states could keep
    // an earlier company's state.
    cbxPrintClientSide1ClientChange();  // also when the state did not change
    setFrameWidthText(v.frameWidth);
    const OptionsValues defaults = OptionsValues::designDefaults();
    // Spin boxes take stored texts that are not whole numbers as the design default; the line
    // edits take their texts unchecked.
    setSpinText(ui->edtBottomCount, v.bottomCount, defaults.bottomCount);
    ui->edtUSTGesamtKostenClientGemeinKostenM->setText(v.overheadMaterial);
    ui->edtUSTGesamtKostenClientGemeinKostenL->setText(v.overheadEarning);
    ui->edtUSTGesamtKostenClientGemeinKostenF->setText(v.overheadStrange);
    ui->edtUSTGesamtKostenClientUST->setText(v.vat);
    for (int i = 0; i < 3; ++i)
        findChild<QLineEdit*>(QStringLiteral("edtUSTGesamtKostenClientEMail%1").arg(i + 1))->setText(v.email[size_t(i)]);
    for (int i = 0; i < 8; ++i) {
        findChild<QLineEdit*>(QStringLiteral("edtClientTopLohngruppenStundensatz%1").arg(i + 1))->setText(v.wageRate[size_t(i)]);
        findChild<QLineEdit*>(QStringLiteral("edtClientTopLohngruppenname%1").arg(i + 1))->setText(v.wageName[size_t(i)]);
    }
    for (int i = 0; i < 4; ++i)
        findChild<QLineEdit*>(QStringLiteral("edtClientTopKundenart%1").arg(i + 1))->setText(v.customerKind[size_t(i)]);
    ui->cbxClientTopIICalcHelpShowMaterial->setChecked(v.showMaterial);
    ui->cbxClientTopIICalcHelpShowRespiteText->setChecked(v.showRespiteText);
    ui->cbxClientTopIICalcHelpShowDiscountText->setChecked(v.showDiscountText);
    ui->edtClientTopIICalcHelpShowRespiteText1->setText(v.respiteText1);
    ui->edtClientTopIICalcHelpShowDiscountText1->setText(v.discountText1);
    ui->edtClientTopIICalcHelpShowRespiteText2->setText(v.respiteText2);
    ui->edtClientTopIICalcHelpShowDiscountText2->setText(v.discountText2);
    ui->edtClientTopIICalcHelpShowRespiteText3->setText(v.respiteText3);
    setSpinText(ui->edtClientTopIICalcHelpDefaultRespite, v.defaultRespite, defaults.defaultRespite);
    setSpinText(ui->edtClientTopIICalcHelpDefaultDiscountPercent, v.defaultDiscountPercent,
                defaults.defaultDiscountPercent);
    setSpinText(ui->edtClientTopIICalcHelpDefaultDiscountDays, v.defaultDiscountDays, defaults.defaultDiscountDays);
    for (int i = 0; i < 5; ++i)
        findChild<QPlainTextEdit*>(memoKey(i))->setPlainText(v.memo[size_t(i)]);
    for (int i = 0; i < MarginCount; ++i)
        bar(i >= 6, (i % 6) / 2, i % 2 == 1)->setValue(v.marginPercent[size_t(i)]);
    for (int i = 0; i < PositionCount; ++i) {
        // Odd indices are vertical (top) positions and even ones horizontal (left); each axis has
        // its own pixel-to-millimetre conversion.
        const bool top = i % 2 == 1;
        const double px = v.position[size_t(i)];
        positionEdit(i)->setValue(top ? pl::pixelsToMmTop(px) : pl::pixelsToMmLeft(px));
    }
}

// ---- margins

void TfrmGetOptionsForm::marginUpperChange(int page, QObject* sender) { marginChange(page, sender, false); }

void TfrmGetOptionsForm::marginLowerChange(int page, QObject* sender) { marginChange(page, sender, true); }

void TfrmGetOptionsForm::marginChange(int page, QObject* sender, bool lowerMoved)
{
    // Value changes made while filling the window or moving the partner bar below end here, so one
    // user move is handled once.
    if (FUpdating)
        return;
    {
        FUpdating = true;
        auto off = qScopeGuard([this] { FUpdating = false; });
        for (bool bill : {false, true}) {
            // Only the bar that actually moved, calculation or invoice, is adjusted; its
            // counterpart of the other kind is left alone.
            if (sender != bar(bill, page, lowerMoved))
                continue;
            const pl::MarginPair before{bar(bill, page, false)->value(), bar(bill, page, true)->value()};
            const pl::MarginPair p = lowerMoved ? pl::pushAfterLowerMoved(before) : pl::pushAfterUpperMoved(before);
            // The partner bar first, then the moved one.
            bar(bill, page, !lowerMoved)->setValue(lowerMoved ? p.upper : p.lower);
            bar(bill, page, lowerMoved)->setValue(lowerMoved ? p.lower : p.upper);
        }
    }
    // The rows and labels of both margins follow at once, also those of a partner bar just pushed.
    updateMarginRowsAndLabels(page);
    flashMarginLine(sender);
}

void TfrmGetOptionsForm::updateMarginRowsAndLabels(int page)
{
    for (bool bill : {false, true}) {
        const int height = pictureHeight(bill, page);
        const int up = bar(bill, page, false)->value();
        const int low = bar(bill, page, true)->value();
        // Each row is derived from the picture's height and the bar's value, so a picture of
        // another height gives another row for the same value.
        FMarginRows[size_t(marginIndex(bill, page, false))] = pl::marginRow(height, up);
        FMarginRows[size_t(marginIndex(bill, page, true))] = pl::marginRow(height, low);
        const QString sfx = bill ? QStringLiteral("Bill") : QString();
        findChild<QLabel*>(QStringLiteral("lblPrintClient%1ClientTopVal%2").arg(QLatin1String(kPageNames[page]), sfx))
            ->setText(pl::upperMarginLabel(up));
        findChild<QLabel*>(QStringLiteral("lblPrintClient%1ClientBottomVal%2").arg(QLatin1String(kPageNames[page]), sfx))
            ->setText(pl::lowerMarginLabel(low));
    }
}

void TfrmGetOptionsForm::flashMarginLine(QObject* sender)
{
    // ExecuteOptions passes a null sender so that opening the window recomputes the rows without
    // flashing.
    if (!sender)
        return;
    for (bool bill : {false, true}) {
        for (int page = 0; page < 3; ++page) {
            for (bool lower : {false, true}) {
                if (sender != bar(bill, page, lower))
                    continue;
                // processEvents runs queued events during the flash; FUpdating keeps any value
                // change among them from starting another flash.
                FUpdating = true;
                auto off = qScopeGuard([this] { FUpdating = false; });
                PageImageView* view = image(bill, page);
                view->setGuideLine(FMarginRows[size_t(marginIndex(bill, page, lower))]);
                view->repaint();
                QCoreApplication::processEvents();
                // The line shows for about 150 ms. Each repaint is followed by processEvents so
                // the user sees both states.
                appSleeper().sleep(150);
                view->setGuideLine(std::nullopt);
                view->repaint();
                QCoreApplication::processEvents();
                return;
            }
        }
    }
}

// ---- address positions

void TfrmGetOptionsForm::edtAdressValuesChange()
{
    if (FUpdating)
        return;
    // All positions are recomputed, not just the changed one; odd indices use the top conversion
    // and even ones the left conversion, mirroring valuesToControls.
    for (int i = 0; i < PositionCount; ++i) {
        const double mm = positionEdit(i)->value();
        FAddressPositions[size_t(i)] = (i % 2 == 1) ? pl::mmToPixelsTop(mm) : pl::mmToPixelsLeft(mm);
    }
    FUpdating = true;
    auto off = qScopeGuard([this] { FUpdating = false; });
    flashPositionMarkers();
}

void TfrmGetOptionsForm::flashPositionMarkers()
{
    PageImageView* view = nullptr;
    QVector<QPointF> marks;
    auto add = [&](bool bill, int field) {
        marks << QPointF(FAddressPositions[size_t(positionIndex(bill, field, false))],
                         FAddressPositions[size_t(positionIndex(bill, field, true))]);
    };
    // Only three pages get markers: invoice page 3 with fields 10 and 9, and page 1 of invoice and
    // calculation with fields 0 to CalcFieldCount-1. Any other page leaves view null and nothing
    // flashes.
    if (ui->pctClient->currentWidget() == ui->tshPrintBill) {
        if (ui->pctPrintBillClient->currentWidget() == ui->tshPrintBillClientSide3) {
            view = image(true, 2);
            add(true, 10);  // Discount
            add(true, 9);   // Respite
        } else if (ui->pctPrintBillClient->currentWidget() == ui->tshPrintBillClientSide1) {
            view = image(true, 0);
            for (int f = 0; f < CalcFieldCount; ++f)
                add(true, f);
        }
    } else if (ui->pctClient->currentWidget() == ui->tshPrint &&
               ui->pctPrintClient->currentWidget() == ui->tshPrintClientSide1) {
        view = image(false, 0);
        for (int f = 0; f < CalcFieldCount; ++f)
            add(false, f);
    }
    if (!view)
        return;
    // Three rounds of 50 ms on and 50 ms off make the markers blink for about 300 ms.
    for (int round = 0; round < 3; ++round) {
        view->setMarkers(marks);
        view->repaint();
        QCoreApplication::processEvents();
        appSleeper().sleep(50);
        view->setMarkers({});
        view->repaint();
        QCoreApplication::processEvents();
        appSleeper().sleep(50);
    }
}

// ---- leaving edits

bool TfrmGetOptionsForm::eventFilter(QObject* watched, QEvent* event)
{
    // m_inExitCheck stops the check from running again while a message it shows takes the focus.
    // isVisible skips focus changes while the window is hidden.
    if (event->type() == QEvent::FocusOut && !m_inExitCheck && isVisible()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a pop-up is no leaving of the control.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            m_inExitCheck = true;
            auto off = qScopeGuard([this] { m_inExitCheck = false; });
            try {
                // The hourly-rate edits are recognised by name prefix before the general line-edit
                // case, so every other filtered line edit (VAT and the overheads) gets the rate
                // formatting.
                if (watched == ui->edtClientTopIICalcHelpShowDiscountText1)
                    edtClientTopIICalcHelpShowDiscountText1Exit();
                else if (watched == ui->edtClientTopIICalcHelpShowRespiteText1)
                    edtClientTopIICalcHelpShowRespiteText1Exit();
                else if (auto* edit = qobject_cast<QLineEdit*>(watched);
                         edit && edit->objectName().startsWith(QLatin1String("edtClientTopLohngruppenStundensatz")))
                    edtLohngruppenStundensatzExit(edit);
                else if (auto* edit = qobject_cast<QLineEdit*>(watched))
                    edtUSTGesamtKostenExit(edit);
            } catch (const std::exception& e) {
                // A thrown error becomes a message; the event is still passed on below, so the
                // focus change always completes.
                ui::messages().plainMessage(errorText(e));
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmGetOptionsForm::edtClientTopIICalcHelpShowDiscountText1Exit()
{
    // Each message from the placeholder check is shown in turn; an empty list shows nothing.
    for (const QString& m : pl::discountPlaceholderMessages(ui->edtClientTopIICalcHelpShowDiscountText1->text()))
        ui::messages().plainMessage(m);
}

void TfrmGetOptionsForm::edtClientTopIICalcHelpShowRespiteText1Exit()
{
    for (const QString& m : pl::respitePlaceholderMessages(ui->edtClientTopIICalcHelpShowRespiteText1->text()))
        ui::messages().plainMessage(m);
}

void TfrmGetOptionsForm::edtUSTGesamtKostenExit(QLineEdit* sender)
{
    const std::optional<QString> t = pl::formatRateText(sender->text());
    // A text that cannot be formatted stays as typed, with a message; a valid one is replaced by
    // its formatted form.
    if (!t) {
        ui::messages().plainMessage(notANumberMessage(sender->text()));
        return;
    }
    sender->setText(*t);
}

void TfrmGetOptionsForm::edtLohngruppenStundensatzExit(QLineEdit* sender)
{
    // Hourly rates are only warned about, never rewritten.
    if (isTypedNoNumber(sender->text()))
        ui::messages().plainMessage(notANumberMessage(sender->text()));
}

// ---- enable handlers

void TfrmGetOptionsForm::cbxPrintClientSide1ClientChange()
{
    const bool on = ui->cbxPrintClientSide1Client->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(ui->lblPrintClientSide1ClientColor),
                       static_cast<QWidget*>(ui->cbxPrintClientSide1ClientColor),
                       static_cast<QWidget*>(ui->lblPrintClientSide1ClientWidth),
                       static_cast<QWidget*>(ui->cbxPrintClientSide1ClientFrameWidth)})
        w->setEnabled(on);
}

void TfrmGetOptionsForm::cbxClientTopIICalcHelpShowDiscountTextChange()
{
    const bool on = ui->cbxClientTopIICalcHelpShowDiscountText->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(ui->lblClientTopIICalcHelpShowDiscountText1),
                       static_cast<QWidget*>(ui->lblClientTopIICalcHelpShowDiscountText2),
                       static_cast<QWidget*>(ui->edtClientTopIICalcHelpShowDiscountText1),
                       static_cast<QWidget*>(ui->edtClientTopIICalcHelpShowDiscountText2),
                       static_cast<QWidget*>(ui->lblClientTopIICalcHelpDefaultDiscountPercent),
                       static_cast<QWidget*>(ui->edtClientTopIICalcHelpDefaultDiscountPercent),
                       static_cast<QWidget*>(ui->lblClientTopIICalcHelpDefaultDiscountDays),
                       static_cast<QWidget*>(ui->edtClientTopIICalcHelpDefaultDiscountDays)})
        w->setEnabled(on);
}

void TfrmGetOptionsForm::cbxClientTopIICalcHelpShowRespiteTextChange()
{
    const bool on = ui->cbxClientTopIICalcHelpShowRespiteText->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(ui->lblClientTopIICalcHelpShowRespiteText1),
                       static_cast<QWidget*>(ui->lblClientTopIICalcHelpShowRespiteText2),
                       static_cast<QWidget*>(ui->lblClientTopIICalcHelpShowRespiteText3),
                       static_cast<QWidget*>(ui->edtClientTopIICalcHelpShowRespiteText1),
                       static_cast<QWidget*>(ui->edtClientTopIICalcHelpShowRespiteText2),
                       static_cast<QWidget*>(ui->edtClientTopIICalcHelpShowRespiteText3),
                       static_cast<QWidget*>(ui->lblClientTopIICalcHelpDefaultRespite)})
        w->setEnabled(on);
}

// ---- loading a picture (debug mode)

namespace {

// Why a picture could not be read, in German: the reader's own texts are English. A file that cannot be
// opened is opened once more here, so that the system's error number names the cause.
QString pictureReadError(const QString& file, const QImageReader& reader)
{
    switch (reader.error()) {
    case QImageReader::FileNotFoundError:
    case QImageReader::DeviceError: {
        // Opening the file again yields errno, so systemErrorText can name the cause, for example
        // a missing file or a denied permission. If it opens, it is closed straight away.
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return systemErrorText(errno);
        ::close(fd);
        return QStringLiteral("die Datei lässt sich nicht lesen");
    }
    case QImageReader::UnsupportedFormatError: return QStringLiteral("die Datei ist keine Grafik eines bekannten Formats");
    case QImageReader::InvalidDataError: return QStringLiteral("die Bilddaten sind beschädigt");
    default: return QStringLiteral("die Grafik lässt sich nicht lesen");
    }
}

} // namespace

void TfrmGetOptionsForm::loadPictureClick(int page, bool bill)
{
    const QString chosen = m_pictureChooser ? m_pictureChooser() : QString();
    if (chosen.isEmpty())
        return;
    try {
        QImageReader reader(chosen);
        const QSize size = reader.size();
        // The size comes from the header before anything is decoded. The product is taken in
        // qint64 because, for example, 50000 x 50000 pixels exceeds the range of int.
        if (size.width() > pngcodec::MaxSide || size.height() > pngcodec::MaxSide ||
            qint64(size.width()) * size.height() > pngcodec::MaxPixels)
            throw ZError(QStringLiteral("Die Grafik \"%1\" kann nicht gelesen werden: die Größe %2 x %3 Pixel ist zu groß")
                             .arg(chosen)
                             .arg(size.width())
                             .arg(size.height()));
        QImage loaded = reader.read();
        if (loaded.isNull())
            throw ZError(QStringLiteral("Die Grafik \"%1\" kann nicht gelesen werden: %2").arg(chosen, pictureReadError(chosen, reader)));
        // Transparency is flattened onto white before stretching, so the picture matches the page
        // raster and has no alpha.
        const QImage pic = stretchToRaster(onWhite(loaded)).convertToFormat(QImage::Format_RGB888);
        image(bill, page)->setPicture(pic);

        ensureSettingsFolder();
        // The file is written under the same name loadStoredPictures looks for, so the picture
        // replaces the built-in one at the next opening for this company.
        pngcodec::writePngFile(pictureFolder() + pictureFileName(bill, page), toRgb(pic));
    } catch (const std::exception& e) {
        ui::messages().plainMessage(errorText(e));
    }
}

TfrmGetOptionsForm& frmGetOptionsForm()
{
    // The window is created on first call without a parent and deleted by the post routine when
    // the application object is destroyed; the pointer is reset there as well.
    static TfrmGetOptionsForm* form = nullptr;
    if (!form) {
        form = new TfrmGetOptionsForm;
        qAddPostRoutine([] {
            delete form;
            form = nullptr;
        });
    }
    return *form;
}
