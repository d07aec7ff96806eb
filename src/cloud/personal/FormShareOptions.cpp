/*
 * Shows the result of publishing a project and lets the user change its settings afterwards. Show
 * creates the result dialog, Apply fills it from the publish parameters, and its buttons then work
 * on the fields stored there. The settings dialog receives the project's ID, password and submit
 * function from the result dialog, and closes with mrOk only after that function reports success.
 * The accepted password flows back, so later review notes and a reopened settings dialog use it.
 * Resetting the link replaces the address and key in place. Team and personal projects share the
 * dialogs but take different routes to the service.
 */
#include "cloud/personal/FormShareOptions.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UKvQRCode.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Access/UWireEnterpriseType.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "cloud/personal/FormCloudProjectInfoDlg.h"
#include "cloud/personal/FormCloudPublish.h"
#include "cloud/personal/FrameHtmlOptions.h"
#include "cloud/personal/UCloudUtils.h"
#include "cloud/teamsync/UEnterprise.SyncManager.h"
#include "cloud/personal/UPublishManager.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// ---- the settings of a published project -------------------------------------------------

TForm_ShareOptions::TForm_ShareOptions(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Form_ShareOptions"));
    auto* box = qobject_cast<QBoxLayout*>(ContentArea()->layout());
    FOptionFrame = new TFrm_HtmlOptions(this);
    // A starting value from the application options; SetProjectManager replaces it with the
    // document's own setting when a document is open.
    FOptionFrame->SetPreviewShellOS(GetAppOption()->GetPreview()->PreviewShellOS);
    FOptionFrame->SetIsOnline(true);
    auto* margins = new QVBoxLayout;
    margins->setContentsMargins(20, 20, 20, 20);
    margins->addWidget(FOptionFrame);
    box->addLayout(margins);
    // A plain "…" label that serves as the busy mark: Submit shows it and both callbacks hide it.
    Rect_Indicator = new QLabel(QStringLiteral("\u2026"), this);
    Rect_Indicator->setObjectName(QStringLiteral("Rect_Indicator"));
    Rect_Indicator->hide();
    box->addWidget(Rect_Indicator, 0, Qt::AlignCenter);
    DoCreateInitia(TDialogButtonTypes(BtOk) | BtCancel, TDialogShortKeyTypes(StReturn) | StEscape, false);
    SetFormCanClose(true);
    resize(420 + KMarginLeft + KMarginRight, 290 + KMarginTop + KMarginBottom + 80);
    // Removes whatever connections DoCreateInitia made from OK to this dialog, so it must come
    // after that call. OK then runs Submit alone, and the dialog stays open until the service has
    // answered.
    disconnect(ButtonOK(), &QPushButton::clicked, this, nullptr);
    connect(ButtonOK(), &QPushButton::clicked, this, &TForm_ShareOptions::Submit);
}

void TForm_ShareOptions::InitStringResource()
{
    SetTitle(MessageTexts[msgCloudHtmlTitle]);
}

void TForm_ShareOptions::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    FOptionFrame->Edt_Pwd->setFocus();
}

// Enter takes the same path as OK, so the keyboard cannot close the dialog without the password
// check.
void TForm_ShareOptions::keyPressEvent(QKeyEvent* AEvent)
{
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        Submit();
        AEvent->accept();
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}

// With a null manager, or one without a document, the shell setting from the constructor stays in
// place.
void TForm_ShareOptions::SetProjectManager(TProjectManager* AProjectManager)
{
    FProjectManager = AProjectManager;
    if (AProjectManager && AProjectManager->GetDocument())
        FOptionFrame->SetPreviewShellOS(AProjectManager->GetDocument()->PreviewParam()->ShellOS());
}

void TForm_ShareOptions::SetProjectPlatform(TWirePlatform AValue)
{
    FOptionFrame->SetProjectPlatform(AValue);
}

