/*
 * Lists the user's cloud projects as table rows drawn by a delegate and runs an action on one of
 * them: publish, share, set a password, download, go back to a revision or delete.
 * FCloudProjectList keeps the full answer of the service, FRows the part that passes the search,
 * and item n of List stands for FRows[n], so the two must change together. A click goes from the
 * delegate's hit test through a zero timer to RunElement, a key through keyPressEvent, and both
 * end in the same Do methods. The manager's answers come by callback, so they look at a guarded
 * pointer before touching the dialog. A file chosen for opening leaves through
 * FCurrentDownloadFile and the mrOk result, and ShowCloudProjects opens it once the dialog is
 * gone.
 */
#include "cloud/personal/FormCloudProjects.h"
#include "cloud/FormCloudDialogParts.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireStrArrays.h"
#include "cloud/personal/FormCloudProjectInfoDlg.h"
#include "cloud/personal/UPublishManager.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>

namespace {

constexpr int KRowHeight = 44;
// Size and gap give the step between two action buttons, 26 + 4 = 30 pixels. With 8 pixels of
// padding on either side the seven buttons need 16 + 210 = 226.
constexpr int KIconSize = 26;
constexpr int KIconGap = 4;
constexpr int KCellPadding = 8;

// The actions' cell holds seven buttons.
constexpr int KActionsWidth = 2 * KCellPadding + 7 * (KIconSize + KIconGap);

// The columns' left edges and widths inside a row.
struct TColumn {
    // Left already includes the row's own left edge, so it can be used for drawing without adding
    // an offset.
    int Left, Width;
};

// The design width of a column, narrowed with the others where the row is too short for
// the design, so that the actions stay in view on a small screen.
int ColumnWidth(int ARowWidth, int AIndex)
{
    // The actions' width is taken off first and the rest shared out in proportion. If the design
    // widths added up to 1000, a row of 826 pixels would give (826 - 226) / 1000 = 0.6, and a
    // column of 100 would shrink to 60.
    int fixed = 0;
    for (int w : TFrm_CloudProjects::KColumnWidths)
        fixed += w;
    // The upper limit keeps the columns at their design width in a wide row, where the spare room
    // goes to the actions. The lower one stops the shrinking at 30 percent; in a still shorter row
    // the actions' cell loses room instead.
    const double scale = std::clamp(double(ARowWidth - KActionsWidth) / fixed, 0.3, 1.0);
    return int(TFrm_CloudProjects::KColumnWidths[AIndex] * scale);
}

TColumn Column(const QRect& ARow, int AIndex)
{
    // Adds up the same rounded widths that UpdateHeaderWidths gives to the header labels, which
    // keeps cells and headings in line.
    int left = ARow.left();
    for (int i = 0; i < AIndex; ++i)
        left += ColumnWidth(ARow.width(), i);
    // Column 8 holds the actions and takes what is left of the row. QRect::right() is one less
    // than left plus width, hence the + 1: a row from 0 with width 1000 has right() 999, and a
    // last column starting at 780 gets 220. Where the columns overrun the row, the width is 0 and
    // not negative.
    const int width = AIndex < 8 ? ColumnWidth(ARow.width(), AIndex) : std::max(0, ARow.right() + 1 - left);
    return {left, width};
}

// The publish button and the address have no glyph, as both are drawn as text from CellText.
QString ElementGlyph(TCloudProjectRowDelegate::TElement AElement)
{
    switch (AElement) {
    case TCloudProjectRowDelegate::ElCheck: return QStringLiteral("\u25b6");
    case TCloudProjectRowDelegate::ElCopy: return QStringLiteral("\u2750");
    case TCloudProjectRowDelegate::ElKey: return QStringLiteral("\u2042");
    case TCloudProjectRowDelegate::ElReview: return QStringLiteral("\u2709");
    case TCloudProjectRowDelegate::ElDownload: return QStringLiteral("\u2193");
    case TCloudProjectRowDelegate::ElReversion: return QStringLiteral("\u21ba");
    case TCloudProjectRowDelegate::ElRemove: return QStringLiteral("\u2715");
    default: return QString();
    }
}

// An empty hint tells helpEvent to leave the tooltip to the base class. The keys named in brackets
// are handled in keyPressEvent.
QString ElementHint(TCloudProjectRowDelegate::TElement AElement)
{
    switch (AElement) {
    case TCloudProjectRowDelegate::ElCheck: return MessageTexts[msgCloudViewProject];
    case TCloudProjectRowDelegate::ElCopy: return MessageTexts[msgCloudCopyShareURL];
    case TCloudProjectRowDelegate::ElKey: return MessageTexts[msgCloudSharePasswordProtect];
    case TCloudProjectRowDelegate::ElReview: return MessageTexts[msgEnterpriseProjectNotifyReview];
    case TCloudProjectRowDelegate::ElDownload: return MessageTexts[msgDownload] + QStringLiteral(" (Enter)");
    case TCloudProjectRowDelegate::ElReversion: return MessageTexts[msgCloudProjectViewHistory];
    case TCloudProjectRowDelegate::ElRemove: return MessageTexts[msgDelete] + QStringLiteral(" (Del)");
    default: return QString();
    }
}

} // namespace

