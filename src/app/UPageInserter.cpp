#include "app/UPageInserter.h"
#include "app/FormMain.h"
#include "app/FormMainHelper.h"
#include "online/design/UDesignCommands.h"
#include "online/design/UDesignPluginComponents.h"
#include "app/FormSmallDialogs.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UWireForm.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/USysUtils.h"
#include "app/FrameComCatalog.h"
#include "app/UMainWorkArea.h"
#include "components/kinds/UWireIcons.h"
#include "components/kinds/UWireImages.h"
#include "libraries/icons/FrameIconPanel.h"
#include "libraries/userlibs/FrameUserLibs.h"
#include "libraries/userlibs/UUserLibAssets.h"
#include "PCommon/Pages/UWireDocumentCompatibile.h"
#include "Tavren/Tavren.Error.h"
#include "PCommon/PageTree/FrameMasterDisplay.h"
#include "components/model/UWireIconAssets.h"
#include "components/kinds/UWireSvg.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireRepeaterIntf.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireShellFrame.h"
#include "editor/canvas/UComSheetPacker.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "components/model/UWorkerCanvas.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <QListWidgetItem>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {
// Distance of a command-placed component from the corner of the visible page.
constexpr int kInsertOffset = 24;
// Where a found or double-clicked library component goes in the active group.
constexpr int kUserLibInsertOffset = 12;
// Files dropped together land this far apart, diagonally.
constexpr qreal kDroppedFileStep = 30;
constexpr int kImageTypeJpeg = 1;
constexpr int kImageTypeGif = 2;
constexpr int kImageTypePng = 4;
// The grid on which a free spot is sought (the snap grid when snapping), and the room kept
// free around the component placed there.
constexpr double kFreeSpotStep = 8;
constexpr double kFreeSpotGap = 8;

bool IsInsertableImageType(int AType)
{
    return AType == kImageTypeJpeg || AType == kImageTypeGif || AType == kImageTypePng;
}

bool IsSvgFileName(const QString& AFileName)
{
    return QFileInfo(AFileName).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0;
}

// A picture the page takes: JPEG, GIF or PNG by its first bytes, or an SVG drawing.
bool IsDroppablePicture(const QString& AFileName)
{
    return IsInsertableImageType(GetImageFileType(AFileName)) || IsSvgFileName(AFileName);
}

void LogError(const QString& AWhere, const QString& AWhat)
{
    TLogger::GetInstance()->Error(QStringLiteral("%1: %2").arg(AWhere, AWhat));
}

// A default size fitted into the room: a longer side shrinks to the room's, both sides by
// one factor for a kind that keeps its proportions; never below the kind's minimum, and a
// side the kind does not let change stays.
QSizeF FittedSize(const QSizeF& ASize, const QSizeF& ARoom, const QSizeF& AMin, bool AKeepAspect, bool AWidthFree,
                  bool AHeightFree)
{
    double w = ASize.width(), h = ASize.height();
    if (AKeepAspect) {
        const double r = std::min({1.0, ARoom.width() / w, ARoom.height() / h});
        if (r < 1 && AWidthFree && AHeightFree) {
            // The minimum wins over the room, the proportions kept.
            const double floor = std::max(AMin.width() / w, AMin.height() / h);
            const double k = std::max(r, std::min(1.0, floor));
            w = std::round(w * k);
            h = std::round(h * k);
        }
        return QSizeF(w, h);
    }
    if (AWidthFree && w > ARoom.width())
        w = std::max(std::floor(ARoom.width()), AMin.width());
    if (AHeightFree && h > ARoom.height())
        h = std::max(std::floor(ARoom.height()), AMin.height());
    return QSizeF(w, h);
}

// The first spot, in reading order on a grid of AStep, where ARect lies inside AArea and keeps
// AGap from every rectangle taken: on the rows from ARect's own top left first, then on the
// rows from AArea's top left. None when no spot is.
std::optional<QPointF> FirstFreeSpot(const QRectF& ARect, const QRectF& AArea, const QList<QRectF>& ATaken,
                                     double AStep, double AGap)
{
    const auto blocker = [&](const QRectF& R) -> const QRectF* {
        const QRectF around = R.adjusted(-AGap, -AGap, AGap, AGap);
        for (const QRectF& t : ATaken)
            if (around.intersects(t))
                return &t;
        return nullptr;
    };
    const QSizeF size = ARect.size();
    // A rectangle wider or higher than the area has no spot in it.
    if (size.width() > AArea.width() || size.height() > AArea.height())
        return std::nullopt;
    const auto search = [&](const QPointF& AFrom) -> std::optional<QPointF> {
        for (double y = AFrom.y(); y + size.height() <= AArea.bottom(); y += AStep) {
            double x = AFrom.x();
            while (x + size.width() <= AArea.right()) {
                const QRectF* t = blocker(QRectF(QPointF(x, y), size));
                if (!t)
                    return QPointF(x, y);
                // On past the component in the way, staying on the grid.
                x = AFrom.x() + std::max(1.0, std::ceil((t->right() + AGap - AFrom.x()) / AStep)) * AStep;
            }
        }
        return std::nullopt;
    };
    // The rectangle's own top left, pulled back into the area where it reaches past it.
    const QPointF own(std::clamp(ARect.left(), AArea.left(), AArea.right() - size.width()),
                      std::clamp(ARect.top(), AArea.top(), AArea.bottom() - size.height()));
    if (auto spot = search(own))
        return spot;
    return search(AArea.topLeft());
}
} // namespace

