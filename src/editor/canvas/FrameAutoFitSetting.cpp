/*
 * Builds a floating panel with a text view and a picture view, and turns what the user picks there
 * into a TAutoFitParams. A row, button, date line or length box sets its own fields, RequestFit
 * adds the view's type, and the callback given through SetOnAutoFit receives the result. The
 * catalogue is read while the widgets are built, so later changes to it do not show. The chosen
 * tab, the text lengths and the dragged position live in the shared record behind Options(). Event
 * filters handle dragging, keep the panel within reach and take Enter in the date list.
 */
#include "editor/canvas/FrameAutoFitSetting.h"

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/KvTabButtons.h"
#include "Libs/KvComs/UKvRoutines.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Row positions in the text view and the height of the dates box are counted in this unit too, so
// all of them follow a change here.
constexpr int kRowHeight = 30;
constexpr QRgb kRowFill = 0xFFFAFAFA, kRowPressed = 0xFFF3F3F3, kRowLine = 0xFFB9B9B9;

// Fetched anew at each use, so the panel and its views work on the same record and hold no copies
// that could drift apart.
TAutoFitData* Options() { return GetAppOption()->GetAutoFitData(); }

// Keeps the alpha byte; the QColor constructor that takes a QRgb would ignore it.
QColor Argb(QRgb AValue) { return QColor::fromRgba(AValue); }

} // namespace

// ---- rows -------------------------------------------------------------------------------

TAutoFitCategoryItem::TAutoFitCategoryItem(QWidget* AParent) : QWidget(AParent)
{
    setFixedHeight(kRowHeight);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    FLabel = new QLabel(this);
    FLabel->setObjectName(QStringLiteral("Label"));
    // Presses over the text must land on the row itself, which does the press and release
    // tracking.
    FLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(FLabel);
}

void TAutoFitCategoryItem::SetText(const QString& AValue)
{
    FText = AValue;
    FLabel->setText(AValue);
}

void TAutoFitCategoryItem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Argb(FPressed ? kRowPressed : kRowFill));
    p.setPen(Argb(kRowLine));
    p.drawLine(0, height() - 1, width(), height() - 1);
}

void TAutoFitCategoryItem::mousePressEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() != Qt::LeftButton)
        return;
    FPressed = true;
    update();
}

void TAutoFitCategoryItem::mouseReleaseEvent(QMouseEvent* AEvent)
{
    // The flag is cleared on release of any button, so a right release during a left press cancels
    // the click: the left release that follows finds FPressed false.
    const bool was = FPressed;
    FPressed = false;
    update();
    // A click needs the press and the release inside the row. Dragging off the row before letting
    // go is the way to back out. The signal comes last, when the row's state is already settled.
    if (was && AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()))
        Q_EMIT Clicked(this);
}

// ---- pop-out boxes ----------------------------------------------------------------------

TAutoFitCallout::TAutoFitCallout(QWidget* AParent) : QWidget(AParent)
{
    // An explicit hide keeps the box closed when its parent is shown; it opens when something
    // calls setVisible(true).
    setVisible(false);
}

void TAutoFitCallout::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The top KPointerLength pixels are left for the pointer, so the box proper starts at y =
    // 10.5. The half pixels put the one-pixel outline on pixel centres, which keeps it sharp under
    // antialiasing.
    const QRectF box = QRectF(rect()).adjusted(0.5, KPointerLength + 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 2, 2);
    QPainterPath pointer;
    const double x = 20;
    // The pointer's base runs from x = 20 to 35 with the tip at 27.5. It reaches one pixel into
    // the box so that united() merges both shapes into one outline with no line across the base.
    pointer.moveTo(x, box.top() + 1);
    pointer.lineTo(x + KPointerWidth / 2.0, 0.5);
    pointer.lineTo(x + KPointerWidth, box.top() + 1);
    pointer.closeSubpath();
    path = path.united(pointer);
    p.setPen(Argb(0xFF999999));
    p.setBrush(Argb(0xFFFAFAFA));
    p.drawPath(path);
}

// ---- views ------------------------------------------------------------------------------

TFrame_AutoFitCategory::TFrame_AutoFitCategory(QWidget* AParent, TAutoFitType AFitType)
    : QWidget(AParent), FFitType(AFitType)
{
}