// ---- the row delegate --------------------------------------------------------------------

QString TCloudProjectRowDelegate::ElementName(TElement AValue)
{
    // Indexed by the enumerator's value: the order must follow TElement, and a new element needs
    // its entry at the same place.
    static const char* const names[] = {"btn",      "url",       "check",  "copy", "key",
                                        "review",   "download",  "reversion", "remove", ""};
    return QString::fromLatin1(names[AValue]);
}

// The dialog is the QObject parent, which deletes the delegate, and also its data source: FRows
// and List are read from it at each call and not copied.
TCloudProjectRowDelegate::TCloudProjectRowDelegate(TFrm_CloudProjects* ADialog)
    : QStyledItemDelegate(ADialog), FDialog(ADialog)
{
}

QSize TCloudProjectRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The width can stay 0, since a vertical list view stretches its rows to the viewport. The
    // fixed height suits the uniform item sizes set on the list.
    return QSize(0, KRowHeight);
}

// Tells whether an element may be used, not whether it is visible; ElementRect decides the latter.
// Publishing, download, revisions and removal are open for each existing row, the sharing actions
// for shared projects alone.
bool TCloudProjectRowDelegate::ElementEnabled(int ARow, TElement AElement) const
{
    if (ARow < 0 || ARow >= int(FDialog->FRows.size()))
        return false;
    const TCloudProjectInfo& info = FDialog->FRows[size_t(ARow)];
    // Both conditions count: a withdrawn project may still carry an address from its time of
    // publication, and a published one may have none.
    const bool shared = info.PublishedState && !info.ShareURL.isEmpty();
    switch (AElement) {
    case ElUrl:
    case ElCheck:
    case ElCopy:
    case ElKey:
    case ElReview: return shared;
    case ElNone: return false;
    default: return true;
    }
}

// The one place that knows where an element lies. Painting and hit testing both use it, so a
// button is clickable exactly where it is drawn. An empty rectangle means the element is not
// shown, and no point lies in it.
QRect TCloudProjectRowDelegate::ElementRect(const QRect& ARowRect, int ARow, TElement AElement) const
{
    const bool selected = FDialog->List->currentRow() == ARow;
    const int middle = ARowRect.center().y();
    if (AElement == ElUrl) {
        const TColumn c = Column(ARowRect, 3);
        const QString text = CellText(ARow, QStringLiteral("url.text"));
        if (text.isEmpty())
            return {};
        // The link is only as wide as its text, so the blank part of the cell doesn't react: in a
        // cell with 200 usable pixels an address of 120 gives 120, one of 350 gives 200.
        const int width = std::min(c.Width - 2 * KCellPadding, FDialog->List->fontMetrics().horizontalAdvance(text));
        return QRect(c.Left + KCellPadding, middle - 10, std::max(width, 1), 20);
    }
    // The publish button and the actions show on the selected row only.
    if (!selected || AElement == ElNone)
        return {};
    if (AElement == ElBtn) {
        const TColumn c = Column(ARowRect, 7);
        return QRect(c.Left + KCellPadding, middle - 13, c.Width - 2 * KCellPadding, 26);
    }
    const TColumn c = Column(ARowRect, 8);
    // The position follows from the enumerator's distance to ElCheck, so the seven actions must
    // stay consecutive in TElement. The one at index 2 starts 8 + 2 * 30 = 68 pixels after the
    // cell's left edge.
    const int index = int(AElement) - int(ElCheck);
    return QRect(c.Left + KCellPadding + index * (KIconSize + KIconGap), middle - KIconSize / 2, KIconSize, KIconSize);
}

TCloudProjectRowDelegate::TElement TCloudProjectRowDelegate::ElementAt(const QRect& ARowRect, int ARow,
                                                                       const QPoint& APos) const
{
    // Relies on ElNone coming after the real elements. A disabled element is found too, so a
    // caller that acts on the answer has to ask ElementEnabled.
    for (int e = ElBtn; e < ElNone; ++e)
        if (ElementRect(ARowRect, ARow, TElement(e)).contains(APos))
            return TElement(e);
    return ElNone;
}

