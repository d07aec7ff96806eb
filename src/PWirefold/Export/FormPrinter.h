#pragma once
// Printing: one page picture per sheet on the system printer (or a PDF file through the same
// path), the page open in the editor or every page of the project, fitted into the printable
// area inside margins in centimetres, optionally rotated, centred and zoomed, repeated for
// the copies. The print options, the print dialog with its preview, and the driver.
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "Libs/KvComs/UDialogForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class TFullScreenAlertWindow;
class TKvCheckBox;
class TKvRadioButton;
class TKvSpinBox;
class TWireAbstractNode;
class TWirePage;
class TWirePageWorker;

enum class TPrintType { PtProject, PtCurrentPage, PtMultiPage };

class TPrintPaperSize {
public:
    TPrintPaperSize(int APaperSize, const QString& AName) : FPaperSize(APaperSize), FName(AName) {}
    std::unique_ptr<TPrintPaperSize> Clone() const { return std::make_unique<TPrintPaperSize>(FPaperSize, FName); }
    int PaperSize() const { return FPaperSize; }
    const QString& Name() const { return FName; }

private:
    int FPaperSize;
    QString FName;
};

class TPrintOption {
public:
    TPrintPaperSize* PrintPaperSize = nullptr;
    int Copies = 1;
    bool AutoRotate = true;
    bool PositionCenter = true;
    QPageLayout::Orientation Orentation = QPageLayout::Portrait;
    float MarginLeft = 1.0f, MarginTop = 1.0f, MarginRight = 1.0f, MarginBottom = 1.0f;
    TPrintType PrintType = TPrintType::PtProject;
    int ZoomScale = 100;
    float ImageScale = 1.0f;
};

// The printer the driver talks to: the system's printers, or a PDF file.
class IPrintTarget {
public:
    virtual ~IPrintTarget() = default;
    // The device names; raises when the print system cannot be asked. Empty: no printer.
    virtual QStringList PrinterNames() = 0;
    virtual QString ActivePrinter() const = 0;
    virtual void SetActivePrinter(const QString& AName) = 0;
    virtual QPageLayout::Orientation Orientation() const = 0;
    virtual void SetOrientation(QPageLayout::Orientation AValue) = 0;
    virtual int PaperCode() const = 0;
    virtual void SetPaperCode(int ACode) = 0;
    // Asks for the resolution and returns the one the printer took.
    virtual int SelectResolution(int ADpi) = 0;
    // The printable page in dots at the current resolution; drawing starts at its corner.
    virtual QSize PageSizeDots() const = 0;
    virtual bool Begin() = 0;
    virtual bool NewPage() = 0;
    virtual void End() = 0;
    virtual void Abort() = 0;
    virtual bool IsPrinting() const = 0;
    virtual QPainter* Canvas() = 0;
};

// QPrinter at high resolution; a file name prints to PDF through the same calls.
std::unique_ptr<IPrintTarget> NewQtPrintTarget(const QString& APdfFile = QString());

namespace PrintGeometry {
// The paper of a paper code (A4 for an unknown code).
QPageSize PageSizeOfCode(int ACode);
// The twelve papers the dialog offers, in its order.
std::vector<std::unique_ptr<TPrintPaperSize>> PaperSizes();
// The printable area R in dots: the page inside the margins (centimetres).
QRectF PrintableArea(QSize APageDots, double ADpi, const TPrintOption& AOption);
// Landscape when the image is wider than 1000 x AScale pixels and wider than high.
QPageLayout::Orientation OrientationOf(const QImage& AImage, float AScale);
// Where the image goes inside R at the option's zoom (unclipped; the caller clips to R).
QRectF Destination(const QRectF& AArea, QSizeF AImage, int AZoomScale, bool ACenter);
// A landscape image turned a quarter clockwise for a portrait sheet.
QImage RotateForPortrait(const QImage& AImage);
} // namespace PrintGeometry

class TWirePrinter : public QObject {
    Q_OBJECT
public:
    explicit TWirePrinter(TWirePageWorker* APageWorker);
    ~TWirePrinter();