void TForm_ShareOptions::SetSharePassword(const QString& AValue)
{
    FOptionFrame->SetSharePassword(AValue);
}

QString TForm_ShareOptions::GetSharePassword() const
{
    return FOptionFrame->GetSharePassword();
}

const THtmlOptions& TForm_ShareOptions::GetHtmlOptions()
{
    return FOptionFrame->GetHtmlOptions();
}

void TForm_ShareOptions::SaveOption()
{
    FOptionFrame->SaveOptions();
}

// Checks the password first, then passes the options, project ID and trimmed password to
// FSubmitProc. Without a submit function a valid password leads to nothing and the dialog stays
// open. The owner therefore sets FSubmitProc and FProjectID before exec.
void TForm_ShareOptions::Submit()
{
    const QString password = GetSharePassword().trimmed();
    if (!IsValidSharePassword(password)) {
        TToast::ShowToast(MessageTexts[msgCloudSharePasswordFormatError]);
        return;
    }
    if (!FSubmitProc)
        return;
    // A team project publishes without the busy mark.
    const bool team = IsTeamProject() || (FProjectManager && FProjectManager->GetIsTeamProject());
    if (!team)
        Rect_Indicator->show();
    // The reply may arrive after the dialog has been closed and destroyed; both callbacks then do
    // nothing.
    QPointer<TForm_ShareOptions> self(this);
    FSubmitProc(
        FOptionFrame->GetHtmlOptions(), FProjectID, password,
        [self] {
            if (!self)
                return;
            // Also runs for team projects, where the mark was never shown and hiding it changes
            // nothing.
            self->Rect_Indicator->hide();
            self->SetModalResult(mrOk);
        },
        [self](const QString& AMessage) {
            if (!self)
                return;
            self->Rect_Indicator->hide();
            // A failure that brings no text of its own still gets a general message, so the user
            // never faces an empty toast.
            TToast::ShowToast(AMessage.isEmpty() ? MessageTexts[msgFailedtoSubmitData] : AMessage);
        });
}

// ---- after publishing --------------------------------------------------------------------

TFrm_ReleaseAlert::THooks& TFrm_ReleaseAlert::Hooks()
{
    // One set shared by all result dialogs and created on first use, so hooks can be installed
    // before any dialog exists. An empty hook is allowed: the review button and ResetLink then
    // fall back to their built-in team routes.
    static THooks hooks;
    return hooks;
}

