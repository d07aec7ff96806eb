/*
 * Lets the user pick a target folder, the platform packages, the player's display options and the
 * scope of a demo-package export, and hands the choices back as one struct. The constructor builds
 * the widgets and fills them from the shared export options, and UpdateOk keeps OK off until a
 * folder and a package are chosen. OK and Enter both run through OkClick, which asks its questions
 * and sets mrOk only when none is refused. GetExportAppOptions is for after that, and it also
 * stores the choices for the next time.
 */
#include "PWirefold/Export/FormExportApp.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UKvRoutines.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "PWirefold/Caches/UWireCache.h"
#include "PWirefold/Export/UExportUtils.h"
#include "PWirefold/Export/UWireExportApp.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Service/UWireLoggers.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>


std::function<QString()>& TFrmExportApp::SelectFolderHook()
{
    // The function-local static is built on first use and shared by the dialogs of this class. A
    // reference to it is returned, so an assignment through the call replaces the chooser until it
    // is assigned again. While it is empty, Browse opens Qt's own folder dialog.
    static std::function<QString()> hook;
    return hook;
}

TFrmExportApp::TFrmExportApp(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("FrmExportApp"));
    auto* box = qobject_cast<QBoxLayout*>(ContentArea()->layout());
    label_export_position = NewNamed<QLabel>(this, "label_export_position");
    edt_FilePath = NewNamed<QLineEdit>(this, "edt_FilePath");
    // The user can see the path but not type one, so OkClick has no typed text to check, unlike
    // the HTML package dialog.
    edt_FilePath->setReadOnly(true);
    btn_OpenFile = NewNamed<QPushButton>(this, "btn_OpenFile");
    auto* folder = new QHBoxLayout;
    folder->addWidget(label_export_position);
    folder->addWidget(edt_FilePath, 1);
    folder->addWidget(btn_OpenFile);
    box->addLayout(folder);
    chk_CompleteOpenFile = NewNamed<QCheckBox>(this, "chk_CompleteOpenFile");
    box->addWidget(chk_CompleteOpenFile);
    Chk_ExportWinExe = NewNamed<QCheckBox>(this, "Chk_ExportWinExe");
    Chk_ExportMacApp = NewNamed<QCheckBox>(this, "Chk_ExportMacApp");
    Img_HelpMac = NewNamed<QToolButton>(this, "Img_HelpMac");
    Img_HelpMac->setText(QStringLiteral("?"));
    Img_HelpMac->setAutoRaise(true);
    Chk_ExportLinuxApp = NewNamed<QCheckBox>(this, "Chk_ExportLinuxApp");
    auto* targets = new QHBoxLayout;
    targets->addWidget(Chk_ExportWinExe);
    targets->addWidget(Chk_ExportMacApp);
    targets->addWidget(Img_HelpMac);
    targets->addWidget(Chk_ExportLinuxApp);
    targets->addStretch();
    box->addLayout(targets);
    Lab_Tip = NewNamed<QLabel>(this, "Lab_Tip");
    Lab_Tip->setWordWrap(true);
    Lab_Tip->setStyleSheet(QStringLiteral("color: #8C8C8C;"));
    box->addWidget(Lab_Tip);
    Chk_ShowPanel = NewNamed<QCheckBox>(this, "Chk_ShowPanel");
    Chk_ShowPreviewTools = NewNamed<QCheckBox>(this, "Chk_ShowPreviewTools");
    box->addWidget(Chk_ShowPanel);
    box->addWidget(Chk_ShowPreviewTools);
    Lab_ExportScope = NewNamed<QLabel>(this, "Lab_ExportScope");
    RadioButton_AllProject = NewNamed<QRadioButton>(this, "RadioButton_AllProject");
    RadioButton_Selected = NewNamed<QRadioButton>(this, "RadioButton_Selected");
    auto* scope = new QHBoxLayout;
    scope->addWidget(Lab_ExportScope);
    scope->addWidget(RadioButton_AllProject);
    scope->addWidget(RadioButton_Selected);
    scope->addStretch();
    box->addLayout(scope);
    box->addStretch();
    auto* group = new QButtonGroup(this);
    group->addButton(RadioButton_AllProject);
    group->addButton(RadioButton_Selected);

    DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel, TDialogShortKeyTypes(StReturn) | StEscape, false);
    SetFormCanClose(true);
    resize(640 + KMarginLeft + KMarginRight, 350 + KMarginTop + KMarginBottom);
    // OK runs the checks first; it closes the dialog only when they pass.
    disconnect(ButtonOK(), &QPushButton::clicked, this, nullptr);
    // The disconnect above removes every link from the click to this dialog, so it has to come
    // before this connect, which it would otherwise undo as well.
    connect(ButtonOK(), &QPushButton::clicked, this, &TFrmExportApp::OkClick);

    const TExportData* options = GetAppOption()->GetExportData();
    // The stored values go in before the change signals are connected, so no handler runs on a
    // half-filled dialog; the UpdateOk at the end works out the button once. An empty stored
    // folder falls back to the documents folder.
    edt_FilePath->setText(options->AppTargetDir.isEmpty() ? GetDocumentsFolder() : options->AppTargetDir);
    chk_CompleteOpenFile->setChecked(options->IsAppAfterOpenFolder);
    Chk_ExportWinExe->setChecked(options->IsAppExportWinApp);
    Chk_ExportMacApp->setChecked(options->IsAppExportMacApp);
    Chk_ExportLinuxApp->setChecked(options->IsAppExportLinuxApp);
    Chk_ShowPanel->setChecked(options->IsAppShowControllerPanel);
    Chk_ShowPreviewTools->setChecked(options->IsAppShowPreviewTools);
    RadioButton_AllProject->setChecked(options->IsAppScopeAll);
    // Qt ignores unticking the ticked button of an exclusive group, so both buttons are set: with
    // IsAppScopeAll false the first call changes nothing and this one ticks the selection.
    RadioButton_Selected->setChecked(!options->IsAppScopeAll);

    connect(edt_FilePath, &QLineEdit::textChanged, this, &TFrmExportApp::UpdateOk);
    for (QCheckBox* c : {Chk_ExportWinExe, Chk_ExportMacApp, Chk_ExportLinuxApp})
        connect(c, &QCheckBox::toggled, this, &TFrmExportApp::UpdateOk);
    connect(btn_OpenFile, &QPushButton::clicked, this, [this] {
        const QString chosen = SelectFolderHook() ? SelectFolderHook()() : QFileDialog::getExistingDirectory(this);
        edt_FilePath->setText(chosen);
    });
    connect(Img_HelpMac, &QToolButton::clicked, this,
            [] { ShellOpenEx(WireAddress(TWireAddress::MacDemoHelp), false); });
    UpdateOk();
}

