// Pictures pasted into the page: image files named on the clipboard and a picture held
// on it. Text and component sheets are pasted by the edit commands.
#include "app/FormMain.h"
#include "app/FormMainHelper.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/USysUtils.h"
#include "components/kinds/UWireImages.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWorkerCanvas.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace {
// The sixth picture ends the paste with a hint; the first five stay.
constexpr int kMaxPastedImages = 5;
// Shift to the right and down for each further picture, so that they don't cover one another
// fully.
constexpr qreal kPastedImageStep = 12;

// A new file in the temp folder with a fresh name and the given extension (with its dot).
QString NewTempName(const QString& AExtension)
{
    // mkpath makes the missing folders and succeeds when the folder is already there.
    QDir().mkpath(GetTempFolder());
    return QDir(GetTempFolder()).filePath(NewGuidStr() + AExtension);
}
} // namespace

// Gives the local paths on the clipboard in their order there. Web addresses are skipped, and a
// clipboard without file names gives an empty list.
QStringList GetClipboardFileNames()
{
    QStringList names;
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasUrls())
        return names;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            names << url.toLocalFile();
    return names;
}

// Judges by the suffix alone: 1 MB for jpg, 2 MB for png, no limit for others. The limit itself
// still passes, so a jpg of 1048576 bytes is accepted and one of 1048577 is refused with a
// message.
bool ImageFileSizeAllowed(const QString& AFileName)
{
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    const int megabytes = ext == QLatin1String("jpg") ? 1 : ext == QLatin1String("png") ? 2 : 0;
    if (megabytes == 0 || QFileInfo(AFileName).size() <= qint64(megabytes) * 1024 * 1024)
        return true;
    TAlert::Ok(MessageTexts[msgImageFileSizeTooLarge].replace(QLatin1String("%d"), QString::number(megabytes)));
    return false;
}

// The result tells whether the clipboard named a picture file, not whether one was placed; what
// was placed is in ACreated. A file refused for its size therefore still gives true.
bool TFrm_Main::PasteImageFiles(const QPointF& APoint, QList<TWireComponent*>& ACreated)
{
    TWireGroup* group = FPageWorker->ActiveGroup();
    if (group->EditMode() == TModeGroupEditMode::emCreateDeleteChildDeny
        || group->EditMode() == TModeGroupEditMode::emReadonly || !TWireFactory::IsRegistered(QStringLiteral("Image")))
        return false;
    const QStringList files = GetClipboardFileNames();
    if (files.isEmpty())
        return false;
    // A null point, which for QPointF is 0,0, stands for "no place given" and is replaced by the
    // mouse position.
    QPointF point = APoint.isNull() ? MousePointInContent() : APoint;
    auto cmd = std::make_unique<TAddCmd>();
    bool found = false, tooMany = false;
    int count = 0;
    // Held back for the whole run of inserts. The loop below leaves by break and not by return, so
    // that the notification is switched on again after it.
    group->SetIsStopZOrdeChangedNotify(true);
    for (const QString& file : files) {
        // Pasted files are JPEG or PNG pictures (a GIF file is not pasted).
        const int type = GetImageFileType(file);
        if (type != 1 && type != 4)
            continue;
        found = true;
        // An oversized file ends the loop: the files after it aren't looked at, those placed
        // before it stay.
        if (!ImageFileSizeAllowed(file))
            break;
        if (++count > kMaxPastedImages) {
            tooMany = true;
            break;
        }
        QString refusal;
        // Only a placed picture moves the point on: from 100,100 the next goes to 112,112. The
        // command is lent here and handed over to the session below; if nothing is placed it is
        // simply freed.
        if (TWireComponent* image = InsertImageFile(file, point, refusal, cmd.get())) {
            point += QPointF(kPastedImageStep, kPastedImageStep);
            ACreated << image;
        }
    }
    group->SetIsStopZOrdeChangedNotify(false);
    if (!ACreated.isEmpty()) {
        // The pictures made are drafts: the session's add makes them again, one step.
        TEditResult result = TEditResult::Refused;
        ACreated = FPageWorker->EditSession()->AddDrafts(std::move(cmd), ACreated, &result);
        // The session's list replaces the drafts and may hold nulls, which the callers shouldn't
        // see.
        ACreated.removeAll(nullptr);
        if (result != TEditResult::Applied)
            group->NotificationComsAdd(ACreated);
    }
    if (tooMany)
        TToast::ShowToast(MessageTexts[msgMaxPasteImageHint].replace(QLatin1String("%s"), QString::number(kMaxPastedImages)));
    return found;
}

TWireComponent* TFrm_Main::PasteClipboardImage(const QPointF& APoint, bool& ABitmapPresent)
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    // Set before anything can fail, so that a null result with this true means a picture was there
    // but wasn't placed.
    ABitmapPresent = mime && mime->hasImage();
    if (!ABitmapPresent || !TWireFactory::IsRegistered(QStringLiteral("Image")))
        return nullptr;
    const QPointF point = APoint.isNull() ? MousePointInContent() : APoint;
    // The size limit applies to a file, so the picture is written as a PNG just to be measured and
    // the file is removed at once. The component gets the picture from memory.
    const QString saved = NewTempName(QStringLiteral(".png"));
    try {
        QImage bitmap = qvariant_cast<QImage>(mime->imageData());
        if (bitmap.isNull() || !bitmap.save(saved))
            throw std::runtime_error("the clipboard's picture could not be read or saved");
        const bool allowed = ImageFileSizeAllowed(saved);
        QFile::remove(saved);
        if (!allowed)
            return nullptr;
        TWireGroup* group = FPageWorker->ActiveGroup();
        auto* image = qobject_cast<TWireImage*>(group->CreateNewCom(QStringLiteral("Image"), point, QString()));
        if (!image)
            return nullptr;
        // A picture larger than the page is scaled down to it, keeping its proportions.
        const QSizeF content = FPageWorker->GetContentSize();
        // One side too large is enough: on a page of 800 by 600 a picture of 1600 by 900 becomes
        // 800 by 450. The file size was measured before this.
        if (bitmap.width() > content.width() || bitmap.height() > content.height())
            bitmap = bitmap.scaled(content.toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        image->SetNewBitmap(bitmap, QStringLiteral(".png"));
        image->SetWidth(float(bitmap.width()));
        image->SetHeight(float(bitmap.height()));
        // The component already stands in the group at this point, so one left without a picture
        // has to be deleted again.
        if (!image->SourceBmp2()) {
            group->DeleteCom2(image, false, false);
            return nullptr;
        }
        return FPageWorker->EditSession()->AddDraft(image);
    } catch (const std::exception& e) {
        // A failed save can leave part of the file behind; removing a file that isn't there does
        // no harm.
        QFile::remove(saved);
        TLogger::GetInstance()->Error(QStringLiteral("Pasting a picture: %1").arg(QString::fromUtf8(e.what())));
        TToast::ShowToast(MessageTexts[msgPasteImageFromClipboardError]);
        return nullptr;
    }
}