TFrm_ReleaseAlert::TFrm_ReleaseAlert(QWidget* AOwner, TProjectManager* AProjectManager)
    : TFrm_Dialog(AOwner), FProjectManager(AProjectManager)
{
    setObjectName(QStringLiteral("Frm_ReleaseAlert"));
    auto* box = qobject_cast<QBoxLayout*>(ContentArea()->layout());
    // Room around the controls and between their rows: none touches the dialog's edges.
    box->setContentsMargins(16, 16, 16, 16);
    box->setSpacing(12);
    // Gives each button an object name along with its creation. The captions follow in
    // InitStringResource.
    const auto button = [this](const char* AName) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    Txt_Msg = new QLabel(this);
    Txt_Msg->setObjectName(QStringLiteral("Txt_Msg"));
    box->addWidget(Txt_Msg);
    auto* main = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* url = new QHBoxLayout;
    auto* labUrl = new QLabel(this);
    labUrl->setObjectName(QStringLiteral("Lab_HtmlURL"));
    Edt_HtmlURL = new QLineEdit(this);
    Edt_HtmlURL->setObjectName(QStringLiteral("Edt_HtmlURL"));
    Edt_HtmlURL->setReadOnly(true);
    url->addWidget(labUrl);
    url->addWidget(Edt_HtmlURL, 1);
    left->addLayout(url);
    Btn_CheckHtml = button("Btn_CheckHtml");
    Btn_OptionSetting = button("Btn_OptionSetting");
    Btn_Review = button("Btn_Review");
    Btn_CopyHtmlURL = button("Btn_CopyHtmlURL");
    Btn_ResetUrl = button("Btn_ResetUrl");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Btn_CheckHtml, Btn_OptionSetting, Btn_Review, Btn_CopyHtmlURL, Btn_ResetUrl})
        buttons->addWidget(b);
    buttons->addStretch();
    left->addLayout(buttons);
    left->addStretch();
    main->addLayout(left, 1);
    Separator = new QWidget(this);
    Separator->setObjectName(QStringLiteral("Separator"));
    Separator->setFixedWidth(1);
    Separator->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    main->addWidget(Separator);
    // The code sits in a container of its own, so that Apply can show or hide the whole block,
    // together with the separator, by platform.
    Lay_QRCode = new QWidget(this);
    Lay_QRCode->setObjectName(QStringLiteral("Lay_QRCode"));
    auto* qr = new QVBoxLayout(Lay_QRCode);
    FQRCode = new TKvQRCode(Lay_QRCode);
    FQRCode->setObjectName(QStringLiteral("Lay_QRCode_Content"));
    FQRCode->setFixedSize(160, 160);
    qr->addWidget(FQRCode);
    main->addWidget(Lay_QRCode);
    box->addLayout(main, 1);

    // The key, its tips and its help button share one container for the same reason: Apply hides
    // them together for projects that are not for phones.
    Lay_Key = new QWidget(this);
    Lay_Key->setObjectName(QStringLiteral("Lay_Key"));
    auto* key = new QVBoxLayout(Lay_Key);
    key->setContentsMargins(0, 0, 0, 0);
    Lab_Tips = new QLabel(Lay_Key);
    Lab_Tips->setObjectName(QStringLiteral("Lab_Tips"));
    Lab_Tips->setWordWrap(true);
    key->addWidget(Lab_Tips);
    auto* keyRow = new QHBoxLayout;
    auto* lblInfo = new QLabel(Lay_Key);
    lblInfo->setObjectName(QStringLiteral("Lbl_Info"));
    Edt_Key = new QLineEdit(Lay_Key);
    Edt_Key->setObjectName(QStringLiteral("Edt_Key"));
    Edt_Key->setReadOnly(true);
    Btn_CopyKey = button("Btn_CopyKey");
    Lab_Help = button("Lab_Help");
    // Flat, so that this button looks like a text link beside the key.
    Lab_Help->setFlat(true);
    keyRow->addWidget(lblInfo);
    keyRow->addWidget(Edt_Key, 1);
    keyRow->addWidget(Btn_CopyKey);
    keyRow->addWidget(Lab_Help);
    key->addLayout(keyRow);
    box->addWidget(Lay_Key);

    auto* bottom = new QHBoxLayout;
    Btn_Helper = button("Btn_Helper");
    Btn_Close = button("Btn_Close");
    bottom->addWidget(Btn_Helper);
    bottom->addStretch();
    bottom->addWidget(Btn_Close);
    box->addLayout(bottom);
    // The dialog brings its own Close and help buttons, so no standard ones are requested and the
    // bottom bar is hidden. Return and Escape are left to the base class.
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StReturn) | StEscape, false);
    BottomBar()->hide();
    SetFormCanClose(true);

    connect(Btn_CopyKey, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(Edt_Key->text());
        TToast::ShowToast(MessageTexts[msgCloudCopyURLSuccess]);
    });
    connect(Btn_CopyHtmlURL, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(FShareURL);
        TToast::ShowToast(MessageTexts[msgCloudCopyURLSuccess]);
    });
    // The address comes from the service: only a web address reaches the browser.
    connect(Btn_CheckHtml, &QPushButton::clicked, this, [this] {
        if (!OpenWebAddress(FShareURL))
            TToast::ShowToast(MessageTexts[msgCloudUnsafeAddress]);
    });
    connect(Btn_Helper, &QPushButton::clicked, this,
            [] { ShellOpenEx(WireAddress(TWireAddress::CloudProjectHelp), false); });
    connect(Lab_Help, &QPushButton::clicked, this,
            [] { ShellOpenEx(WireAddress(TWireAddress::CloudProjectHelp), false); });
    connect(Btn_Close, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(Btn_OptionSetting, &QPushButton::clicked, this, &TFrm_ReleaseAlert::OpenOptions);
    connect(Btn_ResetUrl, &QPushButton::clicked, this, &TFrm_ReleaseAlert::ResetLink);
    connect(Btn_Review, &QPushButton::clicked, this, [this] {
        // Three routes: a team project goes to the hook if one is installed, a personal project to
        // the publish manager's review form, and a team project without a hook to the review
        // dialog opened here.
        if (FIsTeamProject && Hooks().NotifyReview) {
            Hooks().NotifyReview(FProjectManager, FIsTeamProject, FProjectID, FSharePassword, FShareURL);
            return;
        }
        // Built at the click from the current fields, so a password changed in the options or a
        // freshly reset address appears in the note.
        TCloudProjectInfo info;
        info.ID = FProjectID;
        info.Name = FName;
        info.Password = FSharePassword;
        info.ShareURL = FShareURL;
        info.platform = FProjectPlatForm;
        if (!FIsTeamProject) {
            TPublishManager::ShowReviewForm(this, info);
            return;
        }
        // The team project's reviewers start as its contributors.
        TForm_SendReview dialog(this);
        dialog.SetTeamProjectInfo(info);
        dialog.exec();
    });
}