void TFrmExportApp::InitStringResource()
{
    SetTitle(MessageTexts[msgExportAppCation]);
    label_export_position->setText(MessageTexts[msgExportSelectPathCation]);
    btn_OpenFile->setText(MessageTexts[msgBrowse]);
    chk_CompleteOpenFile->setText(MessageTexts[msgExportCompleteOpenFolder]);
    Chk_ExportWinExe->setText(MessageTexts[msgExportAppWinExe]);
    Chk_ExportMacApp->setText(MessageTexts[msgExportAppMacApp]);
    Chk_ExportLinuxApp->setText(MessageTexts[msgExportAppLinuxApp]);
    Chk_ExportLinuxApp->setToolTip(MessageTexts[msgExportAppLinuxTip]);
    Img_HelpMac->setToolTip(MessageTexts[msgExportAppDemoCannotRunOnMac]);
    Lab_Tip->setText(MessageTexts[msgExportAppTip]);
    Chk_ShowPanel->setText(MessageTexts[msgExportHtmlShowControlPanel]);
    Chk_ShowPreviewTools->setText(MessageTexts[msgExportHtmlShowPreviewTools]);
    Lab_ExportScope->setText(MessageTexts[msgScope]);
    RadioButton_AllProject->setText(MessageTexts[msgWholeProject]);
    RadioButton_Selected->setText(MessageTexts[msgCurrentSelection]);
}

// Needs a folder and at least one package: a folder with all three boxes off leaves OK disabled,
// and so does an empty folder with all three on. keyPressEvent relies on this state too.
void TFrmExportApp::UpdateOk()
{
    ButtonOK()->setEnabled(!edt_FilePath->text().isEmpty()
                           && (Chk_ExportWinExe->isChecked() || Chk_ExportMacApp->isChecked()
                               || Chk_ExportLinuxApp->isChecked()));
}

