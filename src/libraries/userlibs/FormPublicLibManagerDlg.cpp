/*
 * Shows a group's public libraries after asking the service for them. SetUserLibGroup starts the
 * request, OnPublicLibsLoaded ends it, and InitPublicLibs collects the public entries in FListed.
 * Rows are made in pages: RowsCameIntoView asks the rows in view for their thumbnails and calls
 * AddPage once the last row is among them. New rows change the layout, which leads back to
 * RowsCameIntoView, so pages are added until the view is filled or FListed is used up. The shared
 * progress indicator serves both the request and the work of a single row.
 */
#include "libraries/userlibs/FormPublicLibManagerDlg.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "libraries/userlibs/FramePublicLibItem.h"
#include "libraries/userlibs/UUserLibAssets.h"
#include "libraries/userlibs/UUserLibDialogParts.h"
#include "libraries/userlibs/UUserLibManager.h"
#include "libraries/userlibs/UUserLibSync.h"

TFrm_PublicLibManagerDlg::TFrm_PublicLibManagerDlg(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("Frm_PublicLibManagerDlg"));
    const TLibRowListParts parts = MakeLibRowList(this, "ScrollBox_Download");
    ScrollBox_Download = parts.Scroll;
    FRows = parts.Rows;
    FRowLayout = parts.RowLayout;
    Lab_NoLibs = parts.NoLibs;
    Btn_Cancel = parts.Close;
    ScrollBox_Download->hide();
    DoCreateInitia(TDialogButtonTypes(), StEscape, false);
    SetFormCanClose(true);
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // Scrolling, and a layout that changed what fits, bring other rows into view.
    connect(ScrollBox_Download->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { RowsCameIntoView(); });
    connect(ScrollBox_Download->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { RowsCameIntoView(); });
    // Layout requests and resizes of the row container are sent to FRows, not to the dialog, so a
    // filter is needed to notice them.
    FRows->installEventFilter(this);
    resize(640 + KMarginLeft + KMarginRight, 460 + KMarginTop + KMarginBottom);
}

TFrm_PublicLibManagerDlg::~TFrm_PublicLibManagerDlg()
{
    // The indicator is shared: it must not outlive the dialog that showed it.
    if (IsBusy())
        ProgressIndicator()->Hide();
}

void TFrm_PublicLibManagerDlg::InitStringResource()
{
    SetTitle(MessageTexts[msgUserLibDownloadPublicLibs]);
    Lab_NoLibs->setText(MessageTexts[msgUsreLibGetPublicLibErrorHint]);
    Btn_Cancel->setText(MessageTexts[msgClose]);
}

void TFrm_PublicLibManagerDlg::SetUserLibGroup(TWireUserLibGroup* AGroup)
{
    FUserLibGroup = AGroup;
    // The request below names no group, so it is sent only when the synchroniser works on this
    // same one.
    if (!AGroup || UserLibManager().Sync().UserLibGroup() != AGroup) {
        ShowNoLibs(MessageTexts[msgUsreLibGetPublicLibErrorHint]);
        return;
    }
    // The flag and the indicator are set before the request, so that an answer arriving at once
    // finds them in place to clear.
    FLoading = true;
    ProgressIndicator()->Show(ContentArea());
    // The pointer turns null when the dialog is destroyed, so an answer that comes after closing
    // is dropped.
    const QPointer<TFrm_PublicLibManagerDlg> self(this);
    UserLibManager().Sync().GetAllPublicLibInfo(this, [self](const TUserLibSyncCallBackInfo& AInfo) {
        if (self)
            self->OnPublicLibsLoaded(AInfo.Code, AInfo.ServerMessage);
    });
}

void TFrm_PublicLibManagerDlg::OnPublicLibsLoaded(int ACode, const QString& AMessage)
{
    FLoading = false;
    ProgressIndicator()->Hide();
    if (ACode != 0) {
        ShowNoLibs(AMessage.isEmpty() ? MessageTexts[msgUsreLibGetPublicLibErrorHint] : AMessage);
        return;
    }
    InitPublicLibs();
}

void TFrm_PublicLibManagerDlg::ShowNoLibs(const QString& AText)
{
    ScrollBox_Download->hide();
    Lab_NoLibs->setText(AText);
    Lab_NoLibs->show();
}

