/*
 * Draws a hover callout and drives it from the mouse events of a list. An event filter on the
 * list's viewport passes mouse moves to Hover, which finds the entry under the mouse, fills the
 * callout through SetSource and places it through ShowControl, in that order because the text
 * decides the height. The template last given stays stored while the callout is hidden, so
 * returning to the same entry only shows it again.
 */
#include "online/FrameTemplateZoomer.h"

#include "PCommon/Language/UMessageID.h"
#include "online/UWireProjectTemplate.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

TFrame_TemplateZoomer::TFrame_TemplateZoomer(QWidget* AForm) : QWidget(AForm)
{
    setObjectName(QStringLiteral("Frame_TemplateZoomer"));
    // The callout can lie over the list. If it took the mouse, the list would get a Leave event
    // and hide it, and it would flicker.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(KWidth, KHeight);
    Txt_Details = new QLabel(this);
    Txt_Details->setObjectName(QStringLiteral("Txt_Details"));
    Txt_Details->setWordWrap(true);
    Txt_Details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Txt_Author = new QLabel(this);
    Txt_Author->setObjectName(QStringLiteral("Txt_Author"));
    Txt_Author->setWordWrap(false);
    for (QLabel* label : {Txt_Details, Txt_Author})
        label->setStyleSheet(QStringLiteral("color: #333333; background: transparent;"));
    hide();
}

void TFrame_TemplateZoomer::ShowControl(const QRect& AControlRect)
{
    int left = AControlRect.left() + (AControlRect.width() - width()) / 2;
    // An entry at top 200 and a callout 105 high give 200 + 30 - 105 = 125, so the pointer's tip
    // reaches about 30 pixels into the entry.
    int top = AControlRect.top() + 30 - height();
    if (const QWidget* form = parentWidget()) {
        left = std::max(0, std::min(left, form->width() - width()));
        top = std::max(0, std::min(top, form->height() - height()));
    }
    move(left, top);
}

void TFrame_TemplateZoomer::SetSource(const TAbstractTemplate& ATemplate)
{
    const bool same = FHasTemplate && FTemplate.FID == ATemplate.FID && FTemplate.FTemplateType == ATemplate.FTemplateType
                      && FTemplate.FIsEmpty == ATemplate.FIsEmpty;
    if (same) {
        if (!isVisible() && !ATemplate.FIsEmpty) {
            show();
            raise();
        }
        return;
    }
    FTemplate = ATemplate;
    FHasTemplate = true;
    // The blank entry is already stored, so further moves over it take the short path above. The
    // labels keep older text, which the next real template replaces.
    if (ATemplate.FIsEmpty) {
        hide();
        return;
    }
    const bool page = ATemplate.FTemplateType == TWireTemplateType::ttPageTemplate;
    const QString category = TemplateManager()->GetTemplateTypeTileByID(CategoryKindOf(ATemplate.FTemplateType),
                                                                         page ? ATemplate.FFuncID : ATemplate.FCategoryID);
    Txt_Author->setText(MessageTexts[msgTemplateAuthor] + QStringLiteral(": ") + ATemplate.FAuthor);
    Txt_Details->setText((MessageTexts[msgTemplateCategory] + QStringLiteral(": ") + category).trimmed());
    const int inner = KWidth - KPadLeft - KPadRight;
    const int details = Txt_Details->fontMetrics()
                            .boundingRect(QRect(0, 0, inner + 10, 10000), Qt::TextWordWrap, Txt_Details->text())
                            .height();
    // Details 32 high give 24 + 32 + 10 + 20 = 86. The author line then starts at 86 - 20 - 24 =
    // 42, right below the details; the bottom padding leaves room for the pointer.
    const int wanted = KAuthorHeight + details + KPadTop + KPadBottom;
    if (height() != wanted)
        resize(KWidth, wanted);
    Txt_Details->setGeometry(KPadLeft, KPadTop, inner, details);
    Txt_Author->setGeometry(KPadLeft, height() - KPadBottom - KAuthorHeight, inner, KAuthorHeight);
    show();
    raise();
}

void TFrame_TemplateZoomer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The box above its pointer, which points down at the entry.
    const QRectF box(0.5, 0.5, width() - 1.0, height() - KPointerHeight - 1.0);
    const double middle = width() / 2.0;
    QPainterPath path;
    path.addRoundedRect(box, 4, 4);
    QPainterPath pointer;
    // The pointer starts 1 pixel inside the box so that the two shapes overlap and united leaves
    // no line between them.
    pointer.moveTo(middle - KPointerWidth / 2.0, box.bottom() - 1);
    pointer.lineTo(middle, box.bottom() + KPointerHeight);
    pointer.lineTo(middle + KPointerWidth / 2.0, box.bottom() - 1);
    pointer.closeSubpath();
    path = path.united(pointer);
    painter.setPen(QColor::fromRgba(0xFFCCCCCC));
    painter.setBrush(Qt::white);
    painter.drawPath(path);
}

TTemplateZoomerHover::TTemplateZoomerHover(QListWidget* AList, TFrame_TemplateZoomer* AZoomer, QList<QComboBox*> ACombos)
    : QObject(AList), FList(AList), FZoomer(AZoomer)
{
    for (QComboBox* combo : ACombos)
        FCombos.append(combo);
    // Without tracking, Qt reports moves only while a button is held. The filter sits on the
    // viewport because that widget gets the mouse events, in the coordinates itemAt expects.
    AList->viewport()->setMouseTracking(true);
    AList->viewport()->installEventFilter(this);
}

void TTemplateZoomerHover::Hover(const QPoint& AAt)
{
    if (!FZoomer)
        return;
    for (const QPointer<QComboBox>& combo : FCombos)
        if (combo && combo->view() && combo->view()->isVisible())
            return;
    // No item and an item of another class both give null here and hide the callout.
    auto* item = dynamic_cast<TTemplateListItem*>(FList->itemAt(AAt));
    if (!item) {
        FZoomer->hide();
        return;
    }
    const QRect rect = FList->visualItemRect(item);
    QWidget* form = FZoomer->parentWidget();
    const QPoint topLeft = FList->viewport()->mapTo(form, rect.topLeft());
    // The source first: its text sets the height the place depends on.
    FZoomer->SetSource(item->Template());
    FZoomer->ShowControl(QRect(topLeft, rect.size()));
}

bool TTemplateZoomerHover::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::MouseMove)
        Hover(static_cast<QMouseEvent*>(AEvent)->position().toPoint());
    else if ((AEvent->type() == QEvent::Leave || AEvent->type() == QEvent::Hide) && FZoomer)
        FZoomer->hide();
    return QObject::eventFilter(AWatched, AEvent);
}

#include "moc_FrameTemplateZoomer.cpp"