// Gives a cell's text by name, for painting and for measuring the link. An unknown name or a row
// out of range gives an empty text.
QString TCloudProjectRowDelegate::CellText(int ARow, const QString& AName) const
{
    if (ARow < 0 || ARow >= int(FDialog->FRows.size()))
        return {};
    const TCloudProjectInfo& info = FDialog->FRows[size_t(ARow)];
    // Address, code and password appear only while the project is shared; values kept in the
    // record after a withdrawal stay hidden this way.
    const bool shared = info.PublishedState && !info.ShareURL.isEmpty();
    if (AName == QLatin1String("name.text"))
        return info.Name;
    if (AName == QLatin1String("type.text"))
        return EnumStrManager()->GetEnumStr(info.platform);
    if (AName == QLatin1String("date.text"))
        return info.LastDate;
    if (AName == QLatin1String("url.text"))
        return shared ? info.ShareURL : QString();
    if (AName == QLatin1String("code.text"))
        return shared ? info.key : QString();
    if (AName == QLatin1String("password.text"))
        return shared ? info.Password : QString();
    // The button names what a click will do, not the present state: a published project offers the
    // withdrawal.
    if (AName == QLatin1String("btn.text"))
        return info.PublishedState ? MessageTexts[msgCloudUnRelease] : MessageTexts[msgCloudRelease];
    if (AName == QLatin1String("state.text"))
        return info.PublishedState ? QStringLiteral("\u25cf") : QStringLiteral("\u25cb");
    return {};
}

void TCloudProjectRowDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                                     const QModelIndex& AIndex) const
{
    const int row = AIndex.row();
    const QRect r = AOption.rect;
    const bool selected = FDialog->List->currentRow() == row;
    APainter->save();
    // The current row is asked from the list, not from the option's state, so the highlight
    // matches the row on which ElementRect shows the buttons.
    APainter->fillRect(r, selected ? QColor(0xFFEAF2FF) : (row % 2 ? QColor(0xFFFAFAFA) : QColor(Qt::white)));
    APainter->setPen(QColor(0xFFE6E6E6));
    APainter->drawLine(r.bottomLeft(), r.bottomRight());
    // The order is that of columns 0 to 6. The tests below for i == 3 (address) and i == 6 (state)
    // depend on it.
    static const char* const cells[] = {"name.text", "type.text", "date.text", "url.text",
                                        "code.text", "password.text", "state.text"};
    for (int i = 0; i < 7; ++i) {
        const TColumn c = Column(r, i);
        const QRect cell(c.Left + KCellPadding, r.top(), c.Width - 2 * KCellPadding, r.height());
        const QString text = CellText(row, QString::fromLatin1(cells[i]));
        const bool link = i == 3 && FHoverRow == row;
        QFont f = AOption.font;
        // Set for each cell, also to false, so that the underline of a hovered address doesn't
        // carry over to the next cells.
        f.setUnderline(link);
        APainter->setFont(f);
        APainter->setPen(link ? QColor::fromRgba(0xFFFE4066)
                              : (i == 6 && FDialog->FRows[size_t(row)].PublishedState ? QColor(0xFF2DB84D)
                                                                                       : QColor(Qt::black)));
        APainter->drawText(cell, Qt::AlignVCenter | Qt::AlignLeft,
                           AOption.fontMetrics.elidedText(text, Qt::ElideRight, cell.width()));
    }
    APainter->setFont(AOption.font);
    for (int e = ElBtn; e < ElNone; ++e) {
        // The address was already drawn as cell text in the loop above; it has a rectangle only
        // for the mouse.
        if (e == ElUrl)
            continue;
        const QRect box = ElementRect(r, row, TElement(e));
        if (box.isEmpty())
            continue;
        const bool enabled = ElementEnabled(row, TElement(e));
        APainter->setPen(QColor(0xFFC8C8C8));
        APainter->setBrush(e == ElBtn ? QColor(0xFF2F80ED) : QColor(Qt::white));
        // An outline drawn with a one pixel pen reaches one pixel beyond the rectangle's width and
        // height, so the box is reduced to stay inside its area.
        APainter->drawRoundedRect(box.adjusted(0, 0, -1, -1), 4, 4);
        APainter->setPen(e == ElBtn ? QColor(Qt::white) : (enabled ? QColor(0xFF404040) : QColor(0xFFC0C0C0)));
        APainter->drawText(box, Qt::AlignCenter,
                           e == ElBtn ? CellText(row, QStringLiteral("btn.text")) : ElementGlyph(TElement(e)));
    }
    APainter->restore();
}