    TPrintOption* PrintOption() const { return FPrintOption.get(); }
    QList<TWireAbstractNode*> Contents;
    // The whole print command: the dialog, then printing on OK; every failure is shown.
    void ShowPrintForm(QWidget* AParent);
    // Prints with the current options; raises on failure (the job is aborted first).
    void DoPrint();
    static bool IsPrinting();
    IPrintTarget* Target();

signals:
    // The dialog, before it shows (the hub lists its modal forms).
    void ModalFormShowing(QWidget* AForm);

public:
    // What the printer is made of; tests print to PDF files. An empty function restores
    // the system printer.
    static void SetTargetFactory(std::function<std::unique_ptr<IPrintTarget>()> AFactory);
    // Sheets started by the last DoPrint, and the progress it showed last.
    int PageNumber() const { return FPageNumber; }
    int CurrentNumber() const { return FCurrentNumber; }
    int TotalPageNumbers() const { return FTotalPageNumbers; }

private:
    void PrintPage(TWirePage* APage, const QRectF& AArea);
    QList<TWirePage*> PagesToPrint() const;

    std::unique_ptr<TPrintOption> FPrintOption;
    std::unique_ptr<IPrintTarget> FTarget;
    int FPageNumber = 0;
    TWirePageWorker* FPageWorker;
    int FTotalPageNumbers = 0;
    int FCurrentNumber = 0;
    QPointer<TFullScreenAlertWindow> FFullScreenAlert;
};

// The sheet, its printable area and the picture as they will print.
class TPrintPreview : public QWidget {
    Q_OBJECT
public:
    TPrintPreview(QWidget* AParent, TPrintOption* APrintOption, IPrintTarget* ATarget);
    const QImage& Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage& AValue);
    // The sheet and the picture's rectangle in widget coordinates (after the last paint).
    QRectF SheetRect() const { return FSheet; }
    QRectF ImageRect() const { return FImage; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    TPrintOption* FPrintOption;
    IPrintTarget* FTarget;
    QImage FBitmap;
    QRectF FSheet, FImage;
};

class TPrintForm : public TFrm_Dialog {
    Q_OBJECT
public:
    TPrintForm(QWidget* AOwner, TWirePageWorker* APageWorker, TPrintOption* APrintOption, IPrintTarget* ATarget);
    ~TPrintForm() override;

    const QList<TWireAbstractNode*>& Contents() const { return FContents; }
    void SetContents(const QList<TWireAbstractNode*>& AValue);
    TPrintPreview* Preview() const { return FPrintPreview; }

protected:
    void InitStringResource() override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void Refresh();
    void LoadHistory();
    void OkClick();
    void OrientationClick(bool ALandscape);
    void AutoRotateChange();
    void MarginChange(TKvSpinBox* AEdit, float* AMargin);
    void CopiesChange();
    void PaperChange();

    TPrintOption* FPrintOption;
    IPrintTarget* FTarget;
    QList<TWireAbstractNode*> FContents;
    TWirePageWorker* FPageWorker;
    std::vector<std::unique_ptr<TPrintPaperSize>> FPaperSizeList;
    QImage FBitmap;
    TPrintPreview* FPrintPreview = nullptr;

    QLabel* lbl_printer = nullptr;
    QComboBox* cmb_Printer = nullptr;
    QLabel* lbl_pagesize = nullptr;
    QComboBox* cmb_PaperSize = nullptr;
    QLabel* lbl_orientation = nullptr;
    TKvRadioButton* rb_portrait = nullptr;
    TKvRadioButton* rb_landscape = nullptr;
    TKvCheckBox* chb_AutoRotate = nullptr;
    QLabel* lbl_margin = nullptr;
    QLabel* lbl_Top = nullptr;
    QLabel* lbl_Bottom = nullptr;
    QLabel* lbl_Left = nullptr;
    QLabel* lbl_Right = nullptr;
    TKvSpinBox* edt_Top = nullptr;
    TKvSpinBox* edt_Bottom = nullptr;
    TKvSpinBox* edt_Left = nullptr;
    TKvSpinBox* edt_Right = nullptr;
    QLabel* Lab_PrinterScale = nullptr;
    TKvSpinBox* SpinBox_Scale = nullptr;
    QLabel* lbl_copies = nullptr;
    QLineEdit* edt_Copies = nullptr;
    QWidget* Lay_Scope = nullptr;
    QLabel* Lab_Scope = nullptr;
    TKvRadioButton* Rad_Scope_Project = nullptr;
    TKvRadioButton* Rad_Scope_Page = nullptr;
    QLabel* Lbl_PageCount = nullptr;
    QLabel* Lbl_PrintPageName = nullptr;
    QWidget* Lay_ImageScale = nullptr;
    QLabel* Lab_ImageScale = nullptr;
    TKvRadioButton* RadioBtn_OneScale = nullptr;
    TKvRadioButton* RadioBtn_TwoScale = nullptr;
    TKvRadioButton* RadioBtn_ThreeScale = nullptr;
    QLabel* Lab_PrintCenter = nullptr;
    TKvCheckBox* chk_Align = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QWidget* layout_preview = nullptr;
};
