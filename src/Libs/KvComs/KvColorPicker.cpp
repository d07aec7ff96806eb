/*
 * Lets the user pick a colour from a still picture of the window. Start grabs the window, lays a
 * panel with that picture over it and suspends the application status; the panel merely forwards
 * pointer and key events, and TPicker turns them into a sampled colour and an updated magnifier
 * card. The picker owns the image and the magnifier only borrows a pointer to it. Stop takes the
 * panel away and restores the status.
 */
#include "Libs/KvComs/KvColorPicker.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "Libs/KvComs/UAppStatus.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "Tavren/USysUtils.h"

// ---------------------------------------------------------------- magnifier

TMagnifier::TMagnifier(QWidget* AParent) : QWidget(AParent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(200, 200);
}

// Row 10, column 10 is the pixel under the pointer. With the pointer at (50, 30), row 0, column 0
// reads pixel (40, 20) and row 19, column 19 reads (59, 39).
TAlphaColor TMagnifier::CellColor(int ARow, int AColumn) const
{
    if (!FBmpData)
        return 0xFF000000;
    const int x = FMousePos.x() + AColumn - 10, y = FMousePos.y() + ARow - 10;
    if (x < 0 || y < 0 || x >= FBmpData->width() || y >= FBmpData->height())
        return 0xFF000000;
    return FBmpData->pixel(x, y);
}

void TMagnifier::paintEvent(QPaintEvent*)
{
    if (!FBmpData)
        return;
    QPainter p(this);
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            p.fillRect(QRect(j * 10, i * 10, 10, 10), ToQColor(CellColor(i, j)));
    const QPen red(QColor::fromRgba(0xFFFE4066), 1);
    p.setPen(red);
    p.setBrush(Qt::NoBrush);
    const double cx = width() / 2.0, cy = height() / 2.0;
    // In the 200 x 200 widget this frames the square at (100, 100), the cell of row 10, column 10.
    // The four red lines around it are one cell long each.
    p.drawRect(QRectF(cx, cy, 10, 10).adjusted(0.5, 0.5, -0.5, -0.5));
    p.fillRect(QRectF(cx + 5, cy - 10, 1, 10), red.color());
    p.fillRect(QRectF(cx + 5, cy + 10, 1, 10), red.color());
    p.fillRect(QRectF(cx - 10, cy + 5, 10, 1), red.color());
    p.fillRect(QRectF(cx + 10, cy + 5, 10, 1), red.color());
    p.setPen(QPen(QColor::fromRgba(0xFF202020), 1));
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// ---------------------------------------------------------------- pick panel

TPickPanel::TPickPanel(QWidget* AParent) : QWidget(AParent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive only while a button is held. The card ignores the mouse
    // together with its children, so the panel also gets the events above it.
    setMouseTracking(true);
    FPickColorShower = new QWidget(this);
    FPickColorShower->setAttribute(Qt::WA_TransparentForMouseEvents);
    FPickColorShower->setAutoFillBackground(true);
    QPalette pal = FPickColorShower->palette();
    pal.setColor(QPalette::Window, Qt::white);
    FPickColorShower->setPalette(pal);
    FPickColorShower->setGeometry(0, 0, 208, 260);
    FMagnifier = new TMagnifier(FPickColorShower);
    FMagnifier->move(4, 4);
    FColorBlock = new QWidget(FPickColorShower);
    FColorBlock->setAutoFillBackground(true);
    FColorBlock->setGeometry(4, 210, 44, 44);
    FLab_ColorValue = new QLabel(QStringLiteral("#FFFFFF"), FPickColorShower);
    QFont f = FLab_ColorValue->font();
    f.setPixelSize(18);
    FLab_ColorValue->setFont(f);
    FLab_ColorValue->setGeometry(64, 210, 140, 24);
    FLab_CursorPos = new QLabel(FPickColorShower);
    f.setPixelSize(12);
    FLab_CursorPos->setFont(f);
    FLab_CursorPos->setGeometry(64, 236, 140, 18);
}

void TPickPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(QPointF(0, 0), Picture);
}

void TPickPanel::mouseMoveEvent(QMouseEvent* AEvent) { Q_EMIT PointerMoved(AEvent->position()); }
void TPickPanel::mouseReleaseEvent(QMouseEvent* AEvent) { Q_EMIT Released(AEvent->button(), AEvent->position()); }
void TPickPanel::keyPressEvent(QKeyEvent* AEvent) { Q_EMIT KeyPressed(AEvent->key()); }