bool TCloudProjectRowDelegate::editorEvent(QEvent* AEvent, QAbstractItemModel* AModel,
                                           const QStyleOptionViewItem& AOption, const QModelIndex& AIndex)
{
    const int row = AIndex.row();
    if (AEvent->type() == QEvent::MouseMove) {
        const auto* m = static_cast<QMouseEvent*>(AEvent);
        // Holds the row whose address is under the mouse, or -1. paint compares its row with
        // FHoverRow to draw the link underlined.
        const int hover = ElementAt(AOption.rect, row, m->position().toPoint()) == ElUrl && ElementEnabled(row, ElUrl)
                              ? row
                              : -1;
        // Repaints only when the hovered row changes, not at each mouse move.
        if (hover != FHoverRow) {
            FHoverRow = hover;
            FDialog->List->viewport()->update();
        }
        // The move is reported as unhandled, because only the look changes here.
        return false;
    }
    if (AEvent->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(AEvent, AModel, AOption, AIndex);
    const auto* m = static_cast<QMouseEvent*>(AEvent);
    if (m->button() != Qt::LeftButton)
        return false;
    const TElement element = ElementAt(AOption.rect, row, m->position().toPoint());
    if (element == ElNone || !ElementEnabled(row, element))
        return false;
    // The dialog may open a modal box: it runs after the click has been delivered.
    QPointer<TFrm_CloudProjects> dialog(FDialog);
    // Row and element are captured by value, as event and index are no longer valid when the timer
    // fires. FDialog as the context cancels the call if the dialog is destroyed first.
    QTimer::singleShot(0, FDialog, [dialog, row, element] {
        if (dialog)
            dialog->RunElement(row, element);
    });
    return true;
}

bool TCloudProjectRowDelegate::helpEvent(QHelpEvent* AEvent, QAbstractItemView* AView,
                                         const QStyleOptionViewItem& AOption, const QModelIndex& AIndex)
{
    // Disabled elements are not filtered out here, so a greyed button still explains itself.
    const TElement element = ElementAt(AOption.rect, AIndex.row(), AEvent->pos());
    const QString hint = ElementHint(element);
    if (hint.isEmpty())
        return QStyledItemDelegate::helpEvent(AEvent, AView, AOption, AIndex);
    QToolTip::showText(AEvent->globalPos(), hint, AView);
    return true;
}

// ---- the dialog --------------------------------------------------------------------------

TFrm_CloudProjects::TFrm_CloudProjects(QWidget* AOwner, TCloudProjectsManager* AManager)
    : TFrm_Dialog(AOwner), FCloudProjectsManager(AManager)
{
    setObjectName(QStringLiteral("Frm_CloudProjects"));
    // A manager without a parent becomes the dialog's child and dies with it; one that has a
    // parent stays with its owner.
    if (FCloudProjectsManager && !FCloudProjectsManager->parent())
        FCloudProjectsManager->setParent(this);
    auto* box = qobject_cast<QBoxLayout*>(ContentArea()->layout());
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(20, 10, 20, 10);
    Edt_Search = new QLineEdit(this);
    Edt_Search->setObjectName(QStringLiteral("Edt_Search"));
    Edt_Search->setClearButtonEnabled(true);
    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(Edt_Search);
    Edt_Search->setFixedWidth(240);
    rows->addLayout(top);
    FHeader = new QWidget(this);
    FHeader->setObjectName(QStringLiteral("Lay_Header"));
    auto* header = new QHBoxLayout(FHeader);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    // One label for each column. Only the last one stretches, as the actions' column takes the
    // rest of the row; the first eight get fixed widths in UpdateHeaderWidths.
    for (int i = 0; i < 9; ++i) {
        QLabel* label = NewColumnHeader(FHeader, KCellPadding);
        header->addWidget(label, i == 8 ? 1 : 0);
        FHeaderLabels << label;
    }
    rows->addWidget(FHeader);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    // Without tracking, mouse moves arrive only while a button is held, and the address would not
    // be underlined on hover.
    List->setMouseTracking(true);
    List->setUniformItemSizes(true);
    // The columns shrink with the row (see ColumnWidth), so there is nothing to scroll sideways.
    List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FDelegate = new TCloudProjectRowDelegate(this);
    List->setItemDelegate(FDelegate);
    // Two filters are needed: keys are sent to the list itself, while the resizing that the header
    // follows is seen at its viewport.
    List->installEventFilter(this);
    List->viewport()->installEventFilter(this);
    rows->addWidget(List, 1);
    Lab_Message = new QLabel(this);
    Lab_Message->setObjectName(QStringLiteral("Lab_Message"));
    Lab_Message->setAlignment(Qt::AlignCenter);
    // A QLabel has no click signal, so eventFilter watches for the mouse release that repeats a
    // failed request.
    Lab_Message->installEventFilter(this);
    Lab_Message->hide();
    rows->addWidget(Lab_Message);
    const TCloudDialogBottom bottom = AddCloudDialogBottom(this, rows);
    Lay_Progress = bottom.ProgressRow;
    Bar_Progress = bottom.Bar;
    Lab_Progress = bottom.Label;
    Btn_Close = bottom.Close;
    box->addLayout(rows, 1);
    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    BottomBar()->hide();
    SetFormCanClose(true);
    resize(1240 + KMarginLeft + KMarginRight, 650 + KMarginTop + KMarginBottom);

    FSearchTimer = new QTimer(this);
    // Each change of the text restarts the timer, so the search runs once, after typing has paused
    // for KSearchDelayMs.
    FSearchTimer->setSingleShot(true);
    FSearchTimer->setInterval(KSearchDelayMs);
    connect(FSearchTimer, &QTimer::timeout, this, &TFrm_CloudProjects::DoSearch);
    connect(Edt_Search, &QLineEdit::textChanged, this, [this] { FSearchTimer->start(); });
    connect(Btn_Close, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // The buttons are painted, not widgets: the row that loses the selection and the one that
    // gains it both need drawing anew.
    connect(List, &QListWidget::currentRowChanged, this, [this] { List->viewport()->update(); });
}

void TFrm_CloudProjects::InitStringResource()
{
    SetTitle(MessageTexts[msgMainOpenCloudProject]);
    // In column order, 0 to 6. The columns of the publish button and of the actions get no heading
    // here.
    const TWireMessageID headers[] = {msgCloudPublishProjectName, msgCloudPublishProjectPlatform,
                                      msgCloudPublishLastUpdateDate, msgCloudShareURL, msgCloudPublishMatchKey,
                                      msgCloudSharePassword, msgCloudPublishState};
    for (int i = 0; i < 7; ++i)
        SetColumnHeaderName(FHeaderLabels[i], MessageTexts[headers[i]]);
    Edt_Search->setPlaceholderText(MessageTexts[msgCloudPleaseInputSearchName]);
    Btn_Close->setText(MessageTexts[msgClose]);
}

void TFrm_CloudProjects::UpdateHeaderWidths()
{
    // The viewport's width leaves out a vertical scroll bar, so it equals the width the rows are
    // painted with.
    const int rowWidth = List->viewport()->width();
    for (int i = 0; i < 8; ++i)
        FHeaderLabels[i]->setFixedWidth(ColumnWidth(rowWidth, i));
}

// The rectangle is in viewport coordinates, and empty if the row doesn't exist or doesn't show the
// element.
QRect TFrm_CloudProjects::ElementRect(int ARow, TCloudProjectRowDelegate::TElement AElement) const
{
    QListWidgetItem* item = List->item(ARow);
    if (!item)
        return {};
    return FDelegate->ElementRect(List->visualItemRect(item), ARow, AElement);
}

void TFrm_CloudProjects::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // The list is requested at the first showing only; hiding and showing the dialog again keeps
    // its rows.
    if (FStarted)
        return;
    FStarted = true;
    DoGetCloudProjectList();
}

void TFrm_CloudProjects::DoGetCloudProjectList()
{
    // The answer may come after the dialog is closed and destroyed. The guarded pointer is then
    // null and the callbacks do nothing.
    QPointer<TFrm_CloudProjects> self(this);
    FCloudProjectsManager->GetCloudProjectList(
        this,
        [self](const std::vector<TCloudProjectInfo>& AList) {
            if (self)
                self->SetCloudProjectList(AList);
        },
        [self](const QString& AMessage, int ACode) {
            if (!self)
                return;
            // A transport failure may pass: the user tries again with a click.
            if (ACode == -1)
                self->ShowMessage(MessageTexts[msgCloudGetProjectListError], true);
            else
                self->ShowMessage(AMessage, false);
        });
}

// Sets text, cursor and click permission together; an empty text hides the label. AClickable
// decides whether eventFilter repeats the request on a click.
void TFrm_CloudProjects::ShowMessage(const QString& AText, bool AClickable)
{
    FMessageClickable = AClickable;
    Lab_Message->setText(AText);
    Lab_Message->setCursor(AClickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    Lab_Message->setVisible(!AText.isEmpty());
}

void TFrm_CloudProjects::SetCloudProjectList(const std::vector<TCloudProjectInfo>& AList)
{
    FCloudProjectList = AList;
    {
        // Clearing the field would emit textChanged and start the search timer; the blocker holds
        // the signal back for this block.
        const QSignalBlocker quiet(Edt_Search);
        Edt_Search->clear();
    }
    // A search still waiting from earlier typing is dropped, since the full list is shown right
    // after.
    FSearchTimer->stop();
    FillProjectList(FCloudProjectList);
}

void TFrm_CloudProjects::FillProjectList(const std::vector<TCloudProjectInfo>& AList)
{
    // Hides an earlier message first, so a caller that wants to show one must do it after this
    // call, as DoSearch does.
    ShowMessage(QString(), false);
    // No painting while items and FRows are out of step, since paint uses the item's row as an
    // index into FRows.
    List->setUpdatesEnabled(false);
    List->clear();
    FRows = AList;
    for (const TCloudProjectInfo& info : AList) {
        auto* item = new QListWidgetItem(List);
        item->setText(info.Name); // read by accessibility and keyboard search
    }
    List->setUpdatesEnabled(true);
    // Selecting the first row brings its buttons into view and gives the keys a target. An empty
    // list has no current row.
    if (List->count() > 0)
        List->setCurrentRow(0);
}

void TFrm_CloudProjects::DoSearch()
{
    FSearchTimer->stop();
    // Trimmed and compared in upper case: " demo " finds "My Demo 2". The search starts from the
    // full list and not from FRows, so shortening the text brings rows back.
    const QString text = Edt_Search->text().trimmed().toUpper();
    std::vector<TCloudProjectInfo> matching;
    for (const TCloudProjectInfo& info : FCloudProjectList)
        if (text.isEmpty() || info.Name.toUpper().contains(text))
            matching.push_back(info);
    FillProjectList(matching);
    if (matching.empty())
        ShowMessage(MessageTexts[msgCloudNoSearchedProject], false);
}

// While busy the list takes no input and the dialog can't be closed. The search field stays
// usable, so the rows may change during a transfer.
void TFrm_CloudProjects::SetBusy(bool AValue)
{
    FBusy = AValue;
    List->setEnabled(!AValue);
    Btn_Close->setEnabled(!AValue);
    SetFormCanClose(!AValue);
}

bool TFrm_CloudProjects::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (Lab_Message && AWatched == Lab_Message && AEvent->type() == QEvent::MouseButtonRelease && FMessageClickable) {
        // The message goes before the new request starts, which also clears the click permission:
        // a second click doesn't send another request.
        ShowMessage(QString(), false);
        DoGetCloudProjectList();
        return true;
    }
    // The header's columns follow the rows' widths.
    if (List && AWatched == List->viewport() && AEvent->type() == QEvent::Resize)
        UpdateHeaderWidths();
    // The dialog's own keys are taken from the list before it can use them for itself, and go
    // through the same keyPressEvent as keys from elsewhere.
    if (List && AWatched == List && IsProjectListKey(AEvent)) {
        keyPressEvent(static_cast<QKeyEvent*>(AEvent));
        return true;
    }
    return TFrm_Dialog::eventFilter(AWatched, AEvent);
}

void TFrm_CloudProjects::keyPressEvent(QKeyEvent* AEvent)
{
    const TProjectListKey key = ProjectListKeyOf(AEvent, Edt_Search->hasFocus());
    // During a transfer only the search key still works; the others go to the base class, as do
    // keys that mean nothing here.
    if (key == TProjectListKey::None || (key != TProjectListKey::Search && FBusy)) {
        TFrm_Dialog::keyPressEvent(AEvent);
        return;
    }
    AEvent->accept();
    if (key == TProjectListKey::Search) {
        Edt_Search->setFocus();
        return;
    }
    const int row = List->currentRow();
    if (row < 0)
        return;
    if (key == TProjectListKey::Remove)
        DoRemove(row);
    else
        DoDownload(row, false);
}

void TFrm_CloudProjects::RunElement(int ARow, TCloudProjectRowDelegate::TElement AElement)
{
    // Checked again because a click arrives through a timer: by then a search may have shortened
    // the list or a download may have begun.
    if (FBusy || ARow < 0 || ARow >= int(FRows.size()))
        return;
    switch (AElement) {
    case TCloudProjectRowDelegate::ElBtn: DoPublishChange(ARow); break;
    case TCloudProjectRowDelegate::ElUrl:
    case TCloudProjectRowDelegate::ElCheck: OpenShareURL(ARow); break;
    case TCloudProjectRowDelegate::ElCopy:
        QApplication::clipboard()->setText(FRows[size_t(ARow)].ShareURL);
        TToast::ShowToast(MessageTexts[msgCloudCopyURLSuccess]);
        break;
    case TCloudProjectRowDelegate::ElKey: DoSetPassword(ARow); break;
    case TCloudProjectRowDelegate::ElReview: FCloudProjectsManager->ShowReviewForm(this, FRows[size_t(ARow)]); break;
    case TCloudProjectRowDelegate::ElDownload: DoDownload(ARow, false); break;
    case TCloudProjectRowDelegate::ElReversion: {
        QPointer<TFrm_CloudProjects> self(this);
        FCloudProjectsManager->ShowReversionForm(FRows[size_t(ARow)], [self](const QString& AFile) {
            if (!self)
                return;
            // The file must be stored before the result is set, as ShowCloudProjects reads it when
            // the dialog ends with mrOk.
            self->FCurrentDownloadFile = AFile;
            self->SetModalResult(mrOk);
        });
        break;
    }
    case TCloudProjectRowDelegate::ElRemove: DoRemove(ARow); break;
    case TCloudProjectRowDelegate::ElNone: break;
    }
}

void TFrm_CloudProjects::OpenShareURL(int ARow)
{
    // The address comes from the service: only a web address reaches the browser.
    if (!OpenWebAddress(FRows[size_t(ARow)].ShareURL))
        TToast::ShowToast(MessageTexts[msgCloudUnsafeAddress]);
}

// The project is held twice, in the visible rows and in the full list. With only the row updated,
// the next search would bring the old values back.
void TFrm_CloudProjects::StoreProject(int ARow, const TCloudProjectInfo& AInfo)
{
    FRows[size_t(ARow)] = AInfo;
    for (TCloudProjectInfo& kept : FCloudProjectList)
        if (kept.ID == AInfo.ID)
            kept = AInfo;
    List->viewport()->update();
}

// Downloads the row's project into a file the user picks. With AOpenAtOnce the dialog then closes
// with mrOk without asking; otherwise the user decides whether to open the file.
void TFrm_CloudProjects::DoDownload(int ARow, bool AOpenAtOnce)
{
    // A copy, as the file selection may run an event loop in which FRows is refilled, and a
    // reference would then dangle.
    const TCloudProjectInfo info = FRows[size_t(ARow)];
    const QString file = SelectCloudDownloadFileHook()(info.Name);
    if (file.isEmpty())
        return;
    Bar_Progress->setValue(0);
    Lab_Progress->clear();
    Lay_Progress->show();
    SetBusy(true);
    QPointer<TFrm_CloudProjects> self(this);
    FCloudProjectsManager->DownloadCloudProject(
        this, info.ID, file,
        [self, file, AOpenAtOnce] {
            if (!self)
                return;
            self->Lay_Progress->hide();
            self->FCurrentDownloadFile = file;
            // Ends the busy state before the result is set, since SetBusy(true) has barred the
            // form from closing.
            self->SetBusy(false);
            if (AOpenAtOnce) {
                self->SetModalResult(mrOk);
                return;
            }
            TAlert::YesNo(MessageTexts[msgCloudProjectIsDownloaded]);
            // The question ran its own event loop, in which the dialog may have been destroyed, so
            // the pointer is tested a second time.
            if (self && AlertModalResult == mrYes)
                self->SetModalResult(mrOk);
        },
        [self](const QString& AMessage) {
            if (!self)
                return;
            self->Lay_Progress->hide();
            self->SetBusy(false);
            TAlert::Ok(AMessage);
        },
        [self](int APercent) {
            if (!self)
                return;
            self->Bar_Progress->setValue(APercent);
            // Read back from the bar, so label and bar agree: QProgressBar ignores a value outside
            // its range and keeps the last one.
            self->Lab_Progress->setText(QString::number(self->Bar_Progress->value()) + QLatin1Char('%'));
        });
}

void TFrm_CloudProjects::DoPublishChange(int ARow)
{
    const TCloudProjectInfo info = FRows[size_t(ARow)];
    // Only publishing an old project raises the question. Yes downloads it to be opened at once
    // and publishes nothing, No publishes it as it is, and any other answer stops here.
    if (!info.PublishedState && IsOldCloudProject(info)) {
        TAlert::YesNoCanel(MessageTexts[msgCloudProjectUpgradeTips], MessageTexts[msgPrompt]);
        if (AlertModalResult == mrYes) {
            DoDownload(ARow, true);
            return;
        }
        if (AlertModalResult != mrNo)
            return;
    }
    const bool publish = !info.PublishedState;
    QPointer<TFrm_CloudProjects> self(this);
    const QString id = info.ID;
    FCloudProjectsManager->ChangeProjectPublishState(
        this, info, publish,
        [self, id, publish](const TWireJson& AReply) {
            if (!self)
                return;
            // The row may have moved while the request ran (a search): find it by its ID.
            for (int row = 0; row < int(self->FRows.size()); ++row) {
                if (self->FRows[size_t(row)].ID != id)
                    continue;
                TCloudProjectInfo copy = self->FRows[size_t(row)];
                copy.PublishedState = publish;
                // Only a publication brings new sharing data in its reply. After a withdrawal the
                // old values stay in the record, and CellText and ElementEnabled hide them through
                // PublishedState.
                if (publish)
                    TPublishManager::ApplyPublishReply(copy, AReply);
                self->StoreProject(row, copy);
                break;
            }
        },
        [self](const QString& AMessage) {
            if (self)
                TToast::ShowToast(AMessage);
        });
}

void TFrm_CloudProjects::DoSetPassword(int ARow)
{
    // The ID is remembered and not the row, because a search can move the project to another row
    // before the password arrives.
    const QString id = FRows[size_t(ARow)].ID;
    QPointer<TFrm_CloudProjects> self(this);
    FCloudProjectsManager->ShowSetSharePasswordForm(this, FRows[size_t(ARow)], [self, id](const QString& APassword) {
        if (!self)
            return;
        for (int row = 0; row < int(self->FRows.size()); ++row) {
            if (self->FRows[size_t(row)].ID != id)
                continue;
            TCloudProjectInfo copy = self->FRows[size_t(row)];
            copy.Password = APassword;
            self->StoreProject(row, copy);
        }
    });
}

void TFrm_CloudProjects::DoRemove(int ARow)
{
    // Nothing is sent to the service unless CheckInput returns true.
    if (!TAlert::CheckInput(MessageTexts[msgCloudRemoveCloudProjectTips], QString(), QStringLiteral("delete"),
                            MessageTexts[msgPrompt]))
        return;
    const QString id = FRows[size_t(ARow)].ID;
    QPointer<TFrm_CloudProjects> self(this);
    FCloudProjectsManager->RemoveProject(
        this, id,
        [self, id] {
            if (!self)
                return;
            auto& rows = self->FRows;
            const auto it = std::find_if(rows.begin(), rows.end(), [&id](const TCloudProjectInfo& p) { return p.ID == id; });
            if (it == rows.end())
                return;
            // The index is taken before the erase, which makes the iterator invalid.
            const int row = int(it - rows.begin());
            rows.erase(it);
            auto& all = self->FCloudProjectList;
            all.erase(std::remove_if(all.begin(), all.end(), [&id](const TCloudProjectInfo& p) { return p.ID == id; }),
                      all.end());
            // takeItem hands the item over to the caller, so it has to be deleted here. It goes
            // together with the entry in FRows, which keeps item and row numbers equal.
            delete self->List->takeItem(row);
            // The selection stays at the same place: after removing row 1 of five the following
            // project is selected, after removing row 4 the new last one, min(4, 3) = 3.
            if (self->List->count() > 0)
                self->List->setCurrentRow(std::min(row, self->List->count() - 1));
            self->List->viewport()->update();
        },
        [self](const QString& AMessage) {
            if (self)
                TToast::ShowToast(AMessage);
        });
}

void ShowCloudProjects(std::function<void(const QString&)> AOpen)
{
    // Declared outside the block so that the name outlives the dialog. The block destroys the
    // dialog before AOpen runs, and the project opens with no project list behind it.
    QString file;
    {
        TFrm_CloudProjects dialog(GetMainForm(), new TCloudProjectsManager);
        dialog.exec();
        // The result must be tested, not just the name: a finished download sets
        // CurrentDownloadFile even if the user then chooses not to open it.
        if (dialog.ModalResult() == mrOk)
            file = dialog.CurrentDownloadFile();
    }
    if (!file.isEmpty() && AOpen)
        AOpen(file);
}

#include "moc_FormCloudProjects.cpp"
