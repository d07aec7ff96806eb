/*
 * Asks for the folder, scope and web-player options of an HTML package and returns them as
 * TExportHtmlOptions. The constructor builds the widgets and the nested options frame, while the
 * first showEvent loads the stored choices. BrowseClick and OkClick both ask before an existing
 * zip is replaced, and FIsAlreadAlert carries a Yes from the first to the second so that the user
 * is not asked twice. OkClick also checks the folder, stores the choices and sets mrOk;
 * GetExportHtmlOptions reads the widgets afterwards and stores nothing.
 */
#include "PWirefold/Export/FormExportHtml.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UKvRoutines.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "PWirefold/Caches/UWireCache.h"
#include "PWirefold/Export/UExportUtils.h"
#include "Tavren/Service/UWireLoggers.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "cloud/personal/FrameHtmlOptions.h"


std::function<QString(const QString&)>& TFrm_ExportHtml::SelectFolderHook()
{
    static std::function<QString(const QString&)> hook;
    return hook;
}

TFrm_ExportHtml::TFrm_ExportHtml(QWidget* AOwner, TProjectManager* AProjectManager)
    : TFrm_Dialog(AOwner), FProjectManager(AProjectManager)
{
    setObjectName(QStringLiteral("Frm_ExportHtml"));
    auto* box = qobject_cast<QBoxLayout*>(ContentArea()->layout());
    box->setSpacing(10);
    Lab_Floder = NewNamed<QLabel>(this, "Lab_Floder");
    // The folder is typed or chosen with Browse; OK checks a typed one.
    Edt_ExportFolder = NewNamed<QLineEdit>(this, "Edt_ExportFolder");
    Btn_OpenFloder = NewNamed<QPushButton>(this, "Btn_OpenFloder");
    auto* folder = new QHBoxLayout;
    folder->addWidget(Lab_Floder);
    folder->addWidget(Edt_ExportFolder, 1);
    folder->addWidget(Btn_OpenFloder);
    box->addLayout(folder);
    // The package is always one zip file: the row stays hidden.
    Chk_Zip = NewNamed<QCheckBox>(this, "Chk_Zip");
    Chk_Zip->setVisible(false);
    box->addWidget(Chk_Zip);
    Chk_OpenFolderAfterExport = NewNamed<QCheckBox>(this, "Chk_OpenFolderAfterExport");
    box->addWidget(Chk_OpenFolderAfterExport);
    Lab_ExportScope = NewNamed<QLabel>(this, "Lab_ExportScope");
    RadioButton_Selected = NewNamed<QRadioButton>(this, "RadioButton_Selected");
    RadioButton_AllProject = NewNamed<QRadioButton>(this, "RadioButton_AllProject");
    auto* scope = new QHBoxLayout;
    scope->addWidget(Lab_ExportScope);
    scope->addWidget(RadioButton_Selected);
    scope->addWidget(RadioButton_AllProject);
    scope->addStretch();
    box->addLayout(scope);
    auto* group = new QButtonGroup(this);
    group->addButton(RadioButton_Selected);
    group->addButton(RadioButton_AllProject);
    Lab_PreviewSettings = NewNamed<QLabel>(this, "Lab_PreviewSettings");
    box->addWidget(Lab_PreviewSettings);
    Lay_HtmlOptions = NewNamed<QWidget>(this, "Lay_HtmlOptions");
    auto* options = new QVBoxLayout(Lay_HtmlOptions);
    options->setContentsMargins(0, 0, 0, 0);
    Frame_HtmlOptions = new TFrm_HtmlOptions(Lay_HtmlOptions);
    Frame_HtmlOptions->setObjectName(QStringLiteral("Frame_HtmlOptions"));
    options->addWidget(Frame_HtmlOptions);
    box->addWidget(Lay_HtmlOptions, 1);

    DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel, TDialogShortKeyTypes(StReturn) | StEscape, false);
    SetFormCanClose(true);
    resize(750 + KMarginLeft + KMarginRight, 300 + KMarginTop + KMarginBottom);
    // OK runs the checks first; it closes the dialog only when they pass.
    disconnect(ButtonOK(), &QPushButton::clicked, this, nullptr);
    connect(ButtonOK(), &QPushButton::clicked, this, &TFrm_ExportHtml::OkClick);
    // The field is empty until the first showEvent fills it; the textChanged handler below then
    // turns OK on.
    ButtonOK()->setEnabled(false);

    // Without a project or a document the frame keeps its own defaults for shell and platform.
    if (FProjectManager)
        if (TWireDocument* doc = FProjectManager->GetDocument()) {
            Frame_HtmlOptions->SetPreviewShellOS(doc->PreviewParam()->ShellOS());
            Frame_HtmlOptions->SetProjectPlatform(doc->ProjectParam()->Params.WirePlatform);
        }
    Frame_HtmlOptions->SetIsOnline(false);
    // textChanged also fires for text set in code, so showEvent and Browse update OK without a
    // call of their own. A text of blanks counts as empty.
    connect(Edt_ExportFolder, &QLineEdit::textChanged, this,
            [this](const QString& AText) { ButtonOK()->setEnabled(!AText.trimmed().isEmpty()); });
    // A folder typed after Browse asked about its package is asked about anew.
    connect(Edt_ExportFolder, &QLineEdit::textEdited, this, [this] { FIsAlreadAlert = false; });
    connect(Btn_OpenFloder, &QPushButton::clicked, this, &TFrm_ExportHtml::BrowseClick);
}

