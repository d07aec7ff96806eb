#pragma once
// The page-tree export: the structure of the page tree (pages and folders, not their
// content) written as a picture (tree diagram or mind map) or as plain text, CSV, HTML,
// Markdown or XML, with the dialog that previews each kind and saves it.
#include "Libs/KvComs/UDialogForm.h"
#include "mindmap/UWireDiagram.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TKvComboColorBox;
class TProjectManager;
class TWireAbstractNode;

namespace FormExportTree {

enum class TExportKind { etTreeViewImage, etMindMapImage, etText, etCsv, etHtml, etMarkDown, etXML };
constexpr int KExportKindCount = 7;

bool IsPictureKind(TExportKind AKind);
// The file extension of a kind, without the dot ("png" for pictures).
QString KindExtension(TExportKind AKind);
// The outline of ARoot's branch in a text kind, lines ending CR LF; empty without a root.
// Deleted nodes of a team project and, unless AIncludeHidden, hidden nodes are left out
// with their branches.
QString BuildTreeText(TExportKind AKind, const TWireAbstractNode* ARoot, bool AIncludeHidden);
// A title for HTML text: markup characters as entities, every code point of 128 and above
// as "&#N;", cut to at most AMaxLength characters without splitting an entity.
QString EncodeHtmlTitle(const QString& ATitle, int AMaxLength);
// A title for an XML attribute value.
QString EscapeXmlText(const QString& ATitle);
// The tiles (at most ATile square) that cover a picture of ASize, row by row.
QList<QRect> PictureTiles(const QSize& ASize, int ATile);
// Writes the text as UTF-8 with a byte-order mark, every line ended by CR LF, to a
// temporary file that then replaces AFileName. False with AError on failure.
bool SaveTreeText(const QString& AText, const QString& AFileName, QString& AError);
// Paints the diagram surface tile by tile into one picture of its size and writes it to
// AFileName in the format of its extension, through a temporary file.
bool SaveDiagramPicture(UWireDiagram::TDiagramWorkerContent* AContent, const QString& AFileName, QString& AError,
                        int ATile = 4000);

} // namespace FormExportTree

// A preview of one kind inside the dialog.
class TCustomDemo : public QWidget {
    Q_OBJECT
public:
    TCustomDemo(QWidget* AParent, FormExportTree::TExportKind AKind);
    FormExportTree::TExportKind Kind() const { return FKind; }
    TProjectManager* Project() const { return FProject; }
    void SetProject(TProjectManager* AValue);
    TProjectTreeScope Scope() const { return FScope; }
    void SetScope(TProjectTreeScope AValue) { FScope = AValue; }
    bool IsShowHideNode() const { return FIsShowHideNode; }
    void Build(bool AForce, bool AIncludeHidden);
    // The node the export starts from: the main module, or the first selected page; none
    // when nothing is selected.
    TWireAbstractNode* ExportRoot() const;

    virtual bool CanExport() const { return true; }
    virtual bool SaveToFile(const QString& AFileName, QString& AError) = 0;

protected:
    virtual void DoSetProject() {}
    virtual void DoBuild() = 0;

    bool FIsFirstDo = true;
    FormExportTree::TExportKind FKind;
    TProjectManager* FProject = nullptr;
    TProjectTreeScope FScope = TProjectTreeScope::esWhole;
    bool FIsShowHideNode = false;
};

class TTextDemo : public TCustomDemo {
    Q_OBJECT
public:
    TTextDemo(QWidget* AParent, FormExportTree::TExportKind AKind);
    QLabel* TextControl() const { return FTextControl; }
    QString Text() const;
    bool SaveToFile(const QString& AFileName, QString& AError) override;

protected:
    void DoBuild() override;

private:
    QLabel* FTextControl;
};