// ---- the work area in the window's drag -----------------------------------------------------

TMainWorkArea::TMainWorkArea(TFrm_Main* AWindow, QWidget* AParent) : TWirePageWorkScrollArea(AParent), FWindow(AWindow)
{
    // Files from outside are the window's to take: the view would hand them to its scene.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
}

void TMainWorkArea::DragOver(const TDragObject& AData, const QPointF& APoint, TDragOperation& AOperation)
{
    FWindow->Parts().Inserter->DragOver(AData, viewport()->mapFrom(this, APoint), AOperation);
}

void TMainWorkArea::DragDrop(const TDragObject& AData, const QPointF& APoint)
{
    FWindow->Parts().Inserter->DragDrop(AData, viewport()->mapFrom(this, APoint));
}

// ---- inserting by type ----------------------------------------------------------------------

TPageInserter::TPageInserter(TFrm_Main& AWindow) : FWindow(AWindow) {}

TWirePageWorker* TPageInserter::Worker() const { return FWindow.Parts().PageWorker; }

TWirePageWorkScrollArea* TPageInserter::WorkArea() const { return FWindow.Parts().PageWorkArea; }

TWireComponent* TPageInserter::MakeComponentByType(const QString& ATypeID, const QPointF& APoint)
{
    if (!Worker() || !Worker()->ActiveGroup())
        return nullptr;
    TWireGroup* group = Worker()->ActiveGroup();
    // A repeater's cell takes no containers of their own and no repeaters.
    if (group->IsInRepeater() && !RepeaterAcceptsComType(ATypeID))
        return nullptr;
    group->SetIsStopZOrdeChangedNotify(true);
    TWireComponent* com = nullptr;
    try {
        com = group->CreateNewCom(ATypeID, APoint, QString());
    } catch (...) {
        group->SetIsStopZOrdeChangedNotify(false);
        throw;
    }
    group->SetIsStopZOrdeChangedNotify(false);
    if (!com)
        return nullptr;
    FitDefaultSizeToPage(com, APoint);
    // The grid takes the whole part toward zero: a point never moves on to the next line.
    if (Worker()->Params().IsSnapToGrid()) {
        const int grid = qMax(1, Worker()->Params().SnapGridSize());
        com->SetPoisition(float(std::trunc(com->X() / grid) * grid), float(std::trunc(com->Y() / grid) * grid));
    }
    TWireComModelManager::Instance().AddHistory(ATypeID);
    return com;
}

TWireComponent* TPageInserter::InsertComponentByType(const QString& ATypeID, const QPointF& APoint)
{
    TWireComponent* com = MakeComponentByType(ATypeID, APoint);
    // Made again from its sheet by the add's redo, as undo and redo, and a reopen, make it.
    return com ? Worker()->EditSession()->AddDraft(com) : nullptr;
}

QPointF TPageInserter::ViewCornerPoint() const
{
    // Inside the visible part of the page: scrolled off, the corner follows the view.
    const QRectF visible = Worker()->GetActualVisualWorkContentRect();
    return QPointF(kInsertOffset + qMax(0.0, std::round(visible.left())),
                   kInsertOffset + qMax(0.0, std::round(visible.top())));
}

