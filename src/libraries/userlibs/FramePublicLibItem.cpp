/*
 * Drives one row for a public library: its texts, its picture, the subscribe link and the preview
 * link. The picture takes two steps: RequestThumb starts a download and a timer, and the timer's
 * LoadThumb looks for the finished file and has it read. Subscribing goes through the sync object,
 * whose answer makes the row read the library's flags and texts again. The row only borrows the
 * library pointer, and answers that come after the row is destroyed are dropped.
 */
#include "libraries/userlibs/FramePublicLibItem.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "editor/inspector/UInteractiveTargetComTreeSelector.h"
#include "libraries/userlibs/UUserLibAssets.h"
#include "libraries/userlibs/UUserLibDialogParts.h"
#include "libraries/userlibs/UUserLibManager.h"
#include "libraries/userlibs/UUserLibSync.h"

namespace {
TClickLabel* LinkLabel(QWidget* AParent, const char* AName)
{
    auto* label = new TClickLabel(AParent);
    label->setObjectName(QLatin1String(AName));
    label->setCursor(Qt::PointingHandCursor);
    label->SetIsLink(true);
    label->SetIsUnderLineAlways(true);
    label->SetLinkColor(0xFFFE4066);
    label->SetFontNormalColor(0xFF000000);
    return label;
}

// Empty while no group is loaded, which callers take as "no thumbnail to wait for". The library is
// dereferenced, so they check it for null first.
QString PublicThumbOf(const TWireUserLibAsset* ALib)
{
    TWireUserLibGroup* group = UserLibManager().LoadedGroup();
    return group ? group->PublicThumbFile(ALib->Info.LibID) : QString();
}
} // namespace

// One function shared by all rows, returned by reference so that it can be assigned. It starts
// empty, and a hook once set stays until it is replaced.
std::function<void(const QString&)>& TFrame_PublicLibItem::OpenURLHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

TFrame_PublicLibItem::TFrame_PublicLibItem(QWidget* AParent) : QWidget(AParent)
{
    const TLibRowParts parts = MakeLibRow(this, "Img_IsDownload", QStringLiteral("\u2714"), "Lab_ShareCount");
    Img_Thumb = parts.Thumb;
    Img_IsDownload = parts.Badge;
    Lab_Name = parts.Name;
    Lab_Description = parts.Description;
    Lab_OwnerTitle = parts.OwnerTitle;
    Lab_OwnerEmail = parts.OwnerEmail;
    Lab_ShareCount = parts.ShareCount;
    // The shared row layout brings a share count, which the user's own library rows fill in; here
    // it stays unused.
    Lab_ShareCount->hide();
    Lab_Subscrib = LinkLabel(this, "Lab_Subscrib");
    Lab_Preview = LinkLabel(this, "Lab_Preview");
    parts.Top->addWidget(Lab_Subscrib);
    parts.Top->addWidget(Lab_Preview);

    Timer_LoadThumb = new QTimer(this);
    Timer_LoadThumb->setObjectName(QStringLiteral("Timer_LoadThumb"));
    // Looks for the downloaded file five times a second while the timer runs.
    Timer_LoadThumb->setInterval(200);
    connect(Timer_LoadThumb, &QTimer::timeout, this, [this] { LoadThumb(); });
    connect(Lab_Subscrib, &TClickLabel::Clicked, this, [this] { SubscribeClicked(); });
    connect(Lab_Preview, &TClickLabel::Clicked, this, [this] { PreviewClicked(); });
    InitStringResource();
}

void TFrame_PublicLibItem::InitStringResource()
{
    Lab_OwnerTitle->setText(MessageTexts[msgUserLibOwner]);
    Lab_Subscrib->setText(MessageTexts[msgUserLibDownloadPublicLibs]);
    Lab_Preview->setText(MessageTexts[msgPreview] + QStringLiteral("..."));
}

void TFrame_PublicLibItem::SetUserLib(TWireUserLibAsset* ALib)
{
    FUserLib = ALib;
    // A row given another library may ask for a thumbnail again, and the timer must not go on
    // polling for the previous one.
    FThumbAsked = false;
    Timer_LoadThumb->stop();
    LoadLibInfo();
    UpdateSubscribeState();
}

void TFrame_PublicLibItem::RequestThumb()
{
    // Without an address from the service no thumbnail is coming.
    if (FThumbAsked || !FUserLib || FUserLib->Info.ThumbURL.isEmpty() || PublicThumbOf(FUserLib).isEmpty())
        return;
    // Set only after the checks above, so a call made before a group is loaded can be repeated
    // later. If the file is already there no download starts, but the timer still runs and its
    // first tick shows it.
    FThumbAsked = true;
    if (!QFileInfo::exists(PublicThumbOf(FUserLib)))
        UserLibManager().Sync().FetchPublicThumb(FUserLib->Info.LibID, FUserLib->Info.ThumbURL);
    Timer_LoadThumb->start();
}

// Covers three stages: not asked for yet, waiting for the file, and reading the file found.
bool TFrame_PublicLibItem::IsWaitingForThumb() const
{
    // Not yet in view counts: its thumbnail is still to come.
    const bool coming = FUserLib && !FUserLib->Info.ThumbURL.isEmpty() && !PublicThumbOf(FUserLib).isEmpty();
    return Timer_LoadThumb->isActive() || FThumbReading || (coming && !FThumbAsked);
}