// The parameters come by value, so the view can stamp its own type on them and callers need not
// set it. With no callback set the request is dropped.
void TFrame_AutoFitCategory::RequestFit(TAutoFitParams AParams)
{
    AParams.FitType = FFitType;
    if (FOnAutoFit)
        FOnAutoFit(AParams);
}

TFrame_AutoFitText::TFrame_AutoFitText(QWidget* AParent, TAutoFitCategorys& ACatalogue)
    : TFrame_AutoFitCategory(AParent, TAutoFitType::ftText)
{
    setObjectName(QStringLiteral("AutoFitText"));
    TStringResourceCategory* category = ACatalogue.TextCategory();
    // Gives null both for a missing text category and for a missing kind, so the code below has
    // one case to test.
    const auto child = [category](TAutoFitTextDataType AType) { return category ? category->GetItem(AType) : nullptr; };
    // Row is the address of the member that receives the widget, which lets one loop fill all
    // four. The order of the entries is the order on screen.
    const struct {
        TAutoFitCategoryItem** Row;
        const char* Name;
        TAutoFitTextDataType Type;
    } rows[] = {{&FPeopleNameCategory, "Row_Names", TAutoFitTextDataType::dtPeopleName},
                {&FDateCategory, "Row_Dates", TAutoFitTextDataType::dtDates},
                {&FTextCategory, "Row_Text", TAutoFitTextDataType::dtText},
                {&FEmailCategory, "Row_Email", TAutoFitTextDataType::dtEmail}};
    int y = 1;
    for (const auto& row : rows) {
        auto* item = new TAutoFitCategoryItem(this);
        item->setObjectName(QString::fromLatin1(row.Name));
        TStringResourceChildCategory* c = child(row.Type);
        item->SetText(c ? c->Title() : QString());
        // A kind the catalogue lacks is not offered.
        item->setVisible(c != nullptr);
        // With all kinds present the rows sit at y = 1, 31, 61 and 91. A hidden row does not
        // advance y, so without dates the text row moves up to 31 and no gap is left.
        item->move(1, y);
        if (c)
            y += kRowHeight;
        connect(item, &TAutoFitCategoryItem::Clicked, this, &TFrame_AutoFitText::RowClicked);
        *row.Row = item;
    }

    // names: three buttons for the men's, the women's and both lists
    FPeopleBox = new TAutoFitCallout(this);
    FPeopleBox->setObjectName(QStringLiteral("Box_Names"));
    // The margins take 20 pixels above, pointer included, and 10 below, which leaves 30 for the
    // buttons.
    FPeopleBox->setFixedHeight(60);
    auto* people = new QHBoxLayout(FPeopleBox);
    people->setContentsMargins(10, TAutoFitCallout::KPointerLength + 10, 10, 10);
    people->setSpacing(10);
    TStringResourceChildCategory* names = child(TAutoFitTextDataType::dtPeopleName);
    for (TAutoFitPeopleNameType kind : {TAutoFitPeopleNameType::ptMale, TAutoFitPeopleNameType::ptFamale,
                                        TAutoFitPeopleNameType::ptBoth}) {
        // The number of the kind is both the index of the catalogue entry and the value sent as
        // AdditionalInfo. A missing entry leaves the button without a caption, but it still asks
        // for its kind.
        TStringResourceAdditionlInfo* entry = names ? names->GetItem(int(kind)) : nullptr;
        auto* button = new QPushButton(entry ? entry->FTitle : QString(), FPeopleBox);
        button->setObjectName(QStringLiteral("Btn_People%1").arg(int(kind)));
        people->addWidget(button);
        FPeopleButtons << button;
        connect(button, &QPushButton::clicked, this, [this, kind] {
            HideChild();
            TAutoFitParams p;
            p.StringDataType = TAutoFitTextDataType::dtPeopleName;
            p.AdditionalInfo = int(kind);
            RequestFit(p);
        });
    }

    // dates: one line per format, showing now in it
    FDateBox = new TAutoFitCallout(this);
    FDateBox->setObjectName(QStringLiteral("Box_Dates"));
    auto* dates = new QVBoxLayout(FDateBox);
    dates->setContentsMargins(10, TAutoFitCallout::KPointerLength + 5, 10, 10);
    FDateList = new QListWidget(FDateBox);
    FDateList->setObjectName(QStringLiteral("Lst_Dates"));
    FDateList->setFrameShape(QFrame::NoFrame);
    FDateList->setStyleSheet(QStringLiteral("QListWidget::item { padding-left: 10px; }"));
    dates->addWidget(FDateList);
    QStringList formats;
    // The formats come from the first item alone, as one text split at '|'. Empty parts are
    // dropped, so "a||b" gives two lines.
    if (TStringResourceChildCategory* d = child(TAutoFitTextDataType::dtDates); d && !d->FItems.empty())
        formats = d->FItems.front()->FInfo.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // Read once, so every line shows the same moment: the one at which the view was built, not the
    // one at which the box is opened.
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString& format : formats) {
        auto* line = new QListWidgetItem(FormatAutoFitDate(now, format, LanguageManager()->CurrentLanguageCode()), FDateList);
        // The line shows a sample date; the format behind it is kept here because FillDate sends
        // that and not the visible text.
        line->setData(Qt::UserRole, format);
        line->setSizeHint(QSize(0, kRowHeight));
    }
    // One row per format, one more for margins and slack, and the pointer: two formats give 60 +
    // 30 + 10 = 100 pixels.
    FDateBox->setFixedHeight(int(formats.size()) * kRowHeight + kRowHeight + TAutoFitCallout::KPointerLength);
    connect(FDateList, &QListWidget::itemClicked, this, [this](QListWidgetItem* AItem) { FillDate(FDateList->row(AItem)); });
    // Lets eventFilter see Enter before the list does.
    FDateList->installEventFilter(this);

    // filler text: the length range and OK
    FTextBox = new TAutoFitCallout(this);
    FTextBox->setObjectName(QStringLiteral("Box_Text"));
    FTextBox->setFixedHeight(130);
    auto* grid = new QGridLayout(FTextBox);
    grid->setContentsMargins(10, TAutoFitCallout::KPointerLength + 8, 10, 8);
    const int labelWidth = CurrentAutoFitLanguageKey() == QLatin1String("en") ? 95 : 80;
    const auto spin = [this, grid, labelWidth](int ARow, TWireMessageID AText, const char* AName) {
        auto* label = new QLabel(MessageTexts[AText], FTextBox);
        label->setFixedWidth(labelWidth);
        auto* box = new TKvSpinBox(FTextBox);
        box->setObjectName(QString::fromLatin1(AName));
        box->setDecimals(0);
        box->setRange(1, 512);
        box->setSingleStep(20);
        // A value counts once it is entered, not at every key typed.
        box->setKeyboardTracking(false);
        grid->addWidget(label, ARow, 0);
        grid->addWidget(box, ARow, 1);
        return box;
    };
    FMinLength = spin(0, msgAutoFitMinTextLength, "Spin_MinLength");
    FMaxLength = spin(1, msgAutoFitMaxTextLength, "Spin_MaxLength");
    auto* ok = new QPushButton(MessageTexts[msgOK], FTextBox);
    ok->setObjectName(QStringLiteral("Btn_TextOk"));
    grid->addWidget(ok, 2, 1, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, [this] {
        HideChild();
        FillText();
    });
    // Ties a length box to its option through a member pointer. FillText reads both boxes, so both
    // must exist before either signal is connected.
    const auto changed = [this](TKvSpinBox* ABox, int TAutoFitData::*AOption) {
        connect(ABox, &QDoubleSpinBox::valueChanged, this, [this, AOption](double AValue) {
            // FIsLoaded is off while LoadLengths writes the boxes, and a value equal to the stored
            // one is no change. With 20 stored, entering 40 asks for a fill at once, without OK.
            if (FIsLoaded && int(AValue) != Options()->*AOption)
                FillText();
        });
    };
    changed(FMinLength, &TAutoFitData::MinTextLength);
    changed(FMaxLength, &TAutoFitData::MaxTextLength);

    // The dates box over the names box over the text box.
    FTextBox->raise();
    FPeopleBox->raise();
    FDateBox->raise();
    LoadLengths();
    FIsLoaded = true;
}