void TPageInserter::FitDefaultSizeToPage(TWireComponent* ACom, const QPointF& APoint)
{
    const QSizeF page = Worker()->GetContentSize();
    if (page.isEmpty() || ACom->SizeLocked())
        return;
    const QSizeF before(ACom->Width(), ACom->Height());
    const TComSizeModes modes = ACom->SizeModes();
    const QSizeF fitted = FittedSize(before, page, ACom->GetMinSize(), ACom->IsProportionAlways(),
                                     modes.testFlag(TDirection::SmHori), modes.testFlag(TDirection::SmVert));
    if (fitted == before)
        return;
    // Each side through its own setter: a container re-places its children, a table its cells.
    ACom->SetWidth(float(fitted.width()));
    ACom->SetHeight(float(fitted.height()));
    // Placed for its default size, it goes where it was asked to, as far as the page lets it.
    QPointF at = Worker()->VerifyComPos(float(APoint.x()), float(APoint.y()), ACom->Width(), ACom->Height());
    // The work area reaches past a phone's page: what now fits the page goes wholly on it.
    if (ACom->ParentGroup() && ACom->ParentGroup()->IsRootGroup())
        at = QPointF(std::clamp(at.x(), 0.0, std::max(0.0, page.width() - ACom->Width())),
                     std::clamp(at.y(), 0.0, std::max(0.0, page.height() - ACom->Height())));
    ACom->SetPoisition(float(at.x()), float(at.y()));
}

void TPageInserter::MoveToFreeSpot(TWireComponent* ACom)
{
    TWireGroup* group = ACom->ParentGroup();
    if (!group)
        return;
    // In page content coordinates, whatever the group's own coordinates are.
    const auto onPage = [this](TWireComponent* C) { return Worker()->Content()->mapRectFromItem(C, C->LocalRect()); };
    QList<QRectF> taken;
    for (TWireComponent* c : group->Items())
        if (c != ACom && c->isVisible() && c->TypeID() != QLatin1String("Border"))
            taken << onPage(c);
    const QRectF page(QPointF(0, 0), Worker()->GetContentSize());
    const QRectF own = onPage(ACom);
    // Only a component that covers another or reaches past the page is moved.
    if (page.contains(own) && std::none_of(taken.begin(), taken.end(), [&](const QRectF& t) { return own.intersects(t); }))
        return;
    const double step = Worker()->Params().IsSnapToGrid() ? qMax(1, Worker()->Params().SnapGridSize()) : kFreeSpotStep;
    // Where the user looks first (the visible part of the page), then the whole page (a page
    // a little wider than the view has no room for a component as wide as it in view). With
    // no free spot anywhere it stays where it was placed, as far onto the page as it fits.
    const QRectF visible = Worker()->GetActualVisualWorkContentRect() & page;
    std::optional<QPointF> spot = FirstFreeSpot(own, visible, taken, step, kFreeSpotGap);
    if (!spot)
        spot = FirstFreeSpot(own, page, taken, step, kFreeSpotGap);
    if (!spot)
        spot = QPointF(std::clamp(own.left(), 0.0, std::max(0.0, page.width() - own.width())),
                       std::clamp(own.top(), 0.0, std::max(0.0, page.height() - own.height())));
    const QPointF by = *spot - own.topLeft();
    ACom->SetPoisition(float(ACom->X() + by.x()), float(ACom->Y() + by.y()));
}

TWireComponent* TPageInserter::InsertAsOneStep(const QString& AWhat,
                                               const std::function<TWireComponent*(TWireGroup*)>& AMake)
{
    if (!Worker())
        return nullptr;
    if (!Worker()->CurrentPage() || !Worker()->ActiveGroup()) {
        ShowPageErrorHint();
        return nullptr;
    }
    TWireGroup* group = Worker()->ActiveGroup();
    TWireComponent* com = nullptr;
    try {
        com = AMake(group);
    } catch (const std::exception& e) {
        LogError(AWhat, QString::fromUtf8(e.what()));
        return nullptr;
    }
    if (!com)
        return nullptr;
    // Made again from its sheet by the add's redo, as undo and redo, and a reopen, make it.
    com = Worker()->EditSession()->AddDraft(com);
    if (!com)
        return nullptr;
    Worker()->HideTopLayer();
    group->SelOneItem(com);
    Worker()->SetCurrentPageModified();
    // The new component is the user's next subject: F2 names it, the arrows move it.
    WorkArea()->viewport()->setFocus(Qt::OtherFocusReason);
    return com;
}

TWireComponent* TPageInserter::InsertComponentAt(const QString& ATypeID, bool AAtViewCorner, float Y, float X)
{
    return InsertAsOneStep(QStringLiteral("InsertComponentAt ") + ATypeID, [&](TWireGroup* AGroup) {
        const QPointF content = AAtViewCorner ? ViewCornerPoint() : QPointF(std::round(X), std::round(Y));
        TWireComponent* com = MakeComponentByType(ATypeID, AGroup->mapFromItem(Worker()->Content(), content));
        if (com && AAtViewCorner)
            MoveToFreeSpot(com);
        return com;
    });
}

