/*
 * Offers an update in two forms that share the stored skip choice. The dialog shows the release
 * notes and, on request, swaps to a download page; a finished file has its MD5 compared when the
 * entity carries one, and its path is then kept for the caller with mrOk. FDownload tells whether
 * a transfer is running, and every way out of the dialog depends on it. The notice is a child
 * widget that timers slide up from the form's bottom edge, and it leaves the update itself to a
 * callback.
 */
#include "online/FormUpdate.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "cloud/personal/UPublishManager.h"
#include "online/UWireAbstractTemplate.h"

namespace {

// The user's skip choice, kept at once.
void SkipVersion(const QString& AVersion)
{
    // Holds a single version, so skipping a newer one replaces the earlier choice. Both the dialog
    // and the notice come through here.
    GetAppOption()->GetUpdate()->NoneAlertVersion = AVersion;
    GetAppOption()->Save();
}

} // namespace

// ---- update dialog ------------------------------------------------------------------------

TUpdateForm::TUpdateForm(QWidget* AParent, const TUpdateEntity& AEntity) : TFrm_Dialog(AParent), FEntity(AEntity)
{
    setObjectName(QStringLiteral("UpdateForm"));
    auto* body = new QWidget(ContentArea());
    ContentArea()->layout()->addWidget(body);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 12, 24, 12);

    Lay_UpdateInfo = new QWidget(body);
    Lay_UpdateInfo->setObjectName(QStringLiteral("Lay_UpdateInfo"));
    auto* info = new QVBoxLayout(Lay_UpdateInfo);
    info->setContentsMargins(0, 0, 0, 0);
    Lbl_Version = new QLabel(Lay_UpdateInfo);
    Lbl_Version->setObjectName(QStringLiteral("Lbl_Version"));
    Lbl_Version->setWordWrap(true);
    Mem_Content = new QPlainTextEdit(Lay_UpdateInfo);
    Mem_Content->setObjectName(QStringLiteral("Mem_Content"));
    Mem_Content->setReadOnly(true);
    chk_AutoUpdate = new QCheckBox(Lay_UpdateInfo);
    chk_AutoUpdate->setObjectName(QStringLiteral("chk_AutoUpdate"));
    // Set before the toggled handler is connected, so showing the stored value does not save the
    // options again.
    chk_AutoUpdate->setChecked(GetAppOption()->GetUpdate()->IsCheckUpdate);
    auto* infoButtons = new QHBoxLayout;
    btn_UpdateNow = new QPushButton(Lay_UpdateInfo);
    btn_UpdateNow->setObjectName(QStringLiteral("btn_UpdateNow"));
    btn_UpdateNow->setDefault(true);
    Btn_GotoHomePage = new QPushButton(Lay_UpdateInfo);
    Btn_GotoHomePage->setObjectName(QStringLiteral("Btn_GotoHomePage"));
    Btn_SkipThisVersion = new QPushButton(Lay_UpdateInfo);
    Btn_SkipThisVersion->setObjectName(QStringLiteral("Btn_SkipThisVersion"));
    infoButtons->addWidget(chk_AutoUpdate);
    infoButtons->addStretch(1);
    infoButtons->addWidget(btn_UpdateNow);
    infoButtons->addWidget(Btn_GotoHomePage);
    infoButtons->addWidget(Btn_SkipThisVersion);
    info->addWidget(Lbl_Version);
    info->addWidget(Mem_Content, 1);
    info->addLayout(infoButtons);
    layout->addWidget(Lay_UpdateInfo, 1);

    Lay_Download = new QWidget(body);
    Lay_Download->setObjectName(QStringLiteral("Lay_Download"));
    auto* download = new QVBoxLayout(Lay_Download);
    Lbl_downloading = new QLabel(Lay_Download);
    Lbl_downloading->setObjectName(QStringLiteral("Lbl_downloading"));
    Prg_Downlading = new QProgressBar(Lay_Download);
    Prg_Downlading->setObjectName(QStringLiteral("Prg_Downlading"));
    Prg_Downlading->setRange(0, 100);
    Btn_cancel = new QPushButton(Lay_Download);
    Btn_cancel->setObjectName(QStringLiteral("Btn_cancel"));
    download->addStretch(1);
    download->addWidget(Lbl_downloading);
    download->addWidget(Prg_Downlading);
    download->addWidget(Btn_cancel, 0, Qt::AlignRight);
    download->addStretch(1);
    layout->addWidget(Lay_Download, 1);
    // The two pages share one layout and only one is visible at a time; UpdateNow swaps them.
    Lay_Download->hide();

    connect(chk_AutoUpdate, &QCheckBox::toggled, this, [](bool AOn) {
        GetAppOption()->GetUpdate()->IsCheckUpdate = AOn;
        GetAppOption()->Save();
    });
    connect(Btn_GotoHomePage, &QPushButton::clicked, this, [this] { GotoHomePage(); });
    connect(Btn_SkipThisVersion, &QPushButton::clicked, this, [this] {
        SkipVersion(FEntity.Version);
        SetModalResult(mrCancel);
    });
    connect(btn_UpdateNow, &QPushButton::clicked, this, [this] { UpdateNow(); });
    connect(Btn_cancel, &QPushButton::clicked, this, [this] {
        // Nothing is left to cancel when no transfer runs and none has succeeded, for instance
        // after a failure.
        if (!FDownload && !FSucceeded)
            return;
        // The transfer goes on while the question is open. It is ended before the dialog closes,
        // so reject would find nothing running and not ask a second time.
        if (ConfirmCancel()) {
            CancelDownload();
            SetModalResult(mrCancel);
        } else if (FSucceeded) {
            // The file arrived while the question was open and the user chose to keep it, so the
            // dialog ends as a success.
            SetModalResult(mrOk);
        }
    });

    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    SetFormCanClose(true);
    resize(760, 500);
    Lbl_Version->setText(FEntity.Message);
    Mem_Content->setPlainText(FEntity.ReleaseNotes(true));
}