// At most one box is open, since ToggleBox closes all before it shows one. isVisible() also
// depends on the parents, so the result is null while the view or the panel is hidden.
QWidget* TFrame_AutoFitText::OpenBox() const
{
    for (QWidget* box : {static_cast<QWidget*>(FPeopleBox), static_cast<QWidget*>(FDateBox), static_cast<QWidget*>(FTextBox)})
        if (box->isVisible())
            return box;
    return nullptr;
}

// Writing the boxes emits valueChanged; with FIsLoaded off those signals do not start a fill, nor
// does FillText store a half-loaded pair.
void TFrame_AutoFitText::LoadLengths()
{
    FIsLoaded = false;
    FMinLength->setValue(Options()->MinTextLength);
    FMaxLength->setValue(Options()->MaxTextLength);
    FIsLoaded = true;
}

void TFrame_AutoFitText::HideChild()
{
    for (QWidget* box : {static_cast<QWidget*>(FPeopleBox), static_cast<QWidget*>(FDateBox), static_cast<QWidget*>(FTextBox)})
        box->setVisible(false);
}

// Email has no options, so its row asks for a fill directly, while the other rows open or close
// their box. OnChanged runs after either, also when the click has just closed a box.
void TFrame_AutoFitText::RowClicked(TAutoFitCategoryItem* ARow)
{
    if (ARow == FEmailCategory) {
        HideChild();
        if (FShadownEffect)
            FShadownEffect->setEnabled(false);
        TAutoFitParams p;
        p.StringDataType = TAutoFitTextDataType::dtEmail;
        RequestFit(p);
    } else {
        ToggleBox(ARow == FPeopleNameCategory ? static_cast<QWidget*>(FPeopleBox)
                  : ARow == FDateCategory     ? static_cast<QWidget*>(FDateBox)
                                              : static_cast<QWidget*>(FTextBox));
    }
    if (OnChanged)
        OnChanged();
}