void TFrm_ReleaseAlert::InitStringResource()
{
    SetTitle(MessageTexts[msgPrompt]);
    Txt_Msg->setText(MessageTexts[msgCloudPublishCompleted]);
    // These two labels have no member variable and are found by object name. The names must match
    // those given in the constructor; if they differ, the caption silently stays empty.
    if (auto* l = findChild<QLabel*>(QStringLiteral("Lab_HtmlURL")))
        l->setText(MessageTexts[msgCloudURL]);
    if (auto* l = findChild<QLabel*>(QStringLiteral("Lbl_Info")))
        l->setText(MessageTexts[msgCloudPublishMatchKey]);
    Btn_CheckHtml->setText(MessageTexts[msgCloudViewProject]);
    Btn_OptionSetting->setText(MessageTexts[msgExportHtmlPreviewOptions] + QStringLiteral("..."));
    Btn_Review->setText(MessageTexts[msgEnterpriseProjectNotifyReview]);
    Btn_CopyHtmlURL->setText(MessageTexts[msgCloudCopyURL]);
    Btn_ResetUrl->setText(MessageTexts[msgCloudResetURL]);
    Lab_Tips->setText(MessageTexts[msgCloudPublishAfterTips]);
    Btn_CopyKey->setText(MessageTexts[msgCopy]);
    Lab_Help->setText(MessageTexts[msgCloudPublishClickHereToCheckHelp]);
    Btn_Helper->setText(MessageTexts[msgHelp]);
    Btn_Close->setText(MessageTexts[msgClose]);
}

// The one place that changes the address after publishing: it keeps the copied and opened value,
// the visible text and the scanned code the same.
void TFrm_ReleaseAlert::SetShareURL(const QString& AValue)
{
    FShareURL = AValue;
    Edt_HtmlURL->setText(AValue);
    FQRCode->SetText(AValue);
}