void TFrm_PublicLibManagerDlg::InitPublicLibs()
{
    // Rows and FListed must be emptied together, because AddPage takes the number of rows as the
    // index of the next library in FListed.
    qDeleteAll(FPublicLibItemList);
    FPublicLibItemList.clear();
    FListed.clear();
    if (FUserLibGroup)
        for (TWireUserLibAsset* lib : FUserLibGroup->UserLibList())
            if (lib->Info.IsPublicLib)
                FListed.append(lib);
    if (FListed.isEmpty()) {
        ShowNoLibs(MessageTexts[msgUserLibNoLibsHint]);
        return;
    }
    Lab_NoLibs->hide();
    ScrollBox_Download->show();
    AddPage();
}

void TFrm_PublicLibManagerDlg::AddPage()
{
    // The service's list comes whole: it is shown a page at a time, so that a long one
    // makes rows (and fetches thumbnails) only as far as the user scrolls.
    const int end = qMin(int(FListed.size()), int(FPublicLibItemList.size()) + KRowsPerPage);
    // Goes on where the last page ended. With 25 libraries, 20 rows and a page size of 10, end
    // would be the smaller of 25 and 30, so rows 20 to 24 are made.
    for (int i = int(FPublicLibItemList.size()); i < end; ++i) {
        auto* row = new TFrame_PublicLibItem(FRows);
        row->setObjectName(QStringLiteral("PublicItem_%1").arg(i));
        row->SetUserLib(FListed.at(i));
        row->ShowShade = [this](bool AShow) { ShowSyncHint(AShow); };
        // Inserted before the layout's last item, which thus stays at the bottom while the rows
        // keep the order of FListed.
        FRowLayout->insertWidget(FRowLayout->count() - 1, row);
        FPublicLibItemList.append(row);
    }
}

bool TFrm_PublicLibManagerDlg::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Rows added or the list resized: looked at once the rows have their places.
    if (AWatched == FRows && (AEvent->type() == QEvent::LayoutRequest || AEvent->type() == QEvent::Resize))
        QTimer::singleShot(0, this, [self = QPointer<TFrm_PublicLibManagerDlg>(this)] {
            if (self)
                self->RowsCameIntoView();
        });
    // The event is only watched here; the base class still decides whether it goes on to FRows.
    return TFrm_Dialog::eventFilter(AWatched, AEvent);
}

void TFrm_PublicLibManagerDlg::RowsCameIntoView()
{
    if (FPublicLibItemList.isEmpty() || !ScrollBox_Download->isVisible())
        return;
    QWidget* viewport = ScrollBox_Download->viewport();
    const QRect view = viewport->rect();
    bool lastInView = false;
    for (TFrame_PublicLibItem* row : FPublicLibItemList) {
        // A row the layout has not placed yet has no place to be seen at.
        if (!row->testAttribute(Qt::WA_Moved))
            continue;
        // The place is measured in the viewport's coordinates, so it moves with scrolling. A row
        // 60 pixels high at -60 lies just above the view and is skipped; at -40 its lower part
        // shows and it counts.
        const QRect place(row->mapTo(viewport, QPoint(0, 0)), row->size());
        if (!place.intersects(view))
            continue;
        // Reached on each pass while the row stays in view, so RequestThumb has to bear repeated
        // calls.
        row->RequestThumb();
        lastInView = lastInView || row == FPublicLibItemList.last();
    }
    // The page is added after the loop because AddPage appends to the very list the loop walks
    // through.
    if (lastInView && FPublicLibItemList.size() < FListed.size())
        AddPage();
}

// Run by a row through its ShowShade callback. Disabling FRows disables the rows in it, so no
// other row can be clicked until the callback comes with false.
void TFrm_PublicLibManagerDlg::ShowSyncHint(bool AShow)
{
    FShaded = AShow;
    FRows->setEnabled(!AShow);
    ScrollBox_Download->setProperty("busy", AShow);
    if (AShow)
        ProgressIndicator()->Show(ContentArea());
    else
        ProgressIndicator()->Hide();
}

#include "moc_FormPublicLibManagerDlg.cpp"