TWireComponent* TPageInserter::InsertIconAsset(TWireBaseIconAsset* AAsset, std::optional<QPointF> AGroupPoint)
{
    if (!AAsset)
        return nullptr;
    TWireComponent* com = InsertAsOneStep(QStringLiteral("Insert of icon ") + AAsset->ID(), [&](TWireGroup* AGroup) {
        const QPointF point = AGroupPoint ? *AGroupPoint : AGroup->mapFromItem(Worker()->Content(), ViewCornerPoint());
        TWireComponent* made = MakeComponentByType(QStringLiteral("Icon"), point);
        auto* icon = qobject_cast<TWireIcon*>(made);
        if (!icon)
            return made;
        if (auto* svg = dynamic_cast<TWireSvgAsset*>(AAsset)) {
            TSvgAssetAdapter adapter(svg);
            icon->SetSvgData(&adapter);
        } else if (auto* png = dynamic_cast<TWireIconAsset*>(AAsset)) {
            TIconAssetAdapter adapter(png);
            icon->SetIconData(&adapter);
        }
        if (!AGroupPoint)
            MoveToFreeSpot(icon);
        // The stored form, icon included, is what undo and redo bring back.
        return made;
    });
    if (com)
        AAsset->AddRecent();
    return com;
}

TWireComponent* TPageInserter::InsertMasterPage(TWireMasterPage* AMaster, std::optional<QPointF> AGroupPoint)
{
    if (!AMaster)
        return nullptr;
    return InsertAsOneStep(QStringLiteral("Insert of master ") + AMaster->ID(), [&](TWireGroup* AGroup) {
        const QPointF point = AGroupPoint ? *AGroupPoint : AGroup->mapFromItem(Worker()->Content(), ViewCornerPoint());
        // The instance reads its content and size from the master as it is created.
        const QString xml = QStringLiteral(R"(<controls><control controlID="%1" controlTypeID="Master" x="%2" y="%3" w="1" h="1" zOrder="0" masterID="%4"/></controls>)")
                                .arg(NewGuidStr())
                                .arg(qRound(point.x()))
                                .arg(qRound(point.y()))
                                .arg(AMaster->ID().toHtmlEscaped());
        TWireComList created;
        AGroup->CreateComItemsByXMLStr(xml, &created, QPointF(), TCreateComFromXMLZOrderMode::zmAuto, false);
        TWireComponent* com = created.isEmpty() ? nullptr : created.first();
        if (com && !AGroupPoint)
            MoveToFreeSpot(com);
        return com;
    });
}

bool TPageInserter::InsertUserLibComponent(TWireUserLibComAsset* AAsset, std::optional<QPointF> AGroupPoint, int AUpgradeKind)
{
    if (!AAsset || !Worker())
        return false;
    if (!Worker()->CurrentPage() || !Worker()->ActiveGroup()) {
        ShowPageErrorHint();
        return false;
    }
    TWireGroup* group = Worker()->ActiveGroup();
    // Near the group's top left unless dropped somewhere.
    const QPointF point = AGroupPoint ? *AGroupPoint : QPointF(kUserLibInsertOffset, kUserLibInsertOffset);
    TWireComList created;
    QString problem;
    try {
        const QString sheet = UpgradeXmlData(AAsset->GetData(), AUpgradeKind);
        // One add step for everything the sheet holds; the new components end selected.
        group->ImportCom(sheet, created, point);
    } catch (const Exception& e) {
        problem = e.Message();
    } catch (const std::exception& e) {
        problem = QString::fromUtf8(e.what());
    }
    if (!problem.isEmpty()) {
        LogError(QStringLiteral("Insert of library component ") + AAsset->Info.ID, problem);
        // A sheet that is gone says so; any other failure is a damaged sheet.
        const QString text = AAsset->CheckAsset()
            ? QString(MessageTexts[msgUserLibComDamagedHint]).replace(QLatin1String("%s"), AAsset->Info.Name)
            : QString(MessageTexts[msgAssetLibraryHasBeanDeleted]).replace(QLatin1String("%s"), AAsset->Info.Name);
        QTimer::singleShot(1, this, [text] { TAlert::Ok(text); });
    }
    if (created.isEmpty())
        return false;
    Worker()->HideTopLayer();
    Worker()->SetCurrentPageModified();
    return true;
}

// ---- the drop of a catalogue entry ----------------------------------------------------------

namespace {
QListWidgetItem* DraggedListItem(const TDragObject& AData)
{
    return AData.Source.canConvert<QListWidgetItem*>() ? AData.Source.value<QListWidgetItem*>() : nullptr;
}
} // namespace