void TUpdateForm::InitStringResource()
{
    SetTitle(MessageTexts[msgUpdate]);
    chk_AutoUpdate->setText(MessageTexts[msgUpdateStartupAlertUpdate]);
    Btn_SkipThisVersion->setText(MessageTexts[msgUpdateSkipThisVersion]);
    btn_UpdateNow->setText(MessageTexts[msgUpdateUpdateNow]);
    Btn_GotoHomePage->setText(MessageTexts[msgUpdateDownloadOnHomePage]);
    Btn_cancel->setText(MessageTexts[msgCancel]);
}

void TUpdateForm::reject()
{
    // Closing while the file comes asks first; No keeps both the dialog and the download.
    if (FDownload && !ConfirmCancel())
        return;
    // Harmless without a transfer, so this covers both a confirmed cancel and a plain close.
    CancelDownload();
    TFrm_Dialog::reject();
}

bool TUpdateForm::ConfirmCancel()
{
    // The answer comes back through AlertModalResult, so it has to be read before another alert
    // can overwrite it.
    TAlert::YesNo(MessageTexts[msgUpdateCancelDownloadingAlert]);
    return AlertModalResult == mrYes;
}

bool TUpdateForm::CancelDownload()
{
    // Makes the call repeatable: a second one finds null and only returns false.
    if (!FDownload)
        return false;
    // Freeing the transfer cancels it: none of its closures runs afterwards.
    delete FDownload.data();
    FDownload = nullptr;
    return true;
}

void TUpdateForm::GotoHomePage()
{
    OpenWebAddress(FEntity.DownloadWebURL);
    // Closing with mrCancel tells the caller that there is no file to use. Failed downloads end
    // here too.
    SetModalResult(mrCancel);
}

