#include "app/FrameLibButtonBar.h"

#include "PCommon/Language/UMessageID.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
constexpr QRgb KTitleFill = 0xFFD9D9D9;
constexpr QRgb KCheckedTabFill = 0xFFFAFAFA;
// Room on each side of a tab's name: neighbouring names never run together.
constexpr int KTabNamePadding = 8;

// Tabs in the bar's order; the tag of each is its library type.
constexpr TLibType KTabOrder[4] = {TLibType::LtCom, TLibType::LtIcon, TLibType::LtUserLibs, TLibType::LtMaster};
const char* const KTabNames[4] = {"Rect_Components", "Rect_Icons", "Rect_Libs", "Rect_Masters"};

void SetFill(QWidget* AWidget, QRgb AColor)
{
    AWidget->setAutoFillBackground(true);
    QPalette palette = AWidget->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(AColor));
    AWidget->setPalette(palette);
}

// A tab's name: cut with an ellipsis when the tab is narrower than the name (the tab's hint
// names it whole), whole again when the tab widens. The checked tab's name is bold.
class TTabName : public QLabel {
public:
    TTabName(bool ABold, QWidget* AParent) : QLabel(AParent)
    {
        setAlignment(Qt::AlignCenter);
        QFont f = font();
        f.setBold(ABold);
        setFont(f);
    }
    void SetName(const QString& AName)
    {
        FName = AName;
        Fit();
        updateGeometry();
    }
    QSize sizeHint() const override
    {
        // Whole pixels up and one to spare: the ellipsis comes in where the text's exact
        // width passes the label's.
        return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(FName))) + 1, QLabel::sizeHint().height()};
    }
    QSize minimumSizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(QChar(0x2026)), QLabel::minimumSizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* AEvent) override
    {
        QLabel::resizeEvent(AEvent);
        Fit();
    }

private:
    void Fit() { setText(fontMetrics().elidedText(FName, Qt::ElideRight, width())); }
    QString FName;
};

TWireMessageID TabHintID(TLibType AType)
{
    switch (AType) {
    case TLibType::LtCom: return msgComs;
    case TLibType::LtIcon: return msgIcon;
    case TLibType::LtUserLibs: return msgUserLib;
    case TLibType::LtMaster: return msgMaster;
    }
    return msgComs;
}
} // namespace

TFrame_LibButtonBar::TFrame_LibButtonBar(QWidget* AOwner) : QFrame(AOwner)
{
    setObjectName(QStringLiteral("Frame_LibButtonBar"));
    setFixedHeight(36);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Rect_Title = new QFrame(this);
    Rect_Title->setObjectName(QStringLiteral("Rect_Title"));
    SetFill(Rect_Title, KTitleFill);
    auto* tabs = new QHBoxLayout(Rect_Title);
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        auto* tab = new QFrame(Rect_Title);
        tab->setObjectName(QString::fromLatin1(KTabNames[i]));
        tab->setProperty("tag", int(KTabOrder[i]));
        tab->installEventFilter(this);
        auto* tabLayout = new QVBoxLayout(tab);
        tabLayout->setContentsMargins(KTabNamePadding, 0, KTabNamePadding, 0);
        FNormal[i] = new TTabName(false, tab);
        FNormal[i]->setObjectName(QString::fromLatin1(KTabNames[i]) + QStringLiteral("_Text"));
        FChecked[i] = new TTabName(true, tab);
        FChecked[i]->setObjectName(QString::fromLatin1(KTabNames[i]) + QStringLiteral("_CheckedText"));
        tabLayout->addWidget(FNormal[i]);
        tabLayout->addWidget(FChecked[i]);
        // Each tab as wide as its name where the bar has room, the room beyond shared alike;
        // a narrow bar narrows the longest names first (FitTabs sets the widths).
        tab->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        tabs->addWidget(tab);
        FTabs[i] = tab;
    }
    layout->addWidget(Rect_Title, 1);
    Rect_Title->installEventFilter(this);
    Rect_Layout = new QFrame(this);
    Rect_Layout->setObjectName(QStringLiteral("Rect_Layout"));
    Rect_Layout->setFixedWidth(36);
    Rect_Layout->installEventFilter(this);
    auto* expand = new QVBoxLayout(Rect_Layout);
    expand->setContentsMargins(0, 0, 0, 0);
    Img_Max = new QLabel(QStringLiteral("+"), Rect_Layout);
    Img_Max->setAlignment(Qt::AlignCenter);
    Img_Restore = new QLabel(QStringLiteral("-"), Rect_Layout);
    Img_Restore->setAlignment(Qt::AlignCenter);
    expand->addWidget(Img_Max);
    expand->addWidget(Img_Restore);
    layout->addWidget(Rect_Layout);
    ResetString();
    UpdateButtons();
    SetLibsExpandState(TLibsExpandState::esNormal);
}

