/*
 * Assembles the pieces the library dialogs share from plain Qt widgets and hands them back as
 * pointers for the caller to fill. MakeLibRowList builds a dialog's scrolling list and passes its
 * column on to LayOutLibDialog, which sets the margins and the button row. MakeLibRow furnishes
 * one row widget, and ShowLibRowThumb later fills that row's thumbnail label. The only state kept
 * between calls is a counter stored as a property on the thumbnail label.
 */
#include "libraries/userlibs/UUserLibDialogParts.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>

#include "Libs/KvComs/UDialogForm.h"
#include "Libs/KvLib/UScaledPicture.h"

QLabel* MakeNameCallout(QWidget* AParent)
{
    auto* callout = new QLabel(AParent);
    callout->setObjectName(QStringLiteral("Lbl_PopupContent"));
    callout->setWordWrap(true);
    callout->setStyleSheet(QStringLiteral("background:#FACF4E; color:#403102; border:1px solid #725603; padding:4px;"));
    callout->hide();
    return callout;
}

void LayOutLibDialog(TFrm_Dialog* ADialog, QLayout* AContent, const QList<QWidget*>& AButtons)
{
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    for (QWidget* button : AButtons)
        buttons->addWidget(button);
    auto* column = new QVBoxLayout();
    // Room around the controls and between their rows: they never touch the dialog's edges.
    column->setContentsMargins(KLibDialogMargin, KLibDialogMargin, KLibDialogMargin, KLibDialogMargin);
    column->setSpacing(12);
    // The column's own spacing lies only between the content and the buttons, so a grid's inner
    // gaps are set here; other layouts keep the spacing they came with.
    if (auto* grid = qobject_cast<QGridLayout*>(AContent)) {
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(10);
    }
    column->addLayout(AContent);
    column->addLayout(buttons);
    QWidget* area = ADialog->ContentArea();
    // A widget holds one layout only, so an area that already has a box layout takes the column as
    // its last item.
    if (auto* content = qobject_cast<QBoxLayout*>(area->layout()))
        content->addLayout(column);
    else
        area->setLayout(column);
}

TLibRowListParts MakeLibRowList(TFrm_Dialog* ADialog, const char* AScrollName)
{
    TLibRowListParts parts;
    QWidget* area = ADialog->ContentArea();
    auto* column = new QVBoxLayout();
    parts.Scroll = new QScrollArea(area);
    parts.Scroll->setObjectName(QLatin1String(AScrollName));
    parts.Scroll->setWidgetResizable(true);
    parts.Scroll->setStyleSheet(QStringLiteral("QScrollArea{background:white; border:1px solid #999999;}"));
    // Made without a parent: setWidget below hands its ownership to the scroll area.
    parts.Rows = new QWidget();
    parts.RowLayout = new QVBoxLayout(parts.Rows);
    parts.RowLayout->setContentsMargins(0, 0, 0, 0);
    parts.RowLayout->setSpacing(1);
    // The stretch takes the spare height, so a few rows stay at the top. With two rows the layout
    // counts 3 items, and the next row is inserted at index 2.
    parts.RowLayout->addStretch(1);
    parts.Scroll->setWidget(parts.Rows);
    parts.NoLibs = new QLabel(area);
    parts.NoLibs->setObjectName(QStringLiteral("Lab_NoLibs"));
    parts.NoLibs->setTextFormat(Qt::PlainText);
    parts.NoLibs->setAlignment(Qt::AlignCenter);
    parts.NoLibs->setWordWrap(true);
    parts.NoLibs->hide();
    // The list and the label have the same stretch and a hidden widget takes no room, so whichever
    // is visible fills the whole place above the button.
    column->addWidget(parts.Scroll, 1);
    column->addWidget(parts.NoLibs, 1);
    parts.Close = new QPushButton(area);
    parts.Close->setObjectName(QStringLiteral("Btn_Cancel"));
    LayOutLibDialog(ADialog, column, {parts.Close});
    return parts;
}

