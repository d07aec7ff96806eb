/*
 * Answers small questions for the main window and pushes a few results back into its widgets:
 * whether the open project is a demo, where components may be placed at the current zoom, what a
 * new project starts with and how wide the columns are. The one piece of state kept here is the
 * list of demo identifiers, which SetDemoProjectIDs has to fill before IsDemoProject can return
 * true. The defaults of a new project combine the stored options with the dialog's device lists,
 * so a stored index means the same device in both places.
 */
#include "app/FormMainHelper.h"
#include "app/FormNewProject.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWirePages.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "Tavren/Tavren.AppFolders.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/interaction/UWireLinksData.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"

#include <QDir>
#include <QSplitter>
#include <cmath>

namespace {
QStringList& DemoIDs()
{
    // Built on the first call, so the list exists whichever function asks for it first.
    static QStringList ids;
    return ids;
}
} // namespace

void SetDemoProjectIDs(const QStringList& AIDs)
{
    DemoIDs() = AIDs;
}

QStringList GetDemoProjectIDs()
{
    return DemoIDs();
}

bool IsDemoProject(const TProjectManager* AManager)
{
    if (!AManager || !AManager->GetDocument())
        return false;
    if (!DemoIDs().contains(AManager->GetID()))
        return false;
    // cleanPath removes doubled and trailing separators, so a folder given as /a//demo/ is looked
    // for as /a/demo.
    if (!AManager->FileName().contains(QDir::cleanPath(GetDemoFolder()), Qt::CaseSensitive))
        return false;
    return AManager->GetDocument()->GetAllPageCount() <= 40;
}

QRectF ComAvailableArea(const TWirePageWorker* AWorker, const TWirePageWorkScrollArea* AArea)
{
    if (!AWorker || !AArea)
        return {};
    // The corner is mapped from content to scene to view, while the size is only multiplied by the
    // zoom: at 0.5 an area of 2000 x 3000 becomes 1000 x 1500.
    const float zoom = AWorker->ScaleValue();
    if (zoom >= 1)
        return {};
    const QRectF area = AWorker->GetComsAvailablePositionArea();
    const QPointF topLeft = AArea->SceneToView(AWorker->ContentToScene(area.topLeft()));
    return QRectF(topLeft, QSizeF(area.width() * zoom, area.height() * zoom));
}

void UpdateComAvailableArea(TWirePageWorker* AWorker, TWirePageWorkScrollArea* AArea)
{
    // A null worker still reaches the scroll area as an empty rectangle, which clears an earlier
    // limit.
    if (AArea)
        AArea->SetComAvailableArea(ComAvailableArea(AWorker, AArea));
}

namespace {
QSize StoredOr(const QSize& AStored, const QSize& ADefault)
{
    // Both sides must be positive: a stored 0 x 640 counts as nothing stored and gives the
    // default.
    return AStored.width() > 0 && AStored.height() > 0 ? AStored : ADefault;
}

// The device of a list (the new-project dialog's) at the index; its last entry is the
// stored custom size. Portrait: the shorter side is the width.
TMobileSize ChosenDevice(const std::vector<TMobileSize>& ASizes, int AIndex, const QSize& AStoredCustom,
                         const QSize& ADefault)
{
    const int n = int(ASizes.size());
    // An index outside the list falls back to the first device, so the list must not be empty.
    const int index = AIndex >= 0 && AIndex < n ? AIndex : 0;
    TMobileSize size = ASizes[size_t(index)];
    if (index == n - 1) {
        const QSize custom = StoredOr(AStoredCustom, ADefault);
        size.Width = float(custom.width());
        size.Height = float(custom.height());
    }
    if (size.Width > size.Height)
        std::swap(size.Width, size.Height);
    return size;
}
} // namespace

TWireProjectParams DefaultNewProjectParams(TWirePlatform APlatform)
{
    const TProjectData* stored = GetAppOption()->GetProject();
    TWireProjectParams params;
    params.Create(APlatform, QSizeF());
    params.FProjectTitle = MessageTexts[msgProject].trimmed();
    switch (APlatform) {
    case TWirePlatform::WtMobile: {
        const TMobileSize device = ChosenDevice(MobileAppSizeMap(), stored->DefaultMobileSizeIndex, stored->MobileDefaultSize, QSize(360, 640));
        params.FDefaultPageSize = QSize(int(device.Width), int(device.Height));
        params.FMobileType = device.MobileType;
        params.PageRatio = 16.0f / 9.0f;
        break;
    }
    case TWirePlatform::WtPad: {
        const TMobileSize device = ChosenDevice(PadAppSizeMap(), stored->DefaultPadSizeIndex, stored->PadDefaultSize, QSize(768, 1024));
        params.FDefaultPageSize = QSize(int(device.Width), int(device.Height));
        params.FMobileType = device.MobileType;
        break;
    }
    case TWirePlatform::WtWeb: {
        const QSize size = StoredOr(stored->WebDefaultSize, QSize(1100, 6000));
        // The width is held to 500..3000 and the height is kept: a stored 320 x 2000 gives 500 x
        // 2000.
        params.FDefaultPageSize = QSize(qBound(500, size.width(), 3000), size.height());
        break;
    }
    case TWirePlatform::WtCustom:
        params.FDefaultPageSize = StoredOr(stored->CustomDefaultSize, QSize(640, 480));
        break;
    case TWirePlatform::WtDesktop:
        params.FDefaultPageSize = QSize(800, 600);
        break;
    case TWirePlatform::WtBlank:
        params.FDefaultPageSize = QSize(6000, 6000);
        break;
    }
    return params;
}

bool IsTextEditWidget(const QWidget* AWidget)
{
    // Compared by class name along the inheritance chain, so derived editors count too, and a spin
    // box of whatever kind is caught through QAbstractSpinBox.
    return AWidget
        && (AWidget->inherits("QLineEdit") || AWidget->inherits("QTextEdit") || AWidget->inherits("QPlainTextEdit")
            || AWidget->inherits("QAbstractSpinBox"));
}

void StopHandPanning(TWirePageWorker* AWorker)
{
    if (AWorker && AWorker->IsDragging())
        AWorker->SetIsDragging(false);
}

void RestoreColumns(QSplitter* ASplitter, const QList<int>& AWidths)
{
    if (AWidths.size() != 3 || ASplitter->count() != 3)
        return;
    QWidget* window = ASplitter->window();
    // Asked relative to the window, so the answer is right even while the window itself is not
    // shown yet.
    const bool leftShown = ASplitter->widget(0)->isVisibleTo(window);
    const bool rightShown = ASplitter->widget(2)->isVisibleTo(window);
    const int left = leftShown ? AWidths[0] : 0;
    const int right = rightShown ? AWidths[2] : 0;
    const int handles = ASplitter->handleWidth() * ((leftShown ? 1 : 0) + (rightShown ? 1 : 0));
    // With a width of 1200, handles of 5 and side columns of 200 and 250 the middle gets 1200 - 10
    // - 200 - 250 = 740; with the left one hidden, 945. The stored middle width is not used. At
    // least 1 remains, because a size of 0 would collapse the work area.
    const int middle = qMax(1, ASplitter->width() - handles - left - right);
    ASplitter->setSizes({left, middle, right});
}