// ---------------------------------------------------------------- picker

TPicker::TPicker(QWidget* AParent) : TKVSpeedButton(AParent) {}

// The panel is a child of the main window and would outlive this button. Stop restores the status
// whether or not a panel is open, hence the test.
TPicker::~TPicker()
{
    if (FPickPanel)
        Stop();
}

void TPicker::Start()
{
    if (FPickPanel)
        return;
    QWidget* main = MainWindowOrNone();
    if (!main)
        main = window();
    // Grabbed before the panel exists, so the panel is not in its own picture.
    FBmpData = main->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // With a ratio of 1 the panel draws one image pixel per widget unit, so a pointer position can
    // serve directly as a pixel index in Sample.
    FBmpData.setDevicePixelRatio(1);
    FMapBmdSuccess = !FBmpData.isNull();
    FPickPanel = new TPickPanel(main);
    FPickPanel->setGeometry(main->rect());
    FPickPanel->Picture = FBmpData;
    FPickPanel->Magnifier()->SetBmpData(FMapBmdSuccess ? &FBmpData : nullptr);
    FPickPanel->setCursor(Qt::CrossCursor);
    connect(FPickPanel, &TPickPanel::PointerMoved, this, &TPicker::PointerMoved);
    connect(FPickPanel, &TPickPanel::Released, this, &TPicker::Released);
    connect(FPickPanel, &TPickPanel::KeyPressed, this, [this](int key) {
        if (key == Qt::Key_Escape)
            Stop();
    });
    FPickPanel->show();
    FPickPanel->raise();
    FPickPanel->setFocus();
    SetAppStatus(TWireAppStatus::asSuspend);
}

// Can run inside one of the panel's own signals, after Escape or a right click, so the panel is
// deleted later and hidden at once. Clearing the pointer lets Start open a new panel straight
// away.
void TPicker::Stop()
{
    RestoreAppStatus(TWireAppStatus::asSuspend);
    if (FPickPanel) {
        FPickPanel->hide();
        FPickPanel->disconnect(this);
        FPickPanel->deleteLater();
    }
    FPickPanel = nullptr;
}

// A point outside the picture leaves the last colour in place, as does a picture already let go.
void TPicker::Sample(const QPointF& APoint)
{
    if (!FMapBmdSuccess)
        return;
    const int x = RoundEven(APoint.x()), y = RoundEven(APoint.y());
    if (x >= 0 && y >= 0 && x < FBmpData.width() && y < FBmpData.height())
        FColor = FBmpData.pixel(x, y);
}

void TPicker::PointerMoved(const QPointF& APoint)
{
    if (!FPickPanel)
        return;
    Sample(APoint);
    const QPoint rounded(RoundEven(APoint.x()), RoundEven(APoint.y()));
    FPickPanel->Magnifier()->SetMousePos(rounded);
    QPalette pal = FPickPanel->ColorBlock()->palette();
    pal.setColor(QPalette::Window, ToQColor(FColor));
    FPickPanel->ColorBlock()->setPalette(pal);
    FPickPanel->ColorValueLabel()->setText(ColorToHexText(FColor, 6, true));
    FPickPanel->CursorPosLabel()->setText(QStringLiteral("x,y=(%1,%2)").arg(rounded.x()).arg(rounded.y()));
    // The card jumps to the opposite corner when the pointer enters it, so no pixel stays covered:
    // in a panel of 1000 x 700 it moves between (0, 0) and (792, 440).
    QWidget* card = FPickPanel->PickColorShower();
    if (card->geometry().contains(APoint.toPoint())) {
        if (card->x() != 0)
            card->move(0, 0);
        else
            card->move(FPickPanel->width() - card->width(), FPickPanel->height() - card->height());
    }
}

// A left click leaves the panel open until Stop is called. Further clicks then report the same
// colour, because Sample no longer reads the picture.
void TPicker::Released(Qt::MouseButton AButton, const QPointF& APoint)
{
    if (AButton != Qt::LeftButton) {
        Stop();
        return;
    }
    Sample(APoint);
    if (FMapBmdSuccess) {
        // The picture is let go: nothing samples it again until the next start.
        FMapBmdSuccess = false;
        if (FPickPanel)
            FPickPanel->Magnifier()->SetBmpData(nullptr);
    }
    Q_EMIT PickColorChanged(this, FColor);
}

#include "moc_KvColorPicker.cpp"