void TFrm_ExportHtml::InitStringResource()
{
    SetTitle(MessageTexts[msgExportHtml]);
    Lab_Floder->setText(MessageTexts[msgExportSelectPathCation]);
    Btn_OpenFloder->setText(MessageTexts[msgBrowse]);
    Chk_Zip->setText(MessageTexts[msgExportHtmlAfterPackZip]);
    Chk_OpenFolderAfterExport->setText(MessageTexts[msgExportCompleteOpenFolder]);
    Lab_ExportScope->setText(MessageTexts[msgScope]);
    RadioButton_Selected->setText(MessageTexts[msgCurrentSelection]);
    RadioButton_AllProject->setText(MessageTexts[msgWholeProject]);
    Lab_PreviewSettings->setText(MessageTexts[msgExportHtmlPreviewOptions]);
}

void TFrm_ExportHtml::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // Loads the stored choices only once; without the guard, hiding and showing the dialog again
    // would throw away what the user had entered.
    if (FShown)
        return;
    FShown = true;
    const TExportData* options = GetAppOption()->GetExportData();
    const QString dir = options->HtmlTargetDir.trimmed();
    // The empty case is tested by itself because QDir of an empty path is the working directory,
    // which exists. A stored folder that has since gone falls back to the documents folder.
    Edt_ExportFolder->setText(dir.isEmpty() || !QDir(dir).exists() ? GetDocumentsFolder() : dir);
    RadioButton_Selected->setChecked(!options->IsHtmlScopeAll);
    RadioButton_AllProject->setChecked(options->IsHtmlScopeAll);
    Chk_Zip->setChecked(options->IsHtmlCompressZip);
    Chk_OpenFolderAfterExport->setChecked(options->IsHtmlAfterOpenFolder);
    Edt_ExportFolder->setFocus();
}

// Both replacement checks go through this, so they look for the same file: folder /data/out and a
// safe title of Demo give /data/out/Demo.zip.
QString TFrm_ExportHtml::ZipPath(const QString& AFolder) const
{
    const QString name = FProjectManager ? FProjectManager->GetName() : QString();
    return QDir(AFolder).filePath(WireCache::SafeTitle(name) + QStringLiteral(".zip"));
}

bool TFrm_ExportHtml::AskReplace() const
{
    const QString name = FProjectManager ? FProjectManager->GetName() : QString();
    TAlert::YesNo(QString(MessageTexts[msgExportHtmlFileExistToReplace])
                      .replace(QStringLiteral("%s"), WireCache::SafeTitle(name) + QStringLiteral(".zip"))
                  + QStringLiteral("\r\n\r\n") + MessageTexts[msgExportHtmlFileExistToOverwrite]);
    return AlertModalResult == mrYes;
}

