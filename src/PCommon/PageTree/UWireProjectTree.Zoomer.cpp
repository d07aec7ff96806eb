// The page thumbnail zoomer of the page tree.
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UDocumentParams.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "Tavren/Service/UUserAccess.h"

namespace {
// Top of the picture. The title box in paintEvent starts at 12 and is 34 high, which ends exactly
// here: 12 + 34 = 46. Change them together.
constexpr int kTitleBottom = 46;

// The room around the picture: a team project shows two more lines below it.
int ZoomerExtra() { return IsTeamProject() ? 72 : 24; }
} // namespace

TPageZoomer::TPageZoomer(QWidget* AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("PageZoomer"));
    // The pop-up can lie under the pointer. Letting mouse events through keeps them going to the
    // widgets beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void TPageZoomer::SetBitmap(const QImage& AValue)
{
    // A null image is how the pop-up is dismissed: the tree's mouse, enter and close handlers pass
    // one.
    if (AValue.isNull()) {
        FBitmap = QImage();
        hide();
        return;
    }
    show();
    raise();
    // A deep copy, so the pop-up keeps its own pixels whatever becomes of the caller's image.
    FBitmap = AValue.copy();
    // A 200 x 100 picture makes the widget 272 x 172 in a team project and 224 x 124 otherwise.
    const int extra = ZoomerExtra();
    if (FBitmap.width() > 0)
        resize(extra + FBitmap.width(), extra + FBitmap.height());
    else
        resize(160 + extra, 160 + extra);
    update();
}

void TPageZoomer::SetTitle(const QString& AValue)
{
    FTitle = AValue;
    update();
}

void TPageZoomer::SetAuthor(const QString& AValue)
{
    FAuthor = AValue;
    update();
}

void TPageZoomer::SetModifiedTime(const QDateTime& AValue)
{
    FModifiedTime = AValue;
    update();
}

QRect TPageZoomer::ImageRect() const
{
    if (FBitmap.width() <= 0 || FBitmap.height() <= 0)
        return QRect();
    // The picture gets the height left by the title and the lower margin, and its width follows in
    // proportion. With 200 x 100 in a team project: 172 - 60 - 46 = 66 high, 200 * 66 / 100 = 132
    // wide, and x = (272 - 132) / 2 = 70. The product is taken in 64 bits so that it cannot
    // overflow an int.
    const int imageHeight = height() - (IsTeamProject() ? 60 : 12) - kTitleBottom;
    const int imageWidth = int(qint64(FBitmap.width()) * imageHeight / FBitmap.height());
    return QRect((width() - imageWidth) / 2, kTitleBottom, imageWidth, imageHeight);
}

void TPageZoomer::paintEvent(QPaintEvent* AEvent)
{
    Q_UNUSED(AEvent);
    QPainter painter(this);
    painter.setOpacity(0.8);
    painter.setPen(QColor::fromRgba(0xFF393939));
    painter.setBrush(QColor::fromRgba(0xFFF3F3F3));
    // An outline drawn by QPainter reaches one pixel past the rectangle on the right and bottom;
    // the adjustment keeps it inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setOpacity(1);
    if (FBitmap.width() <= 0 || FBitmap.height() <= 0)
        return;
    painter.setPen(QColor::fromRgba(0xFF000000));
    painter.setFont(font());
    const int textWidth = width() - 24;
    painter.drawText(QRect(12, 12, textWidth, 34), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, FTitle);
    const QRect image = ImageRect();
    painter.drawImage(image, FBitmap);
    if (!IsTeamProject())
        return;
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get below the picture
    // before the gap of 12.
    const int top = image.bottom() + 1 + 12;
    painter.drawText(QRect(12, top, textWidth, 16), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, FAuthor);
    painter.drawText(QRect(12, top + 16, textWidth, 16), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     QString(MessageTexts[msgEnterpriseProjectTreePageModifiedTime])
                         .replace(QStringLiteral("%s"), FModifiedTime.toString(QStringLiteral("yyyy-MM-dd hh:mm"))));
}