void TFrame_PublicLibItem::LoadLibInfo()
{
    if (!FUserLib)
        return;
    const TWireUserLibInfo& info = FUserLib->Info;
    Lab_Name->setText(info.Name);
    Lab_Description->setText(info.Description);
    // The label named for an address shows the owner's name here.
    Lab_OwnerEmail->setText(info.OwnerName);
    // The library's own picture, else the public one, else the drawn one until one is read.
    Img_Thumb->setPixmap(QPixmap::fromImage(LoadBitmapFromResourceKey(QStringLiteral("userlib_thumb"))));
    const QString publicThumb = PublicThumbOf(FUserLib);
    // Candidates in order of preference. With both files present the list is own, public; with
    // neither it is empty and the drawn picture set above stays.
    QStringList files;
    if (QFileInfo::exists(FUserLib->GetThumbFile()))
        files << FUserLib->GetThumbFile();
    if (!publicThumb.isEmpty() && QFileInfo::exists(publicThumb))
        files << publicThumb;
    ShowFirstThumb(files);
}

// Tries the files one after another: if the first of two can't be shown, the callback calls this
// again with the second alone, and if that fails too, with an empty list, which ends the reading
// state and leaves the picture as it was.
void TFrame_PublicLibItem::ShowFirstThumb(QStringList AFiles)
{
    FThumbReading = !AFiles.isEmpty();
    if (AFiles.isEmpty())
        return;
    // Only the latest read answers: an overtaken one is dropped.
    const QPointer<TFrame_PublicLibItem> self(this);
    ShowLibRowThumb(Img_Thumb, AFiles.front(), [self, AFiles](bool AShown) mutable {
        if (!self)
            return;
        // Cleared before the next try, which sets it again if a file is left.
        self->FThumbReading = false;
        if (!AShown)
            self->ShowFirstThumb(AFiles.mid(1));
    });
}

void TFrame_PublicLibItem::UpdateSubscribeState()
{
    if (!FUserLib)
        return;
    const bool subscribed = FUserLib->Info.IsAddPublicLib;
    Img_IsDownload->setVisible(subscribed);
    Lab_Subscrib->setText(MessageTexts[subscribed ? msgUserLibRemovePublicLibs : msgUserLibDownloadPublicLibs]);
}

void TFrame_PublicLibItem::LoadThumb()
{
    const QString file = FUserLib ? PublicThumbOf(FUserLib) : QString();
    if (file.isEmpty()) {
        Timer_LoadThumb->stop();
        return;
    }
    // Not there yet: the timer keeps running and the next tick looks again.
    if (!QFileInfo::exists(file))
        return;
    // The file comes whole: read aside, shown when read.
    Timer_LoadThumb->stop();
    ShowFirstThumb({file});
    // A library with a folder on disk also gets the picture as its own, so LoadLibInfo finds it
    // first next time.
    if (QFileInfo(FUserLib->GetPath()).isDir()) {
        try {
            CopyFileForce(file, FUserLib->GetThumbFile());
        } catch (const Exception& e) {
            // The row shows the picture all the same; the library keeps its old one.
            TLogger::GetInstance()->Warn(QStringLiteral("Public library thumbnail not copied: ") + e.Message());
        }
    }
    Timer_LoadThumb->stop();
}

void TFrame_PublicLibItem::Shade(bool AShow)
{
    if (ShowShade)
        ShowShade(AShow);
}

void TFrame_PublicLibItem::SubscribeClicked()
{
    if (!FUserLib)
        return;
    Shade(true);
    // Remembered from before the request, because the flag may have changed when the answer comes.
    // The toast must name what was asked for: a row that was subscribed at the click reports a
    // removal.
    const bool subscribed = FUserLib->Info.IsAddPublicLib;
    const QPointer<TFrame_PublicLibItem> self(this);
    const auto done = [self, subscribed](const TUserLibSyncCallBackInfo& AInfo) {
        if (!self)
            return;
        self->Shade(false);
        if (AInfo.Code != 0) {
            TToast::ShowToast(AInfo.ServerMessage);
        } else {
            TToast::ShowToast(MessageTexts[subscribed ? msgUserLibRemovePublicLibSucceedHint : msgUserLibDOwnloadPublicLibSucceedHint]);
        }
        // Runs after a failure too, so the row shows the state the library really has.
        self->LoadLibInfo();
        self->UpdateSubscribeState();
    };
    TWireUserLibSync& sync = UserLibManager().Sync();
    if (subscribed)
        sync.RemovePublicLib(FUserLib->Info.ID, FUserLib->Info.LibID, done);
    else
        sync.DownloadPublicLib(FUserLib->Info.ID, FUserLib->Info.LibID, done);
}

void TFrame_PublicLibItem::PreviewClicked()
{
    if (!FUserLib)
        return;
    // The address comes from the service: only a web address is handed to the desktop.
    const QUrl url(FUserLib->Info.PreviewURL);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        TLogger::GetInstance()->Warn(QStringLiteral("Public library preview address refused: ") + FUserLib->Info.PreviewURL);
        return;
    }
    if (OpenURLHook())
        OpenURLHook()(url.toString());
    else
        QDesktopServices::openUrl(url);
}

#include "moc_FramePublicLibItem.cpp"