void TFrame_AutoFitText::ToggleBox(QWidget* ABox)
{
    // Must be read before HideChild, which closes this box as well. A second click on the same row
    // therefore leaves it closed.
    const bool open = !ABox->isVisible();
    HideChild();
    if (!open)
        return;
    // The options may have changed since the box was last open, so the lengths are read again.
    if (ABox == FTextBox)
        LoadLengths();
    LayoutBoxes();
    // The shadow goes with whichever box is open.
    if (!ABox->graphicsEffect())
        ABox->setGraphicsEffect(CreateShadowEffect(ABox));
    // Not owned here: setGraphicsEffect hands the effect to its box, which keeps it for later
    // openings. This pointer follows the box opened last.
    FShadownEffect = qobject_cast<QGraphicsDropShadowEffect*>(ABox->graphicsEffect());
    if (FShadownEffect)
        FShadownEffect->setEnabled(true);
    ABox->setVisible(true);
    ABox->raise();
    if (ABox == FPeopleBox && !FPeopleButtons.isEmpty())
        FPeopleButtons.last()->setFocus();
    else if (ABox == FDateBox) {
        // Enter needs a current, selected line, so the first opening picks the top one. Later
        // openings keep the line used before.
        if (!FDateList->currentItem() && FDateList->count() > 0)
            FDateList->setCurrentRow(0);
        FDateList->setFocus();
    } else if (ABox == FTextBox)
        FMinLength->setFocus();
}

void TFrame_AutoFitText::LayoutBoxes()
{
    const int w = std::max(0, width() - 20);
    const auto place = [w](QWidget* ABox, const TAutoFitCategoryItem* ARow) {
        // Each box starts 5 pixels above the lower edge of its row, so the pointer overlaps the
        // row. A row at y = 1 ends at 30, which puts its box at y = 26. The height stays as the
        // constructor fixed it.
        ABox->setGeometry(10, ARow->geometry().bottom() + 1 - 5, w, ABox->height());
    };
    place(FPeopleBox, FPeopleNameCategory);
    place(FDateBox, FDateCategory);
    place(FTextBox, FTextCategory);
}