void TFrmExportApp::keyPressEvent(QKeyEvent* AEvent)
{
    // Both Enter keys go the way of the OK button, checks included. The event is accepted even
    // while OK is disabled, so the base class never gets to act on it.
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        if (ButtonOK()->isEnabled())
            OkClick();
        AEvent->accept();
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}

// Builds the names from the project title and looks for them in the chosen folder. Only ticked
// packages count: with the title Demo, Windows and Linux ticked and all three files there, the
// result is "Demo-Win.zip,Demo-Linux.zip". An empty result, also given without a project, means
// there is nothing to ask about.
QString TFrmExportApp::ExistingPackages() const
{
    if (!FProjectManager)
        return QString();
    const QString name = WireCache::SafeTitle(FProjectManager->GetName());
    const QDir dir(edt_FilePath->text());
    QStringList existing;
    const std::pair<QCheckBox*, QString> targets[] = {{Chk_ExportWinExe, name + QStringLiteral("-Win.zip")},
                                                      {Chk_ExportMacApp, name + QStringLiteral("-Mac.zip")},
                                                      {Chk_ExportLinuxApp, name + QStringLiteral("-Linux.zip")}};
    for (const auto& [check, file] : targets)
        if (check->isChecked() && QFileInfo::exists(dir.filePath(file)))
            existing << file;
    return existing.join(u',');
}

void TFrmExportApp::OkClick()
{
    TExportData* options = GetAppOption()->GetExportData();
    if (RadioButton_Selected->isChecked() && options->IsAppScopeSelectedPromptAgain) {
        bool again = true;
        const int answer = TAlert::PromptAgain(TDialogButtonTypes(BtYes) | BtNo,
                                               MessageTexts[msgExportAppOnlySelectedAlert], again);
        // A No returns with the dialog still open. The ask-again choice is kept only with a Yes,
        // so after a No the question comes back at the next OK.
        if (answer != mrYes)
            return;
        options->IsAppScopeSelectedPromptAgain = again;
    }
    const QString existing = ExistingPackages();
    if (!existing.isEmpty()) {
        const QString text = MessageTexts[msgExportHtmlFileExistToReplace] + QStringLiteral("\r\n\r\n")
            + MessageTexts[msgExportHtmlFileExistToOverwrite];
        // The names go in after both sentences are joined, so a "%s" in either is filled. The
        // answer comes back in AlertModalResult, which has to be read before another alert can
        // change it.
        TAlert::YesNo(QString(text).replace(QStringLiteral("%s"), existing));
        if (AlertModalResult != mrYes)
            return;
    }
    SetModalResult(mrOk);
}

// Reading the choices also writes them to the export options and saves those, so this is not a
// plain getter: called after a cancelled dialog, it would change what the next one starts with.
TExportAppOptions TFrmExportApp::GetExportAppOptions()
{
    TExportAppOptions o;
    o.FilePath = edt_FilePath->text();
    o.IsExportWin = Chk_ExportWinExe->isChecked();
    o.IsExportMac = Chk_ExportMacApp->isChecked();
    o.IsExportLinux = Chk_ExportLinuxApp->isChecked();
    o.IsAfterOpenFloder = chk_CompleteOpenFile->isChecked();
    o.IsShowControllerPanel = Chk_ShowPanel->isChecked();
    o.IsShowPreviewTools = Chk_ShowPreviewTools->isChecked();
    o.IsOnlyExportSelected = !RadioButton_AllProject->isChecked();
    TExportData* options = GetAppOption()->GetExportData();
    options->AppTargetDir = o.FilePath;
    options->IsAppAfterOpenFolder = o.IsAfterOpenFloder;
    options->IsAppExportMacApp = o.IsExportMac;
    options->IsAppExportWinApp = o.IsExportWin;
    options->IsAppExportLinuxApp = o.IsExportLinux;
    options->IsAppShowControllerPanel = o.IsShowControllerPanel;
    options->IsAppShowPreviewTools = o.IsShowPreviewTools;
    options->IsAppScopeAll = RadioButton_AllProject->isChecked();
    GetAppOption()->Save();
    return o;
}

// ---- the command -------------------------------------------------------------------------

#include "moc_FormExportApp.cpp"