TLibRowParts MakeLibRow(QWidget* ARow, const char* ABadgeName, const QString& ABadgeGlyph, const char* AShareCountName)
{
    TLibRowParts parts;
    // Without this the row would not paint the palette's Window colour set below.
    ARow->setAutoFillBackground(true);
    QPalette palette = ARow->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(0xFFF0F0F0));
    ARow->setPalette(palette);
    // The margins of 6 above and below leave 84 of the 96, enough for the thumbnail's 80.
    ARow->setFixedHeight(96);
    auto* row = new QHBoxLayout(ARow);
    row->setContentsMargins(8, 6, 8, 6);
    parts.Thumb = new QLabel(ARow);
    parts.Thumb->setObjectName(QStringLiteral("Img_Thumb"));
    parts.Thumb->setFixedSize(80, 80);
    parts.Thumb->setScaledContents(true);
    // A child of the thumbnail label and in no layout, so it lies over the picture and moves with
    // it.
    parts.Badge = new QLabel(parts.Thumb);
    parts.Badge->setObjectName(QLatin1String(ABadgeName));
    parts.Badge->setText(ABadgeGlyph);
    parts.Badge->hide();
    row->addWidget(parts.Thumb);

    auto* texts = new QVBoxLayout();
    parts.Top = new QHBoxLayout();
    parts.Name = new QLabel(ARow);
    parts.Name->setObjectName(QStringLiteral("Lab_Name"));
    // Plain text, so that a name holding markup characters is shown as it was typed.
    parts.Name->setTextFormat(Qt::PlainText);
    QFont bold = parts.Name->font();
    bold.setBold(true);
    parts.Name->setFont(bold);
    // The name takes the spare width; widgets the caller appends to Top end up at the right.
    parts.Top->addWidget(parts.Name, 1);
    texts->addLayout(parts.Top);
    parts.Description = new QLabel(ARow);
    parts.Description->setObjectName(QStringLiteral("Lab_Description"));
    parts.Description->setTextFormat(Qt::PlainText);
    parts.Description->setWordWrap(true);
    texts->addWidget(parts.Description, 1);
    auto* owner = new QHBoxLayout();
    parts.OwnerTitle = new QLabel(ARow);
    parts.OwnerTitle->setObjectName(QStringLiteral("Lab_OwnerTitle"));
    parts.OwnerEmail = new QLabel(ARow);
    parts.OwnerEmail->setObjectName(QStringLiteral("Lab_OwnerEmail"));
    parts.OwnerEmail->setTextFormat(Qt::PlainText);
    parts.ShareCount = new QLabel(ARow);
    parts.ShareCount->setObjectName(QLatin1String(AShareCountName));
    owner->addWidget(parts.OwnerTitle);
    owner->addWidget(parts.OwnerEmail);
    owner->addStretch(1);
    owner->addWidget(parts.ShareCount);
    texts->addLayout(owner);
    row->addLayout(texts, 1);
    return parts;
}

void ShowLibRowThumb(QLabel* AThumb, const QString& AFile, std::function<void(bool)> AShown)
{
    // Each call numbers its read. A label without the property gives 0, so its first read is 1; if
    // a second starts before that ends, the property is 2 and the first result is dropped without
    // calling AShown.
    const quint64 ticket = AThumb->property("thumbTicket").toULongLong() + 1;
    AThumb->setProperty("thumbTicket", ticket);
    // The size in device pixels: an 80 by 80 label on a screen with ratio 1.5 asks for 120 by 120,
    // which the label scales back to its own size.
    const QSize box = AThumb->size() * AThumb->devicePixelRatioF();
    ReadPictureToFitAside(AThumb, AFile, box, [AThumb, ticket, AShown = std::move(AShown)](const QImage& APicture) {
        if (AThumb->property("thumbTicket").toULongLong() != ticket)
            return;
        // A failed read leaves the label's earlier picture in place; only AShown learns of it.
        if (!APicture.isNull())
            AThumb->setPixmap(QPixmap::fromImage(APicture));
        if (AShown)
            AShown(!APicture.isNull());
    });
}