void TPageInserter::DragOver(const TDragObject& AData, const QPointF& AViewPoint, TDragOperation& AOperation)
{
    Q_UNUSED(AViewPoint);
    if (DesignResourceOfDrag(AData.Source)) {
        AOperation = TDragOperation::Copy;
        return;
    }
    QListWidgetItem* item = DraggedListItem(AData);
    if (!item || !item->listWidget())
        return;
    if (FWindow.Parts().ComCatalog->IsCatalogList(item->listWidget())
        || item->listWidget()->property("tagString").toString() == QLatin1String("AutoDrag"))
        AOperation = TDragOperation::Copy;
}

void TPageInserter::DragDrop(const TDragObject& AData, const QPointF& AViewPoint)
{
    if (!Worker() || !WorkArea()->viewport()->rect().contains(AViewPoint.toPoint()))
        return;
    if (!Worker()->CurrentPage() || !Worker()->ActiveGroup()) {
        ShowPageErrorHint();
        return;
    }
    StopHandPanning(Worker());
    Worker()->HideTopLayer();
    TWireGroup* group = Worker()->ActiveGroup();
    const QPointF content = Worker()->SceneToContent(WorkArea()->ViewToScene(AViewPoint));
    QPointF point = group->mapFromItem(Worker()->Content(), content);
    point = QPointF(std::round(point.x()), std::round(point.y()));
    if (DropDesignResource(Worker(), AData.Source, point))
        return;
    QListWidgetItem* item = DraggedListItem(AData);
    if (TWireUserLibComAsset* libCom = TFrame_UserLibs::ComAssetOfItem(item)) {
        InsertUserLibComponent(libCom, point);
        return;
    }
    if (TWireBaseIconAsset* asset = TFrame_IconPanel::AssetOfItem(item)) {
        InsertIconAsset(asset, point);
        return;
    }
    if (TWireMasterPage* master = TFrame_MasterDisplay::MasterOfItem(item)) {
        InsertMasterPage(master, point);
        return;
    }
    const QString type = TFrame_ComCatalog::TypeIDOfItem(item);
    if (type.isEmpty())
        return;
    try {
        if (TWireComponent* com = InsertComponentByType(type, point)) {
            group->SelOneItem(com);
            Worker()->SetCurrentPageModified();
            WorkArea()->viewport()->setFocus(Qt::OtherFocusReason);
        }
    } catch (const std::exception& e) {
        // A failed drop leaves the page as it was; the log keeps why.
        LogError(QStringLiteral("Drop of ") + type, QString::fromUtf8(e.what()));
    }
}

void TPageInserter::ShowPageErrorHint()
{
    if (Worker() && !Worker()->CurrentPage()) {
        TFrmPageErrorHint hint(&FWindow);
        hint.exec();
    }
}

// ---- picture files --------------------------------------------------------------------------

void TPageInserter::FitImageSizeToPage(TWireComponent* ACom, const QSize& ANatural)
{
    if (ANatural.width() <= 0 || ANatural.height() <= 0)
        return;
    double w = ANatural.width(), h = ANatural.height();
    const TWireProjectParams& params = Worker()->ProjectParams();
    // On a phone or pad page a picture larger than the page is scaled down to it.
    if (IsMobileProjectParams(params) && params.FDefaultPageSize.width() > 0 && params.FDefaultPageSize.height() > 0) {
        const double rw = params.FDefaultPageSize.width() / w;
        const double rh = params.FDefaultPageSize.height() / h;
        if (rw < 1 || rh < 1) {
            const double r = qMin(rw, rh);
            w = std::round(w * r);
            h = std::round(h * r);
        }
    }
    ACom->SetWidth(float(w));
    ACom->SetHeight(float(h));
}