// Fills the dialog from the publish result and must run before exec. The platform decides the
// layout, and the stored fields feed the button handlers later.
void TFrm_ReleaseAlert::Apply(const TPublishProjectParam& AParam, const TSubmitProc& ASubmit)
{
    const bool phone = IsMobilePlatform(AParam.Platform);
    // Web, desktop and free-size projects have no phone code to scan.
    Lay_QRCode->setVisible(phone);
    Separator->setVisible(phone);
    // The scan code needs height: 450 plus the margins for a phone project, 300 plus the margins
    // for others. The width stays as it is.
    resize(width(), (phone ? 450 : 300) + KMarginTop + KMarginBottom);
    Edt_Key->setText(AParam.Key);
    Edt_HtmlURL->setText(AParam.URL);
    FProjectID = AParam.ID;
    FSharePassword = AParam.Password;
    FName = AParam.Name;
    FIsTeamProject = AParam.IsTeamProject;
    FProjectPlatForm = AParam.Platform;
    Lay_Key->setVisible(phone);
    // Follows the direct fill of Edt_HtmlURL above, so the box ends up showing ShareURL, the same
    // address that is copied and encoded.
    SetShareURL(AParam.ShareURL);
    FSubmitProc = ASubmit;
    // The comparison ignores case and surrounding spaces, so " demo " also hides the settings
    // button.
    Btn_OptionSetting->setVisible(AParam.Key.trimmed().toUpper() != QLatin1String("DEMO"));
}

// Blocks until the dialog is closed. The dialog lives on the stack, which is why late replies must
// check that it still exists.
void TFrm_ReleaseAlert::Show(TProjectManager* AProjectManager, const TPublishProjectParam& AParam,
                             const TSubmitProc& ASubmit)
{
    TFrm_ReleaseAlert dialog(GetMainForm(), AProjectManager);
    dialog.Apply(AParam, ASubmit);
    dialog.exec();
}

// Passes the current state to a fresh settings dialog and takes the result back only when it was
// accepted. After a cancel neither the saved options nor FSharePassword change.
void TFrm_ReleaseAlert::OpenOptions()
{
    TForm_ShareOptions options(this);
    options.SetProjectManager(FProjectManager);
    options.FSubmitProc = FSubmitProc;
    options.FProjectID = FProjectID;
    options.SetSharePassword(FSharePassword);
    options.SetProjectPlatform(FProjectPlatForm);
    options.exec();
    if (options.ModalResult() == mrOk || options.ModalResult() == mrYes) {
        options.SaveOption();
        // Trimmed in the same way as in Submit, so the password kept here equals the one that was
        // sent.
        FSharePassword = options.GetSharePassword().trimmed();
    }
}

// Requests a new address by one of three routes: the network class for personal projects, the hook
// for team projects if it is installed, and otherwise the sync manager. All of them end in the
// same handler.
void TFrm_ReleaseAlert::ResetLink()
{
    QPointer<TFrm_ReleaseAlert> self(this);
    const auto done = [self](int ACode, const QString& AMessage, const QString& ANewURL, const QString& AKey) {
        if (!self)
            return;
        // Code 0 means success. With any other code the message is shown, and the old address and
        // key stay on display.
        if (ACode != 0) {
            TToast::ShowToast(AMessage);
            return;
        }
        // The reset returns a new key along with the address, so both are replaced together;
        // otherwise the dialog would pair the new address with the old key.
        self->Edt_Key->setText(AKey);
        self->SetShareURL(ANewURL);
        TToast::ShowToast(MessageTexts[msgCloudResetURLSucceedHint]);
    };
    if (!FIsTeamProject) {
        CloudProjectManager()->Net()->ResetProjectURL(this, FProjectID,
                                                      [done](const TCloudProjectResetURLCallBackInfo& AInfo) {
                                                          done(AInfo.Code, AInfo.ServerMessage, AInfo.URL, AInfo.Key);
                                                      });
        return;
    }
    if (Hooks().ResetShareLink) {
        Hooks().ResetShareLink(this, FProjectID, done);
        return;
    }
    // This call reports one record, so the lambda unpacks it into the four values that the shared
    // handler expects.
    TSyncManager::ResetCloudURL(this, FProjectID, [done](const TCloudProjectResetURLCallBackInfo& AInfo) {
        done(AInfo.Code, AInfo.ServerMessage, AInfo.URL, AInfo.Key);
    });
}

#include "moc_FormShareOptions.cpp"