void TFrm_ExportHtml::BrowseClick()
{
    const QString start = Edt_ExportFolder->text();
    const QString chosen = SelectFolderHook() ? SelectFolderHook()(start)
                                              : QFileDialog::getExistingDirectory(this, MessageTexts[msgSave], start);
    if (chosen.isEmpty() || !QDir(chosen).exists())
        return;
    if (Chk_Zip->isChecked() && QFileInfo::exists(ZipPath(chosen))) {
        if (!AskReplace())
            return;
        // OkClick skips its own question on this flag. The setText below does not reset it, since
        // textEdited fires for typing only and not for text set in code.
        FIsAlreadAlert = true;
    }
    Edt_ExportFolder->setText(chosen);
}

// Returns the folder in one absolute form, or an empty string that OkClick takes as a refusal.
// "~/out" becomes the home folder plus "/out", while "~name" is not expanded and then fails the
// absolute-path test, as "out/html" does.
QString TFrm_ExportHtml::TargetFolder(const QString& AText)
{
    QString folder = AText.trimmed();
    if (folder == QLatin1String("~") || folder.startsWith(QLatin1String("~/")))
        folder = QDir::homePath() + folder.mid(1);
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return QString();
    // The folder is not created here: a missing one fails isDir and is refused like a read-only
    // one.
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isWritable())
        return QString();
    // cleanPath folds repeated slashes and dot parts: /data//x/../out becomes /data/out.
    return QDir::cleanPath(info.absoluteFilePath());
}

// Runs the folder, scope and replacement checks in this order. Each refusal returns before the
// target and scope are stored, so a dialog given up afterwards leaves them alone.
void TFrm_ExportHtml::OkClick()
{
    TExportData* options = GetAppOption()->GetExportData();
    // A typed folder must be one the package can be written into; the field then shows it
    // as it will be used.
    const QString folder = TargetFolder(Edt_ExportFolder->text());
    if (folder.isEmpty()) {
        TAlert::Ok(QString(MessageTexts[msgExportTargetFolderInvalid])
                       .replace(QStringLiteral("%s"), Edt_ExportFolder->text().trimmed()));
        Edt_ExportFolder->setFocus();
        Edt_ExportFolder->selectAll();
        return;
    }
    // Set before the zip check, which reads the field, so the check and the export use the same
    // path. As text set in code it also leaves FIsAlreadAlert alone.
    if (folder != Edt_ExportFolder->text())
        Edt_ExportFolder->setText(folder);
    // This option is shared with the demo-package dialog: choosing not to be asked again in one
    // silences the question in both.
    if (RadioButton_Selected->isChecked() && options->IsAppScopeSelectedPromptAgain) {
        bool again = true;
        const int answer = TAlert::PromptAgain(TDialogButtonTypes(BtYes) | BtNo,
                                               MessageTexts[msgExportAppOnlySelectedAlert], again);
        if (answer != mrYes)
            return;
        options->IsAppScopeSelectedPromptAgain = again;
    }
    // The order of the tests matters: an earlier Yes skips the rest, and AskReplace opens its box
    // only when the file is there.
    if (!FIsAlreadAlert && QFileInfo::exists(ZipPath(Edt_ExportFolder->text())) && !AskReplace())
        return;
    options->HtmlTargetDir = Edt_ExportFolder->text();
    options->IsHtmlScopeAll = !RadioButton_Selected->isChecked();
    options->IsHtmlCompressZip = Chk_Zip->isChecked();
    options->IsHtmlAfterOpenFolder = Chk_OpenFolderAfterExport->isChecked();
    Frame_HtmlOptions->SaveOptions();
    GetAppOption()->Save();
    SetModalResult(mrOk);
}

TExportHtmlOptions TFrm_ExportHtml::GetExportHtmlOptions()
{
    TExportHtmlOptions o;
    o.TargetFloder = Edt_ExportFolder->text();
    o.IsOnlyExportSelected = RadioButton_Selected->isChecked();
    // Fixed, whatever the hidden Chk_Zip holds; that box only carries its stored value through to
    // the options and into the check in BrowseClick.
    o.IsCompressZip = true;
    o.IsOpenFloder = Chk_OpenFolderAfterExport->isChecked();
    o.RunCfg = Frame_HtmlOptions->GetHtmlOptions();
    return o;
}

#include "moc_FormExportHtml.cpp"