TWireComponent* TPageInserter::InsertImageFile(const QString& AFileName, const QPointF& APoint, QString& AMessage,
                                               bool ADraft)
{
    if (!Worker() || !Worker()->ActiveGroup())
        return nullptr;
    if (IsSvgFileName(AFileName))
        return InsertSvgFile(AFileName, APoint, AMessage, ADraft);
    const int kind = GetImageFileType(AFileName);
    if (!IsInsertableImageType(kind))
        return nullptr;
    const bool gif = kind == kImageTypeGif;
    const QString kindID = gif ? QStringLiteral("Gif") : QStringLiteral("Image");
    if (!TWireFactory::IsRegistered(kindID))
        return nullptr;
    TWireGroup* group = Worker()->ActiveGroup();
    // The page keeps its own copy: the original may go away.
    QDir().mkpath(GetTempFolder());
    const QString suffix = QFileInfo(AFileName).suffix();
    const QString copy = QDir(GetTempFolder()).filePath(NewGuidStr() + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
    const bool existed = QFile::exists(copy);
    TWireComponent* com = nullptr;
    try {
        QFile::remove(copy);
        if (!QFile::copy(AFileName, copy))
            throw std::runtime_error("the file could not be copied to the temp folder");
        com = group->CreateNewCom(kindID, APoint, QString());
        if (!com)
            return nullptr;
        QSize natural;
        if (auto* gifCom = qobject_cast<TWireGif*>(com)) {
            gifCom->SetURL(copy);
            const int result = TWireGif::ValidateGIF(copy, natural);
            if (result != 0) {
                group->DeleteCom2(com, false, false);
                com = nullptr;
                AMessage = MessageTexts[result == 2 ? msgGifMaxFileSizeHint
                                        : result == 3 ? msgGifMaxFrameCountHint
                                                      : msgComImageLoadFailed];
            }
        } else if (auto* image = qobject_cast<TWireImage*>(com)) {
            image->SetURL(copy);
            if (!image->SourceBmp2() || image->SourceBmp2()->isNull()) {
                group->DeleteCom2(com, false, false);
                com = nullptr;
                AMessage = MessageTexts[msgComImageLoadFailed];
            } else {
                natural = image->SourceBmp2()->size();
            }
        }
        if (!com) {
            QFile::remove(copy);
            return nullptr;
        }
        FitImageSizeToPage(com, natural);
        return ADraft ? com : Worker()->EditSession()->AddDraft(com);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("InsertImageFile ") + AFileName, QString::fromUtf8(e.what()));
        if (com)
            group->DeleteCom2(com, false, false);
        if (!existed && QFile::exists(copy))
            QFile::remove(copy);
        AMessage = MessageTexts[msgComImageLoadFailed];
        return nullptr;
    }
}

TWireComponent* TPageInserter::InsertSvgFile(const QString& AFileName, const QPointF& APoint, QString& AMessage,
                                             bool ADraft)
{
    if (!TWireFactory::IsRegistered(QStringLiteral("Svg")))
        return nullptr;
    TWireGroup* group = Worker()->ActiveGroup();
    auto* svg = qobject_cast<TWireSvg*>(group->CreateNewCom(QStringLiteral("Svg"), APoint, QString()));
    if (!svg)
        return nullptr;
    try {
        // The drawing keeps its own checked copy; one with outside references is refused.
        svg->ImportSvgFile(AFileName);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("InsertSvgFile ") + AFileName, QString::fromUtf8(e.what()));
    }
    if (svg->IsBadSVG() || svg->URL().isEmpty()) {
        group->DeleteCom2(svg, false, false);
        AMessage = MessageTexts[msgComImageLoadFailed];
        return nullptr;
    }
    return ADraft ? svg : Worker()->EditSession()->AddDraft(svg);
}

void TPageInserter::DropFiles(const QStringList& AFiles, const QPointF& AViewPoint)
{
    // A project among the files opens; the rest of the drop is then moot.
    for (const QString& file : AFiles) {
        const QString suffix = QFileInfo(file).suffix().toLower();
        if (suffix == QLatin1String("wf") || suffix == QLatin1String("wft")) {
            QTimer::singleShot(0, this, [this, file] { emit ProjectFileDropped(file); });
            return;
        }
    }
    QString unsupported;
    QStringList pictures;
    for (const QString& file : AFiles) {
        if (IsDroppablePicture(file))
            pictures << file;
        else if (unsupported.isEmpty())
            unsupported = QFileInfo(file).fileName();
    }
    QList<TWireComponent*> inserted;
    QString refusal;
    const bool onPage = Worker() && !Worker()->IsPreview() && Worker()->ActiveGroup()
        && WorkArea()->viewport()->rect().contains(AViewPoint.toPoint());
    if (onPage && !pictures.isEmpty()) {
        if (!Worker()->CurrentPage()) {
            ShowPageErrorHint();
            return;
        }
        TWireGroup* group = Worker()->ActiveGroup();
        const QPointF content = Worker()->SceneToContent(WorkArea()->ViewToScene(AViewPoint));
        QPointF point = group->mapFromItem(Worker()->Content(), content);
        point = QPointF(std::round(point.x()), std::round(point.y()));
        group->SelNone(false);
        for (const QString& file : pictures) {
            // The size alert has been shown: the files after it are left out too.
            if (!ImageFileSizeAllowed(file))
                break;
            if (TWireComponent* com = InsertImageFile(file, point, refusal)) {
                inserted << com;
                point += QPointF(kDroppedFileStep, kDroppedFileStep);
            }
        }
        if (!inserted.isEmpty()) {
            for (TWireComponent* com : inserted)
                group->AddComToSelItems(com);
            group->SelCurrentItems();
            Worker()->SetCurrentPageModified();
            WorkArea()->viewport()->setFocus();
        }
    } else if (!pictures.isEmpty() && unsupported.isEmpty()) {
        // Pictures only count on an open page's work area.
        return;
    }
    QString message;
    if (!unsupported.isEmpty())
        message = QString(MessageTexts[msgMainDropFileNotSupported]).replace(QLatin1String("%s"), unsupported);
    else if (inserted.isEmpty())
        message = refusal;
    if (!message.isEmpty())
        QTimer::singleShot(1, this, [message] { TAlert::Ok(message); });
}