class TDiagramDemo : public TCustomDemo {
    Q_OBJECT
public:
    TDiagramDemo(QWidget* AParent, FormExportTree::TExportKind AKind, UWireDiagram::TDiagramMode AMode);
    UWireDiagram::TDiagramWorker* Worker() const { return FWorker; }
    UWireDiagram::TDiagramWorkerContent* GetContent() const { return FWorker->DiagramContent(); }
    void SetMode(UWireDiagram::TDiagramMode AValue);
    bool SaveToFile(const QString& AFileName, QString& AError) override;

protected:
    void DoSetProject() override;
    void DoBuild() override;

private:
    UWireDiagram::TDiagramWorker* FWorker;
    UWireDiagram::TDiagramMode FMode;
};

class TFrm_ExportTree : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFrm_ExportTree(QWidget* AOwner = nullptr);

    void SetProjectManager(TProjectManager* AValue);

    // The save dialog (filter, proposed path in; chosen path out, empty: cancelled).
    using TChooser = std::function<QString(QWidget* AParent, const QString& AFilter, const QString& AProposed)>;
    static void SetSaveChooser(TChooser AChooser);

    TCustomDemo* Demo(FormExportTree::TExportKind AKind) const { return FDemos[size_t(AKind)]; }
    TCustomDemo* CurrentDemo() const;
    QListWidget* Lst_Type() const { return FLst_Type; }
    QLabel* Lab_DemoInfo() const { return FLab_DemoInfo; }
    QWidget* Lay_Options_Diagram() const { return FLay_Options_Diagram; }
    QRadioButton* Rad_Whole() const { return FRad_Whole; }
    QRadioButton* Rad_Sel() const { return FRad_Sel; }
    QCheckBox* Chk_OpenFolder() const { return FChk_OpenFolder; }
    QCheckBox* Chk_OpenFile() const { return FChk_OpenFile; }
    QCheckBox* Chk_ShowHideNode() const { return FChk_ShowHideNode; }
    QCheckBox* Chk_ShowBackground() const { return FChk_ShowBackground; }
    QCheckBox* Chk_Gradient() const { return FChk_Gradient; }
    QComboBox* Cmb_Theme() const { return FCmb_Theme; }
    TKvComboColorBox* Cob_BackgroundColor() const { return FCob_BackgroundColor; }
    QPushButton* Btn_Export() const { return FBtn_Export; }
    QPushButton* Btn_Close() const { return FBtn_Close; }
    TProjectTreeScope Scope() const { return FScope; }

    void done(int AResult) override;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;

private:
    void RefreshDemo();
    void ApplyPictureOptions();
    void ApplyBackground();
    void ApplyGradient();
    void DoExport();

    TProjectManager* FProjectManager = nullptr;
    TProjectTreeScope FScope = TProjectTreeScope::esWhole;
    bool FIsShown = false;
    bool FLoading = false;
    std::vector<TCustomDemo*> FDemos;
    QListWidget* FLst_Type = nullptr;
    QWidget* FRect_Demo = nullptr;
    QWidget* FRect_Demo_top = nullptr;
    QLabel* FLab_DemoInfo = nullptr;
    QStackedWidget* FDemoStack = nullptr;
    QWidget* FRect_Options = nullptr;
    QWidget* FLay_Options_Diagram = nullptr;
    QCheckBox* FChk_ShowBackground = nullptr;
    QLabel* FLab_BackgroundColor = nullptr;
    TKvComboColorBox* FCob_BackgroundColor = nullptr;
    QLabel* FLab_theme = nullptr;
    QComboBox* FCmb_Theme = nullptr;
    QCheckBox* FChk_Gradient = nullptr;
    QWidget* FRect_Setting = nullptr;
    QLabel* FLab_Scope = nullptr;
    QRadioButton* FRad_Whole = nullptr;
    QRadioButton* FRad_Sel = nullptr;
    QButtonGroup* FScopeGroup = nullptr;
    QCheckBox* FChk_OpenFolder = nullptr;
    QCheckBox* FChk_OpenFile = nullptr;
    QCheckBox* FChk_ShowHideNode = nullptr;
    QPushButton* FBtn_Export = nullptr;
    QPushButton* FBtn_Close = nullptr;
};