void TUpdateForm::UpdateNow()
{
    Lay_UpdateInfo->hide();
    Lay_Download->show();
    SetTitle(MessageTexts[msgDownload]);
    Lbl_downloading->setText(MessageTexts[msgReadyDownload] + QStringLiteral(" Wirefold ") + FEntity.Version
                             + QStringLiteral("..."));
    // Ends an earlier transfer before FDownload is overwritten; otherwise it would run on unseen
    // and write to the same folder.
    CancelDownload();
    // Creates missing parent folders as well and accepts a folder that already exists.
    QDir().mkpath(GetUpdateFolder());
    const QString target = QDir(GetUpdateFolder()).filePath(FEntity.FileName());
    // The common end of every failure: forget the transfer, show the reason, then open the web
    // page and close the dialog. The closures below hold copies of it, because UpdateNow returns
    // before they run.
    const auto failed = [this](const QString& AText) {
        // Cleared before the alert, so that closing the dialog meanwhile does not ask about a
        // transfer that is already over.
        FDownload = nullptr;
        TAlert::Ok(AText);
        GotoHomePage();
    };
    if (!IsFetchableAddress(FEntity.DownloadURL)) {
        failed(MessageTexts[msgUpdateDownloadError]);
        return;
    }
    QString url = PrepareQueryURL(FEntity.DownloadURL);
    AppendQueryPair(url, QStringLiteral("clientversion"), ClientVersion(), false);
    // The dialog is the parent, so the transfer cannot outlive the object its closures point to.
    FDownload = new TFileDownload(this);
    FDownload->Download(
        url, target,
        [this, failed](const QString& AFileName) {
            // Only the pointer is cleared, since the transfer is still running this closure and
            // must not be deleted from inside it.
            FDownload = nullptr;
            // Only a file that matches its published digest is handed on.
            if (!FEntity.MD5.isEmpty() && FileMD5(AFileName).compare(FEntity.MD5, Qt::CaseInsensitive) != 0) {
                // Removed before the message appears, so the rejected file does not stay in the
                // update folder. The comparison ignores case because hex digits may be written
                // either way.
                QFile::remove(AFileName);
                failed(MessageTexts[msgUpdateDigestMismatch]);
                return;
            }
            // The path and the success flag are set before the dialog closes, as the caller reads
            // SavePath after mrOk.
            FSavePath = AFileName;
            FSucceeded = true;
            SetModalResult(mrOk);
        },
        [failed](const QString&) { failed(MessageTexts[msgUpdateDownloadError]); },
        [this](int APercent) {
            Prg_Downlading->setValue(APercent);
            Lbl_downloading->setText(MessageTexts[msgDownload] + QStringLiteral(" Wirefold ") + FEntity.Version
                                     + QStringLiteral(",  ") + QString::number(APercent) + u'%');
        });
}

// ---- minor-update notice -------------------------------------------------------------------

TFrame_MinorVersionUpdate::TFrame_MinorVersionUpdate(QWidget* AForm) : QWidget(AForm)
{
    setObjectName(QStringLiteral("Frame_MinorVersionUpdate"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#Frame_MinorVersionUpdate { background: #404040; } QLabel { color: white; }"
                                 " QPushButton[flat=\"true\"] { color: #41C7D6; border: none; }"));
    resize(KWidth, KHeight);
    Lab_Info = new QLabel(this);
    Lab_Info->setGeometry(16, 10, 250, 22);
    Lab_recommand = new QLabel(this);
    Lab_recommand->setObjectName(QStringLiteral("Lab_recommand"));
    Lab_recommand->setGeometry(16, 34, 250, 22);
    Lab_IgnoreThis = new QPushButton(this);
    Lab_IgnoreThis->setObjectName(QStringLiteral("Lab_IgnoreThis"));
    Lab_IgnoreThis->setFlat(true);
    Lab_IgnoreThis->setGeometry(10, 58, 140, 24);
    Lab_ViewNotes = new QPushButton(this);
    Lab_ViewNotes->setObjectName(QStringLiteral("Lab_ViewNotes"));
    Lab_ViewNotes->setFlat(true);
    Lab_ViewNotes->setGeometry(150, 58, 120, 24);
    Rect_UpdateButton = new QPushButton(this);
    Rect_UpdateButton->setObjectName(QStringLiteral("Rect_UpdateButton"));
    // Starts at 400 - 116 = 284 and is 100 wide, which leaves 16 to the right edge.
    Rect_UpdateButton->setGeometry(KWidth - 116, 28, 100, 32);
    Mem_Notes = new QPlainTextEdit(this);
    Mem_Notes->setObjectName(QStringLiteral("Mem_Notes"));
    Mem_Notes->setReadOnly(true);
    // Lies just below the collapsed notice, from 90 to 234, and so comes into view only when
    // ViewNotes grows the height to 244, with 10 left underneath.
    Mem_Notes->setGeometry(10, KHeight, KWidth - 20, KNotesHeight - KHeight - 10);
    Mem_Notes->hide();
    Timer_FormAni = new QTimer(this);
    Timer_FormAni->setInterval(1);
    Timer_NotesAni = new QTimer(this);
    Timer_NotesAni->setInterval(1);
    // Each timeout is one step; the timer stops itself once Tick reports that the resting place is
    // reached. The notes timer works alike with larger steps.
    connect(Timer_FormAni, &QTimer::timeout, this, [this] {
        if (!Tick(4))
            Timer_FormAni->stop();
    });
    connect(Timer_NotesAni, &QTimer::timeout, this, [this] {
        if (!Tick(10))
            Timer_NotesAni->stop();
    });
    connect(Lab_IgnoreThis, &QPushButton::clicked, this, [this] { IgnoreThis(); });
    connect(Lab_ViewNotes, &QPushButton::clicked, this, [this] { ViewNotes(); });
    // The callback may be unset, and calling an empty std::function would throw.
    connect(Rect_UpdateButton, &QPushButton::clicked, this, [this] {
        if (FOnImmediateUpdate)
            FOnImmediateUpdate();
    });
    Lab_Info->setText(MessageTexts[msgUpdateMinorInfo]);
    Lab_IgnoreThis->setText(MessageTexts[msgUpdateMinorIgnoreThisVersion]);
    Lab_ViewNotes->setText(MessageTexts[msgUpdateMinorViewNotes]);
    Rect_UpdateButton->setText(MessageTexts[msgUpdateUpdateNow]);
    // Stays hidden until AniShow, even if the form is shown first.
    hide();
}