QString ComponentForShortcutLetter(QChar ALetter)
{
    switch (ALetter.toLower().unicode()) {
    case 'b': return QStringLiteral("Button");
    case 'a': return QStringLiteral("Label");
    case 't': return QStringLiteral("TextArea");
    case 's': return QStringLiteral("Shape");
    case 'c': return QStringLiteral("Icon");
    case 'e': return QStringLiteral("Image");
    case 'r': return QStringLiteral("TextInput");
    case 'x': return QStringLiteral("Line");
    default: return QString();
    }
}

// ---- pasting ------------------------------------------------------------------------------

void TPageInserter::Paste(const QPointF& APoint, bool AFromPoint)
{
    if (!Worker() || !Worker()->CurrentPage() || !Worker()->ActiveGroup())
        return;
    TWireGroup* group = Worker()->ActiveGroup();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    const bool sheet = !TCopyHelper::GetClipboartValidXML().isEmpty();
    QList<TWireComponent*> images;
    const bool imageFiles = PasteImageFiles(QPointF(std::round(APoint.x()), std::round(APoint.y())), images);
    group->SelNone(false);
    if (!images.isEmpty()) {
        for (TWireComponent* c : images)
            group->AddComToSelItems(c);
        group->SelCurrentItems();
        Worker()->SetCurrentPageModified();
        return;
    }
    if (imageFiles)
        return;
    bool bitmap = false;
    if (TWireComponent* image = sheet ? nullptr : PasteClipboardImage(APoint, bitmap)) {
        group->SelOneItem(image);
        Worker()->SetCurrentPageModified();
        return;
    }
    if (bitmap)
        return;
    if (!sheet && mime && mime->hasText() && !mime->text().isEmpty()) {
        PasteClipboardText(APoint.isNull() ? MousePointInContent() : APoint, mime->text());
        return;
    }
    // The sheet: where it lands depends on whether its components are in view.
    QList<TWireComponent*> pasted;
    QPointF point = APoint;
    bool autoPlace = false, fromPoint = AFromPoint;
    if (point.isNull()) {
        const QRectF R = TCopyHelper::SourceComBounds(TCopyHelper::GetClipboartValidXML());
        const QRectF view = Worker()->GetActualVisualWorkContentRect();
        if (R.intersects(view)) {
            autoPlace = true;
        } else {
            point = QPointF(std::floor(view.center().x() - R.width() / 2 + 0.5),
                            std::floor(view.center().y() - R.height() / 2 + 0.5));
            fromPoint = true;
        }
    }
    const QString refused = Worker()->PasteComFromClipboard(pasted, autoPlace, point, fromPoint);
    if (!refused.isEmpty()) {
        TAlert::Ok(refused);
        return;
    }
    if (pasted.isEmpty()) {
        group->SelNone(true);
        return;
    }
    // The pasted components were made from their sheets already, as the add's redo makes
    // them: they stand as made, and only a redo after an undo makes them again.
    Worker()->EditSession()->AddMade(pasted);
    Worker()->SetCurrentPageModified();
}

void TPageInserter::PasteClipboardText(const QPointF& APoint, const QString& AText)
{
    TWireGroup* group = Worker()->ActiveGroup();
    if (!TWireFactory::IsRegistered(QStringLiteral("TextArea")))
        return;
    TWireComponent* area = group->CreateNewCom(QStringLiteral("TextArea"), APoint, QString());
    if (!area)
        return;
    area->SetComponentPropValue(QStringLiteral("MultilineText"), AText.left(5120));
    area = Worker()->EditSession()->AddDraft(area);
    if (!area)
        return;
    group->SelOneItem(area);
    Worker()->SetCurrentPageModified();
}

QPointF TPageInserter::MousePointInContent() const
{
    const QPoint view = WorkArea()->viewport()->mapFromGlobal(QCursor::pos());
    QPointF p = Worker()->SceneToContent(WorkArea()->ViewToScene(view));
    const QRectF visible = Worker()->GetActualVisualWorkContentRect();
    if (!visible.contains(p))
        p = visible.topLeft() + QPointF(24, 24);
    return QPointF(std::trunc(p.x()), std::trunc(p.y()));
}