void TFrame_AutoFitText::resizeEvent(QResizeEvent*)
{
    for (TAutoFitCategoryItem* row : {FPeopleNameCategory, FDateCategory, FTextCategory, FEmailCategory})
        row->resize(width() - 2, kRowHeight);
    // Comes before the button widths, which are taken from the new width of the names box.
    LayoutBoxes();
    // The three buttons share the box evenly.
    const int each = int(std::nearbyint((FPeopleBox->width() - 40) / 3.0));
    for (QPushButton* b : FPeopleButtons)
        b->setFixedWidth(std::max(0, each));
}

bool TFrame_AutoFitText::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FDateList && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int row = FDateList->currentRow();
            // A current line that is not selected does not count as a choice; Enter then just
            // closes the box.
            if (row >= 0 && FDateList->currentItem() && FDateList->currentItem()->isSelected())
                FillDate(row);
            else
                HideChild();
            // Enter is used up here, so the list does not act on it as well.
            return true;
        }
    }
    return TFrame_AutoFitCategory::eventFilter(AWatched, AEvent);
}

// Shared by a click and by Enter. The box closes in any case; a row outside the list gives no item
// and so no request.
void TFrame_AutoFitText::FillDate(int ARow)
{
    QListWidgetItem* line = FDateList->item(ARow);
    HideChild();
    if (!line)
        return;
    TAutoFitParams p;
    p.StringDataType = TAutoFitTextDataType::dtDates;
    p.AdditionalInfo = line->data(Qt::UserRole).toString();
    RequestFit(p);
}

void TFrame_AutoFitText::FillText()
{
    if (!FIsLoaded)
        return;
    TAutoFitParams p;
    p.StringDataType = TAutoFitTextDataType::dtText;
    p.TextLength.MaxLength = int(FMaxLength->value());
    p.TextLength.MinLength = int(FMinLength->value());
    // Stored before the request, so a callback that reads the options finds the same lengths as in
    // its parameters.
    Options()->MaxTextLength = p.TextLength.MaxLength;
    Options()->MinTextLength = p.TextLength.MinLength;
    RequestFit(p);
}