void TFrame_MinorVersionUpdate::SetUpdateEntity(const TUpdateEntity& AEntity)
{
    FEntity = AEntity;
    // The rating is held between 1 and 5 characters: 0 shows one, 3 shows three and 9 shows five.
    Lab_recommand->setText(MessageTexts[msgUpdateMinorRecommandInfo] + u' ' + QString(qBound(1, AEntity.Stars, 5), QChar(0x2605)));
    Mem_Notes->setPlainText(AEntity.ReleaseNotes(false));
}

void TFrame_MinorVersionUpdate::AniShow()
{
    QWidget* form = parentWidget();
    if (!form)
        return;
    // Starts fully out of sight with 30 left at the right side. In a form of 1000 by 700 the
    // notice begins at x 570, y 700.
    move(form->width() - width() - 30, form->height());
    show();
    raise();
    Timer_FormAni->start();
}

bool TFrame_MinorVersionUpdate::Tick(int AStep)
{
    QWidget* form = parentWidget();
    if (!form)
        return false;
    // Worked out anew at each step, so a form resized during the slide is respected. With a form
    // height of 700 the collapsed notice stops at 560, the open one at 700 - 244 - 50 = 406.
    const int stop = form->height() - height() - 50;
    if (y() <= stop) {
        KeepInside();
        return false;
    }
    // qMax prevents overshooting: when opening the notes, steps of 10 lead from 560 to 410, and
    // the next one ends at 406 rather than 400.
    move(x(), qMax(stop, y() - AStep));
    if (y() <= stop) {
        KeepInside();
        return false;
    }
    return true;
}

// Corrects only what lies too far down or right. If the form narrows from 1000 to 800, x goes from
// 570 to 370; in a form that grew, the notice stays where it is.
void TFrame_MinorVersionUpdate::KeepInside()
{
    QWidget* form = parentWidget();
    if (!form)
        return;
    QPoint at = pos();
    if (at.y() + height() + 50 > form->height())
        at.setY(form->height() - height() - 50);
    if (at.x() + width() + 30 > form->width())
        at.setX(form->width() - width() - 30);
    move(at);
}

void TFrame_MinorVersionUpdate::ViewNotes()
{
    // The notice grows downwards, so its lower part first reaches beyond the form; the timer then
    // slides it up to the new, higher stop.
    resize(width(), KNotesHeight);
    Mem_Notes->show();
    Timer_NotesAni->start();
}

void TFrame_MinorVersionUpdate::IgnoreThis()
{
    // An important update is ignored only after a second thought.
    if (FEntity.Stars >= 4) {
        // Ratings of 4 and above ask first, and any answer but Yes leaves both the notice and the
        // options untouched.
        TAlert::YesNo(MessageTexts[msgUpdateMinorIgnoreAlert]);
        if (AlertModalResult != mrYes)
            return;
    }
    SkipVersion(FEntity.Version);
    Close();
}

void TFrame_MinorVersionUpdate::Close()
{
    hide();
    // Stops the slide at once, so no tick moves the notice while it waits to be freed.
    Timer_FormAni->stop();
    Timer_NotesAni->stop();
    // The delay lets the click handler that led here return first. The QPointer covers the case
    // that the form has destroyed the notice in the meantime.
    CallByTimeOut(100, [self = QPointer<TFrame_MinorVersionUpdate>(this)] {
        if (self)
            self->deleteLater();
    }, this);
}

#include "moc_FormUpdate.cpp"