// ---- the tree's side ----------------------------------------------------------------------

void TWireProjectTree::SetPageZoomerParent(QWidget* AParent)
{
    // Reparenting happens only when the parent really changes, because DisplayThumbInZoomer calls
    // this on every move over a page.
    if (FPageZoomer && AParent && FPageZoomer->parentWidget() != AParent) {
        FPageZoomer->setParent(AParent);
        FPageZoomer->hide();
    }
}

void TWireProjectTree::DisplayThumbInZoomer(TWirePage* APage, const QRect& ADenyRect)
{
    if (!FPageZoomer || !GetAppOption()->GetProject()->IsShowPageThumb)
        return;
    if (!APage || APage->Thumb().isNull()) {
        CloseZoomer();
        return;
    }
    // The pop-up stands on the main form, right of the tree.
    SetPageZoomerParent(window());
    QWidget* host = FPageZoomer->parentWidget();
    const QPoint treeCorner = host ? mapTo(host, QPoint(0, 0)) : QPoint(0, 0);
    // With the left panel visible, a tree 240 wide puts the pop-up at x = 246; with the panel
    // hidden it stands at 6. The y is that of the tree's top edge, in the host's coordinates.
    const QPoint place((GetAppOption()->IsLeftPanelVisible ? width() : 0) + 6, treeCorner.y());
    // A null rectangle, as mouseMoveEvent passes, forbids no place.
    if (!ADenyRect.isNull() && QRect(place, FPageZoomer->size()).intersects(ADenyRect))
        return;
    FPageZoomer->SetBitmap(APage->Thumb());
    FPageZoomer->SetTitle(APage->Title());
    if (IsTeamProject()) {
        const TSignedInUser user = SignedInUser();
        QString name;
        // The user's own name comes from the session, others' from the document's team parameters.
        // The test for 0 keeps a page without an editor from matching a user ID of 0.
        if (APage->LastEditor() != 0 && APage->LastEditor() == user.NumericID())
            name = user.NickName;
        else if (TWireAbstractDocument* document = Document())
            name = document->EnterpriseParams()->GetAuthorName(APage->LastEditor());
        FPageZoomer->SetAuthor(QString(MessageTexts[msgEnterpriseProjectTreeLastEditor]).replace(QStringLiteral("%s"), name));
        FPageZoomer->SetModifiedTime(APage->ModifiedDate());
    }
    FPageZoomer->move(place);
}

void TWireProjectTree::CloseZoomer()
{
    if (!FPageZoomer)
        return;
    FPageZoomer->SetBitmap(QImage());
    FPageZoomer->hide();
}

void TWireProjectTree::mouseMoveEvent(QMouseEvent* AEvent)
{
    TWireSimpleProjectTree::mouseMoveEvent(AEvent);
    TWireTreeViewItem* item = ItemAtPoint(AEvent->position().toPoint());
    // Anything but a page, empty space included, dismisses the pop-up.
    if (item && item->ItemType() == TItemType::ItPage)
        DisplayThumbInZoomer(dynamic_cast<TWirePage*>(item->DataSource()), QRect());
    else if (FPageZoomer)
        FPageZoomer->SetBitmap(QImage());
    viewport()->update();
}

void TWireProjectTree::enterEvent(QEnterEvent* AEvent)
{
    TWireSimpleProjectTree::enterEvent(AEvent);
    unsetCursor();
    if (FPageZoomer)
        FPageZoomer->SetBitmap(QImage());
    if (FProjectManager)
        FProjectManager->Events()->DoProjectBuildPageThumbEvent();
}

void TWireProjectTree::leaveEvent(QEvent* AEvent)
{
    TWireSimpleProjectTree::leaveEvent(AEvent);
    CloseZoomer();
}
