/*
 * Lists the notices held by the notices manager and shows the selected one in full beside the
 * list. Rows and notices are matched purely by position, so LoadNotices has to run after the
 * manager's list changes. Selecting a row leads to ShowNotice, which fills the detail area,
 * fetches the picture if there is one and reports an unread notice as read. A click on the detail
 * area or its link row opens the notice's address.
 */
#include "cloud/FrameAllNotices.h"

#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "cloud/UNoticesManager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMargins>
#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr int KDetailWidth = 450;
}

TFrame_Notices::TFrame_Notices(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("FrameAllNotices"));
    FList = new QListWidget(this);
    FList->setObjectName(QStringLiteral("NoticeList"));
    FDetail = new QWidget(this);
    FDetail->setObjectName(QStringLiteral("Detail"));
    FTitle = new QLabel(FDetail);
    FTitle->setObjectName(QStringLiteral("DetailTitle"));
    FTitle->setTextFormat(Qt::PlainText);
    FPicture = new QLabel(FDetail);
    FPicture->setObjectName(QStringLiteral("DetailPicture"));
    FText = new QLabel(FDetail);
    FText->setObjectName(QStringLiteral("DetailText"));
    FText->setTextFormat(Qt::PlainText);
    FText->setWordWrap(true);
    FLink = new QLabel(FDetail);
    FLink->setObjectName(QStringLiteral("DetailLink"));
    auto* detail = new QVBoxLayout(FDetail);
    detail->addWidget(FTitle);
    detail->addWidget(FPicture);
    detail->addWidget(FText);
    detail->addWidget(FLink);
    detail->setSpacing(0);   // the rows stack without gaps: the height below is their sum
    FDetail->setFixedWidth(KDetailWidth);
    FDetail->installEventFilter(this);
    FLink->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(FList);
    layout->addWidget(FDetail);
    connect(FList, &QListWidget::currentRowChanged, this, &TFrame_Notices::ShowNotice);
}

void TFrame_Notices::LoadNotices()
{
    const auto& notices = TNoticesManager::I()->Notices().Items;
    const int selected = FList->currentRow();
    // Adding and removing rows moves the current row. Without the block those moves would reach
    // ShowNotice, which could mark notices as read that the user never selected.
    const QSignalBlocker block(FList);
    // Which rows go does not matter, since the loop below rewrites all that remain: with 5 rows
    // and 3 notices, two are taken off the top and three refilled. A taken item no longer belongs
    // to the list and has to be deleted here.
    while (FList->count() > int(notices.size()))
        delete FList->takeItem(0);
    while (FList->count() < int(notices.size()))
        FList->insertItem(0, new QListWidgetItem);
    for (int i = 0; i < int(notices.size()); ++i) {
        const TCustomNotice& n = *notices[size_t(i)];
        QListWidgetItem* item = FList->item(i);
        item->setText(n.FTitle);
        item->setData(RoleTitle, n.FTitle);
        // The row prefers the short text and falls back to the full one; the detail area shows the
        // full content.
        item->setData(RoleContent, n.FAbstractContent.isEmpty() ? n.FContent : n.FAbstractContent);
        item->setData(RoleTime, n.FAddTime);
        item->setData(RoleUnread, !n.FReaded);
        item->setData(RoleStateColor, 0xFFFE4066u);
        item->setData(RoleTextColor, 0xFF808080u);
    }
    // The selection is kept by row number, not by notice. Row 4 with only 3 rows left falls back
    // to row 0, as does no selection; an empty list gives -1, which hides the detail area.
    const int index = (selected >= 0 && selected < FList->count()) ? selected : (FList->count() > 0 ? 0 : -1);
    FList->setCurrentRow(index);
    // Called directly because the list's signals are still blocked.
    ShowNotice(index);
}

void TFrame_Notices::ShowNotice(int AIndex)
{
    const auto& notices = TNoticesManager::I()->Notices().Items;
    if (AIndex < 0 || AIndex >= int(notices.size())) {
        FDetail->hide();
        return;
    }
    TCustomNotice* notice = notices[size_t(AIndex)].get();
    FDetail->show();
    FTitle->setText(notice->FTitle);
    FText->setText(notice->FContent);
    FLink->setText(MessageTexts[msgLearnMore]);
    FPicture->setVisible(!notice->FImage.isEmpty());
    if (!notice->FImage.isEmpty()) {
        // The picture arrives later, when this frame may already be gone, hence the weak pointer.
        // Both outcomes change the height, so it is set again: success gives the label its real
        // size, failure hides it and takes it out of the sum.
        QPointer<TFrame_Notices> self(this);
        (new TImageLoader(this))->Load(notice->FImage, [self](const QImage& AImage) {
            if (!self)
                return;
            self->FPicture->setPixmap(QPixmap::fromImage(AImage));
            self->FDetail->setFixedHeight(self->DetailHeight());
        }, [self](const QString&) {
            if (!self)
                return;
            self->FPicture->hide();
            self->FDetail->setFixedHeight(self->DetailHeight());
        });
    }
    // The width has to be set before DetailHeight, which measures the wrapped text at the label's
    // current width, here 430.
    FText->setFixedWidth(KDetailWidth - 20);
    FDetail->setFixedHeight(DetailHeight());
    // A notice already read sends nothing, so showing it again does not start another refresh of
    // the manager.
    if (!notice->FReaded) {
        TNoticesManager::I()->TagReaded(notice, [](TCustomNotice*) { TNoticesManager::I()->Refresh(true); }, {});
    }
}

// With margins of 9 and 9, a title of 16, a text of 48 and a link of 16, the height is 98 plus the
// gap of 20, or 118; a shown picture of 100 makes it 218.
int TFrame_Notices::DetailHeight() const
{
    const QMargins margins = FDetail->layout()->contentsMargins();
    int height = margins.top() + margins.bottom() + FTitle->sizeHint().height();
    // isHidden tells whether the label itself was hidden; isVisible would also be false while the
    // whole frame is not on screen.
    if (!FPicture->isHidden())
        height += FPicture->sizeHint().height();
    height += FText->heightForWidth(FText->width());
    return height + FLink->sizeHint().height() + 20;
}

bool TFrame_Notices::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonRelease && (AWatched == FDetail || AWatched == FLink)) {
        OpenSelected();
        // Ends the event here, so a click on the link is not passed on to the detail area around
        // it and opened twice.
        return true;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TFrame_Notices::OpenSelected()
{
    const auto& notices = TNoticesManager::I()->Notices().Items;
    const int row = FList->currentRow();
    // The manager's list is read afresh and may be shorter than the rows, so the row is checked
    // against it. A notice without an address does nothing.
    if (row >= 0 && row < int(notices.size()) && !notices[size_t(row)]->FURL.isEmpty())
        ShellOpenEx(notices[size_t(row)]->FURL, false);
}

#include "moc_FrameAllNotices.cpp"