TFrame_AutoFitImage::TFrame_AutoFitImage(QWidget* AParent, TAutoFitCategorys& ACatalogue)
    : TFrame_AutoFitCategory(AParent, TAutoFitType::ftImage)
{
    setObjectName(QStringLiteral("AutoFitImage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    FScroll = new QScrollArea(this);
    FScroll->setObjectName(QStringLiteral("Scroll_Images"));
    FScroll->setStyleSheet(QStringLiteral("QScrollArea#Scroll_Images { border: 1px solid #999999; }"));
    FScroll->setWidgetResizable(true);
    FScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(FScroll);
    auto* content = new QWidget(FScroll);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(1, 1, 1, 1);
    rows->setSpacing(0);
    if (TResourceCategory* category = ACatalogue.GetResourceCfg(TAutoFitType::ftImage))
        for (const auto& child : category->FItems) {
            // Items of another kind in the category get no row.
            auto* image = dynamic_cast<TImageResourceChildCategory*>(child.get());
            if (!image)
                continue;
            auto* row = new TAutoFitCategoryItem(content);
            row->setObjectName(QStringLiteral("Row_Image_") + image->FCategory);
            row->SetText(image->Title());
            // The ID travels with the row, so the handler below needs only the row that was
            // clicked.
            row->SetCategoryID(image->FCategory);
            rows->addWidget(row);
            FCategoryItems << row;
            connect(row, &TAutoFitCategoryItem::Clicked, this, [this](TAutoFitCategoryItem* ARow) {
                TAutoFitParams p;
                p.ImageCategory = ARow->CategoryID();
                RequestFit(p);
            });
        }
    // Takes up the spare height, which keeps a short list of rows at the top.
    rows->addStretch(1);
    FScroll->setWidget(content);
}

// ---- the panel ----------------------------------------------------------------------------

TFrame_AutoFitSetting::TFrame_AutoFitSetting(QWidget* AMainForm, TAutoFitCategorys& ACatalogue) : QWidget(AMainForm)
{
    setObjectName(QStringLiteral("Frame_AutoFitSetting"));
    resize(KWidth, KHeight);
    setAutoFillBackground(false);

    FTitle = new QWidget(this);
    FTitle->setObjectName(QStringLiteral("Rect_Title"));
    FTitle->setGeometry(0, 0, KWidth, KTitleHeight);
    FTitle->setAttribute(Qt::WA_StyledBackground);
    FTitle->setStyleSheet(QStringLiteral("QWidget#Rect_Title { background: #505050; border: 1px solid #393939;"
                                         " border-bottom: none; }"));
    FTitle->installEventFilter(this);
    auto* caption = new QLabel(MessageTexts[msgAutoFitTips], FTitle);
    caption->setObjectName(QStringLiteral("Lab_Caption"));
    caption->setStyleSheet(QStringLiteral("color: white;"));
    // Without this, presses on the caption would not reach the title bar that drags the panel.
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    caption->setGeometry(6, 0, KWidth - KCloseSize - 6, KTitleHeight);
    FCloseButton = new TKVSpeedButton(FTitle);
    FCloseButton->setObjectName(QStringLiteral("Btn_Close"));
    FCloseButton->setGeometry(KWidth - KCloseSize, 0, KCloseSize, KCloseSize);
    FCloseButton->SetBitmap(QImage(QStringLiteral(":/kit/winClose")));
    FCloseButton->SetBitmapSize(10);
    FCloseButton->setToolTip(MessageTexts[msgClose]);
    connect(FCloseButton, &TKVSpeedButton::Clicked, this, [this] {
        // The button is connected before the text view is created, hence the test.
        if (FTextFrame)
            FTextFrame->HideChild();
        hide();
    });

    FTabBar = new TKvTabButtonBar(this);
    FTabBar->setObjectName(QStringLiteral("Tab_FitTypes"));
    FTabBar->setGeometry(10, KTitleHeight + 10, KWidth - 20, 30);
    const auto title = [&ACatalogue](TAutoFitType AType, TWireMessageID AFallback) {
        TResourceCategory* c = ACatalogue.GetResourceCfg(AType);
        const QString t = c ? c->Title() : QString();
        // Tab captions are one comma-separated text: a comma of a title would split it.
        QString caption = t.isEmpty() ? MessageTexts[AFallback] : t;
        return caption.replace(QLatin1Char(','), QLatin1Char(' '));
    };
    // The order of the captions fixes the indexes, 0 for texts and 1 for pictures, on which the
    // handler below and SelectView rely.
    FTabBar->SetText(title(TAutoFitType::ftText, msgText) + QLatin1Char(',') + title(TAutoFitType::ftImage, msgComTitleImage));

    // Below the title and the tabs this leaves 240 by 265 pixels at (10, 65). Both views get the
    // same rectangle, as only one is shown at a time.
    const QRect content(10, KTitleHeight + 10 + 30 + 5, KWidth - 20, KHeight - KTitleHeight - 10 - 30 - 5 - 10);
    FTextFrame = new TFrame_AutoFitText(this, ACatalogue);
    FTextFrame->setGeometry(content);
    FImgFrame = new TFrame_AutoFitImage(this, ACatalogue);
    FImgFrame->setGeometry(content);
    FAutoFitViews = {FTextFrame, FImgFrame};
    connect(FTabBar, &TKvTabButtonBar::Selected, this, [this](QObject*, int AIndex) {
        Options()->FitType = AIndex == 1 ? TAutoFitType::ftImage : TAutoFitType::ftText;
        SelectView(AIndex);
    });
    const int index = Options()->FitType == TAutoFitType::ftImage ? 1 : 0;
    FTabBar->SetSelectedIndex(index);
    // Set directly as well, so the right view shows whether or not the tab bar signals a selection
    // made by code.
    SelectView(index);
    FTitle->raise();
    AddShadowEffect(this);
    // Resizing the main form keeps the panel inside; a press on the panel brings it forward.
    AMainForm->installEventFilter(this);
    qApp->installEventFilter(this);
}

TFrame_AutoFitSetting::~TFrame_AutoFitSetting()
{
    // Taken off before the members and child widgets go, so application events no longer pass
    // through a panel being destroyed.
    qApp->removeEventFilter(this);
}

// Each view holds its own copy of the callback, so a new one has to be set here to reach both.
void TFrame_AutoFitSetting::SetOnAutoFit(TAutoFitSelComsEvent AValue)
{
    FOnAutoFit = AValue;
    for (TFrame_AutoFitCategory* view : FAutoFitViews)
        view->SetOnAutoFit(AValue);
}

// Any index but 1 shows the texts. Neither the tab bar nor the stored FitType changes here. An
// open box is closed before leaving the texts, or it would reappear on the way back.
void TFrame_AutoFitSetting::SelectView(int AIndex)
{
    if (AIndex == 1)
        FTextFrame->HideChild();
    FTextFrame->setVisible(AIndex != 1);
    FImgFrame->setVisible(AIndex == 1);
    update();
}

// A disabled view stays on screen and the tab stays where it is; just an open box is closed.
void TFrame_AutoFitSetting::UpdateCategoryEnabledState(bool AText, bool AImage)
{
    if (!AText)
        FTextFrame->HideChild();
    FTextFrame->setEnabled(AText);
    FImgFrame->setEnabled(AImage);
    update();
}

void TFrame_AutoFitSetting::HidePanel()
{
    for (TFrame_AutoFitCategory* view : FAutoFitViews)
        view->HideChild();
    hide();
}

void TFrame_AutoFitSetting::MoveClamped(const QPoint& APos)
{
    int x = APos.x(), y = APos.y();
    const QRect r = MainForm() ? MainForm()->rect() : QRect();
    // To the left, 40 pixels of the panel stay in view, enough for the close button and 20 pixels
    // of title. At a width of 260 the smallest x is -220.
    if (x + width() < KCloseSize + 20)
        x = 20 - width() + KCloseSize;
    if (y < 0)
        y = 0;
    // To the right and below, about 20 pixels remain. In a form 1000 by 700, right() is 999 and
    // bottom() 699, so x ends at 979 and y at 679, which still shows the whole title bar.
    if (r.right() < x + 20)
        x = r.right() - 20;
    if (r.bottom() < y + KTitleHeight)
        y = r.bottom() - KTitleHeight;
    move(x, y);
}

// For a form that has shrunk: with the panel at x = 700 and the form now 600 wide, x becomes 579.
void TFrame_AutoFitSetting::AdjustPosition() { MoveClamped(pos()); }

void TFrame_AutoFitSetting::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Argb(0xFFE5E5E5));
    p.setPen(Argb(0xFF393939));
    const QRect r = rect().adjusted(0, 0, -1, -1);
    // No line along the top, where the title bar draws its own border in the same colour.
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.bottomRight(), r.topRight());
}