namespace {
constexpr int kMaxPastedImages = 5;
constexpr qreal kPastedImageStep = 12;

// A new file in the temp folder with a fresh name and the given extension (with its dot).
QString NewTempName(const QString& AExtension)
{
    QDir().mkpath(GetTempFolder());
    return QDir(GetTempFolder()).filePath(NewGuidStr() + AExtension);
}
} // namespace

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

bool ImageFileSizeAllowed(const QString& AFileName)
{
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    const int megabytes = ext == QLatin1String("jpg") ? 1 : ext == QLatin1String("png") ? 2 : 0;
    if (megabytes == 0 || QFileInfo(AFileName).size() <= qint64(megabytes) * 1024 * 1024)
        return true;
    TAlert::Ok(MessageTexts[msgImageFileSizeTooLarge].replace(QLatin1String("%d"), QString::number(megabytes)));
    return false;
}

bool TPageInserter::PasteImageFiles(const QPointF& APoint, QList<TWireComponent*>& ACreated)
{
    TWireGroup* group = Worker()->ActiveGroup();
    if (group->EditMode() == TModeGroupEditMode::emCreateDeleteChildDeny
        || group->EditMode() == TModeGroupEditMode::emReadonly || !TWireFactory::IsRegistered(QStringLiteral("Image")))
        return false;
    const QStringList files = GetClipboardFileNames();
    if (files.isEmpty())
        return false;
    QPointF point = APoint.isNull() ? MousePointInContent() : APoint;
    bool found = false, tooMany = false;
    int count = 0;
    group->SetIsStopZOrdeChangedNotify(true);
    for (const QString& file : files) {
        // Pasted files are JPEG or PNG pictures (a GIF file is not pasted).
        const int type = GetImageFileType(file);
        if (type != 1 && type != 4)
            continue;
        found = true;
        if (!ImageFileSizeAllowed(file))
            break;
        if (++count > kMaxPastedImages) {
            tooMany = true;
            break;
        }
        QString refusal;
        if (TWireComponent* image = InsertImageFile(file, point, refusal, true)) {
            point += QPointF(kPastedImageStep, kPastedImageStep);
            ACreated << image;
        }
    }
    group->SetIsStopZOrdeChangedNotify(false);
    if (!ACreated.isEmpty()) {
        // The pictures made are drafts: the session's add makes them again, one step.
        TEditResult result = TEditResult::Refused;
        ACreated = Worker()->EditSession()->AddDrafts(ACreated, &result);
        ACreated.removeAll(nullptr);
        if (result != TEditResult::Applied)
            group->NotificationComsAdd(ACreated);
    }
    if (tooMany)
        TToast::ShowToast(MessageTexts[msgMaxPasteImageHint].replace(QLatin1String("%s"), QString::number(kMaxPastedImages)));
    return found;
}

TWireComponent* TPageInserter::PasteClipboardImage(const QPointF& APoint, bool& ABitmapPresent)
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ABitmapPresent = mime && mime->hasImage();
    if (!ABitmapPresent || !TWireFactory::IsRegistered(QStringLiteral("Image")))
        return nullptr;
    const QPointF point = APoint.isNull() ? MousePointInContent() : APoint;
    const QString saved = NewTempName(QStringLiteral(".png"));
    try {
        QImage bitmap = qvariant_cast<QImage>(mime->imageData());
        if (bitmap.isNull() || !bitmap.save(saved))
            throw std::runtime_error("the clipboard's picture could not be read or saved");
        const bool allowed = ImageFileSizeAllowed(saved);
        QFile::remove(saved);
        if (!allowed)
            return nullptr;
        TWireGroup* group = Worker()->ActiveGroup();
        auto* image = qobject_cast<TWireImage*>(group->CreateNewCom(QStringLiteral("Image"), point, QString()));
        if (!image)
            return nullptr;
        // A picture larger than the page is scaled down to it, keeping its proportions.
        const QSizeF content = Worker()->GetContentSize();
        if (bitmap.width() > content.width() || bitmap.height() > content.height())
            bitmap = bitmap.scaled(content.toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        image->SetNewBitmap(bitmap, QStringLiteral(".png"));
        image->SetWidth(float(bitmap.width()));
        image->SetHeight(float(bitmap.height()));
        if (!image->SourceBmp2()) {
            group->DeleteCom2(image, false, false);
            return nullptr;
        }
        return Worker()->EditSession()->AddDraft(image);
    } catch (const std::exception& e) {
        QFile::remove(saved);
        TLogger::GetInstance()->Error(QStringLiteral("Pasting a picture: %1").arg(QString::fromUtf8(e.what())));
        TToast::ShowToast(MessageTexts[msgPasteImageFromClipboardError]);
        return nullptr;
    }
}