QFrame* TFrame_LibButtonBar::Tab(TLibType AType) const
{
    for (int i = 0; i < 4; ++i)
        if (KTabOrder[i] == AType)
            return FTabs[i];
    return nullptr;
}

void TFrame_LibButtonBar::SetLibType(TLibType AValue)
{
    FLibType = AValue;
    UpdateButtons();
}

void TFrame_LibButtonBar::UpdateButtons()
{
    FIsBlocked = true;
    for (int i = 0; i < 4; ++i) {
        const bool checked = KTabOrder[i] == FLibType;
        QFrame* tab = FTabs[i];
        if (checked) {
            SetFill(tab, KCheckedTabFill);
            tab->raise();
        } else {
            tab->setAutoFillBackground(false);
            tab->lower();
        }
        FChecked[i]->setVisible(checked);
        FNormal[i]->setVisible(!checked);
    }
    if (FOnLibTypeChanged)
        FOnLibTypeChanged(FLibType);
    else if (FLibTypeChangedProc)
        FLibTypeChangedProc(FLibType);
    FIsBlocked = false;
}

void TFrame_LibButtonBar::SetLibsExpandState(TLibsExpandState AValue)
{
    if (AValue != FLibsExpandState) {
        FLibsExpandState = AValue;
        if (FOnLibsExpandStateChageProc)
            FOnLibsExpandStateChageProc(FLibsExpandState);
    }
    Rect_Layout->setToolTip(ExpandHint());
    Img_Max->setVisible(FLibsExpandState != TLibsExpandState::esMax);
    Img_Restore->setVisible(FLibsExpandState == TLibsExpandState::esMax);
}

QString TFrame_LibButtonBar::ExpandHint() const
{
    return MessageTexts[FLibsExpandState == TLibsExpandState::esMax ? msgRestore : msgMaximize];
}

void TFrame_LibButtonBar::SetAlign(Qt::Alignment AAlign)
{
    if (parentWidget() && parentWidget()->layout())
        parentWidget()->layout()->setAlignment(this, AAlign);
}

void TFrame_LibButtonBar::ResetString()
{
    // Each tab carries its library's name; the checked one in bold.
    for (int i = 0; i < 4; ++i) {
        const QString name = MessageTexts[TabHintID(KTabOrder[i])];
        static_cast<TTabName*>(FNormal[i])->SetName(name);
        static_cast<TTabName*>(FChecked[i])->SetName(name);
        FTabs[i]->setToolTip(name + QStringLiteral(" (Ctrl+Tab)"));
    }
    Rect_Layout->setToolTip(ExpandHint());
    FitTabs();
}

void TFrame_LibButtonBar::Btn_LayoutClick()
{
    SetLibsExpandState(FLibsExpandState == TLibsExpandState::esMax ? TLibsExpandState::esNormal
                                                                  : TLibsExpandState::esMax);
}

void TFrame_LibButtonBar::FitTabs()
{
    // Each tab wants its name and the room around it. Where the bar has more, the rest is
    // shared alike; where it has less, the longest are narrowed to one common width first,
    // so a short name stays whole as long as it can and no tab is left with the mark alone
    // while another still shows its whole name.
    int wanted[4];
    int total = 0;
    for (int i = 0; i < 4; ++i) {
        wanted[i] = std::max(FNormal[i]->sizeHint().width(), FChecked[i]->sizeHint().width()) + 2 * KTabNamePadding;
        total += wanted[i];
    }
    const int room = Rect_Title->width();
    int widths[4];
    if (total <= room) {
        const int extra = (room - total) / 4;
        for (int i = 0; i < 4; ++i)
            widths[i] = wanted[i] + extra;
    } else {
        // The common width c with the sum of min(wanted, c) filling the room.
        int sorted[4];
        std::copy(std::begin(wanted), std::end(wanted), std::begin(sorted));
        std::sort(std::begin(sorted), std::end(sorted));
        int cap = room / 4;
        int below = 0;
        for (int k = 0; k < 4; ++k) {
            const int c = (room - below) / (4 - k);
            if (c <= sorted[k]) {
                cap = c;
                break;
            }
            below += sorted[k];
            cap = sorted[k];
        }
        for (int i = 0; i < 4; ++i)
            widths[i] = std::min(wanted[i], cap);
    }
    for (int i = 0; i < 4; ++i)
        FTabs[i]->setMaximumWidth(std::max(0, widths[i]));
}

bool TFrame_LibButtonBar::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == Rect_Title && AEvent->type() == QEvent::Resize)
        FitTabs();
    if (AEvent->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton) {
        if (AWatched == Rect_Layout) {
            Btn_LayoutClick();
            return true;
        }
        for (QFrame* tab : FTabs)
            if (AWatched == tab) {
                SetLibType(TLibType(tab->property("tag").toInt()));
                return true;
            }
    }
    return QFrame::eventFilter(AWatched, AEvent);
}

#include "moc_FrameLibButtonBar.cpp"
