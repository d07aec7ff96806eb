/*
 * Lays out square buttons in a row and keeps track of which are pressed. A button only reports its
 * index on a left release; the group's ButtonClicked decides the new pressed state and emits
 * Changed, while SetSelected called from code emits nothing. SetItems reads the size and gap
 * fields, so they have to be set before it.
 */
#include "Libs/KvComs/KvIconEnumGroup.h"

#include <QMouseEvent>
#include <QPainter>

TIconEnumButton::TIconEnumButton(int AIndex, QWidget* AParent) : QWidget(AParent), FIndex(AIndex) {}

void TIconEnumButton::SetDown(bool AValue)
{
    if (FDown == AValue)
        return;
    FDown = AValue;
    update();
}

void TIconEnumButton::mouseReleaseEvent(QMouseEvent* AEvent)
{
    // A release outside the button does nothing, so the user can slide off it to cancel.
    if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()))
        Q_EMIT Clicked(FIndex);
}

void TIconEnumButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (FDown) {
        p.fillRect(rect(), QColor::fromRgba(0xFFD0D0D0));
        p.setPen(QColor::fromRgba(0xFF999999));
        p.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
    }
    if (!Picture.isNull()) {
        const QRect r((width() - PictureSize) / 2, (height() - PictureSize) / 2, PictureSize, PictureSize);
        p.drawImage(r, Picture);
        return;
    }
    QFont f = font();
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(QColor::fromRgba(0xFF1A1A1A));
    p.drawText(rect(), Qt::AlignCenter, Caption);
}

TIconEnumGroup::TIconEnumGroup(QWidget* AParent) : QWidget(AParent) {}

void TIconEnumGroup::SetItems(const QStringList& ANames, const QList<QImage>& APictures, bool AIsMulti)
{
    FIsMulti = AIsMulti;
    // Buttons from an earlier call are reused with their pressed state, and index i remains button
    // i because only the tail is cut.
    while (FButtons.size() > ANames.size())
        delete FButtons.takeLast();
    for (int i = 0; i < ANames.size(); ++i) {
        TIconEnumButton* b = FButtons.value(i);
        if (!b) {
            b = new TIconEnumButton(i, this);
            connect(b, &TIconEnumButton::Clicked, this, [this](int AIndex) { ButtonClicked(AIndex); });
            FButtons.append(b);
        }
        b->setObjectName(ANames[i]);
        b->setToolTip(ANames[i]);
        // value() gives a null image where the list is shorter, and paintEvent then draws the
        // caption.
        b->Picture = APictures.value(i);
        // A short caption where there is no picture: the name without its two-letter prefix.
        b->Caption = ANames[i].size() > 2 ? ANames[i].mid(2, 3) : ANames[i];
        b->PictureSize = ButtonPictureSize;
        b->setGeometry(i * (ButtonSize + HorzGap), 0, ButtonSize, ButtonSize);
        b->show();
        b->update();
    }
    // As wide as its buttons: the row around it places the next editor after them.
    if (!ANames.isEmpty())
        setFixedSize(int(ANames.size()) * (ButtonSize + HorzGap) - HorzGap, ButtonSize);
}

QList<int> TIconEnumGroup::Selected() const
{
    QList<int> list;
    for (TIconEnumButton* b : FButtons)
        if (b->IsDown())
            list << b->Index();
    return list;
}

void TIconEnumGroup::SetSelected(const QList<int>& AIndexes)
{
    for (TIconEnumButton* b : FButtons)
        b->SetDown(AIndexes.contains(b->Index()));
}

void TIconEnumGroup::ButtonClicked(int AIndex)
{
    TIconEnumButton* b = FButtons.value(AIndex);
    if (!b)
        return;
    if (FIsMulti) {
        b->SetDown(!b->IsDown());
    } else {
        // Clicking the pressed button keeps it pressed and raises no Changed.
        if (b->IsDown())
            return;
        SetSelected({AIndex});
    }
    Q_EMIT Changed(this);
}