bool TFrame_AutoFitSetting::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The form already has its new size when this event arrives. A hidden panel is not moved.
    if (AWatched == MainForm() && AEvent->type() == QEvent::Resize && isVisible()) {
        AdjustPosition();
    } else if (AWatched == FTitle) {
        // Every event of the title passes here, a child added to it as well: cast only a
        // mouse event (the cases below are all mouse events).
        auto* e = dynamic_cast<QMouseEvent*>(AEvent);
        switch (e ? AEvent->type() : QEvent::None) {
        case QEvent::MouseButtonPress:
            if (e->button() == Qt::LeftButton && FEnabledDrag && FTitle->rect().contains(e->position().toPoint())) {
                FIsCanMove = true;
                FMousePoint = e->position().toPoint();
                // Keeps the moves coming while the pointer is outside the title, as happens in a
                // fast drag. The release below must give the mouse back.
                FTitle->grabMouse();
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (FIsCanMove) {
                // Positions are relative to the title, which moves along. Pressed at (50, 10) and
                // now at (57, 12), the panel shifts by (7, 2), and the pointer is at (50, 10) of
                // the title again.
                MoveClamped(pos() + e->position().toPoint() - FMousePoint);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (FIsCanMove) {
                FIsCanMove = false;
                FTitle->releaseMouse();
                Options()->LastPosition = QPointF(pos());
                if (e->position().toPoint() != FMousePoint)
                    Options()->IsCustomPositon = true;
                return true;
            }
            break;
        default: break;
        }
    } else if (AEvent->type() == QEvent::MouseButtonPress && isVisible()) {
        // A press on the panel's own controls brings it in front of what overlaps it.
        auto* w = qobject_cast<QWidget*>(AWatched);
        // The application filter also sees receivers that are not widgets, and widgets elsewhere.
        // The press is not used up, so the control still gets it.
        if (w && w != this && isAncestorOf(w))
            raise();
    }
    return QWidget::eventFilter(AWatched, AEvent);
}
