#include "editor/inspector/UPropPanelContainer.h"

#include <QFrame>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "components/model/UWireComBase.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/inspector/FramePropNavigateBar.h"
#include "editor/inspector/UWireInteractiveStatePopupPanel.h"
#include "editor/inspector/UWirePropertyPanel.h"

namespace {
constexpr int kSwitchBarWidth = 24;
constexpr int kTopHighWithText = 172;
constexpr int kTopHighWithoutText = 110;

QWidget* NewLine(QWidget* AParent)
{
    auto* line = new QFrame(AParent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, QColor::fromRgba(0xFFB9B9B9));
    line->setPalette(p);
    return line;
}

bool HasTextProperty(TWireComponent* ACom)
{
    return ACom->HasPublishedProperty(QStringLiteral("Text")) || ACom->HasPublishedProperty(QStringLiteral("MultilineText"));
}
} // namespace

TWirePropPanelContainer::TWirePropPanelContainer(QWidget* AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("PropPanelContainer"));
    FSwitchBar = new TFrame_PropIconNavigateBar(this);
    FSwitchBar->SetFillColor(0xFFD9D9D9);
    FSwitchBar->SetSelColor(0xFFE5E5E5);
    FSwitchBar->SetStrokeColor(0xFF999999);
    FSwitchBar->SetBitmapSize(16);
    FSwitchBar->OnChanged = [this](QObject*) { TabChanged(); };

    FLayout_Prop = new QWidget(this);
    FLayout_Prop->setObjectName(QStringLiteral("Layout_Prop"));
    auto* propLayout = new QVBoxLayout(FLayout_Prop);
    propLayout->setContentsMargins(0, 0, 0, 0);
    propLayout->setSpacing(0);
    FLayout_Top_Prop = new QWidget(FLayout_Prop);
    FLayout_Top_Prop->setObjectName(QStringLiteral("Layout_Top_Prop"));
    FLayout_Top_Prop->setFixedHeight(kTopHighWithText);
    propLayout->addWidget(FLayout_Top_Prop);
    FLine_Top = NewLine(FLayout_Top_Prop);
    FLayout_SizePos_Prop = new QWidget(FLayout_Top_Prop);
    FPositionPanel = new TPositionPropertyPanel(FLayout_SizePos_Prop);
    FSizePanel = new TSizePropertyPanel(FLayout_SizePos_Prop);
    FLine_sp_Text = NewLine(FLayout_Top_Prop);
    FTextFontNamePanel = new TTextPropertyPanel(FLayout_Top_Prop);
    FTextPanel2 = new TTextPropertyPanel2(FLayout_Top_Prop);
    FCommonPropPanelScrollBox = new QScrollArea(FLayout_Prop);
    FCommonPropPanelScrollBox->setObjectName(QStringLiteral("CommonPropPanelScrollBox"));
    FCommonPropPanelScrollBox->setWidgetResizable(true);
    FCommonPropPanelScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FCommonPropPanelScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(6, 0, 0, 0);
    FCommonPropPanel = new TCommonPropertyPanel(holder);
    holderLayout->addWidget(FCommonPropPanel);
    holderLayout->addStretch(1);
    FCommonPropPanelScrollBox->setWidget(holder);
    propLayout->addWidget(FCommonPropPanelScrollBox, 1);

    FLayout_Interaction = new QWidget(this);
    FLayout_Interaction->setObjectName(QStringLiteral("Layout_Interaction"));
    FLayout_Interaction->hide();

    FPropPanelList = {FPositionPanel, FSizePanel, FTextFontNamePanel, FTextPanel2, FCommonPropPanel};
    EnsurePanelsInitialised();
    SwitchComPropChildPanel(TWireComPropPanelType::PtProperty);
    LayoutTop();
}

TWirePropPanelContainer::~TWirePropPanelContainer() = default;

void TWirePropPanelContainer::EnsurePanelsInitialised()
{
    // The rows come from the property map, which the first language load builds: a window
    // made before that makes its rows at the first selection.
    if (FPanelsInitialised)
        return;
    TPropMap::Initialize();
    if (TPropMap::Count() == 0)
        return;
    FPanelsInitialised = true;
    for (TWirePropPanelBase* p : {static_cast<TWirePropPanelBase*>(FCommonPropPanel),
                                  static_cast<TWirePropPanelBase*>(FTextFontNamePanel),
                                  static_cast<TWirePropPanelBase*>(FTextPanel2),
                                  static_cast<TWirePropPanelBase*>(FSizePanel),
                                  static_cast<TWirePropPanelBase*>(FPositionPanel)})
        p->Initia();
}

void TWirePropPanelContainer::SetLayoutPanel(QWidget* APanel)
{
    FLayoutPanel = APanel;
    if (APanel)
        APanel->setParent(FLayout_Top_Prop);
    LayoutTop();
    if (APanel)
        APanel->show();
}

void TWirePropPanelContainer::LayoutTop()
{
    const int w = FLayout_Top_Prop->width() - 12;
    int y = 0;
    if (FLayoutPanel) {
        FLayoutPanel->setGeometry(6, 0, w, 44);
        y = 44 + 6;
    }
    FLine_Top->setGeometry(6, y, w, 1);
    y += 1 + 6;
    FLayout_SizePos_Prop->setGeometry(6, y, w, 46);
    FPositionPanel->setGeometry(0, 0, 116, 46);
    FSizePanel->setGeometry(116 + 26, 0, 116, 46);
    y += 46 + 6;
    FLine_sp_Text->setGeometry(6, y, w, 1);
    y += 1 + 6;
    FTextFontNamePanel->setGeometry(6, y, w, 22);
    y += 22 + 6;
    FTextPanel2->setGeometry(6, y, w, 22);
}

void TWirePropPanelContainer::resizeEvent(QResizeEvent*)
{
    const int w = std::max(0, width() - kSwitchBarWidth);
    FSwitchBar->setGeometry(w, 0, kSwitchBarWidth, height());
    FLayout_Prop->setGeometry(0, 0, w, height());
    FLayout_Interaction->setGeometry(0, 0, w, height());
    if (FPagePropertyPanel)
        FPagePropertyPanel->setGeometry(0, 0, width(), height());
    LayoutTop();
}

QList<TWireComponent*> TWirePropPanelContainer::CurrentComList() const
{
    QList<TWireComponent*> list;
    for (const QPointer<TWireComponent>& c : FCurrentComList)
        if (c)
            list << c;
    return list;
}

void TWirePropPanelContainer::LoadComProperties(TWirePage* APage, const QList<TWireComponent*>& AComList)
{
    if (AComList.isEmpty())
        return;
    EnsurePanelsInitialised();
    // A new selection closes the state popup of the last one.
    GetPropStateManager()->Close();
    FCurrentComList.clear();
    for (TWireComponent* c : AComList)
        FCurrentComList << c;
    FCurrentPage = APage;
    for (TWirePropPanelBase* p : FPropPanelList)
        p->Builder()->IsUpdateProperties = true;
    const struct Reset {
        QList<TWirePropPanelBase*>& Panels;
        ~Reset()
        {
            for (TWirePropPanelBase* p : Panels)
                p->Builder()->IsUpdateProperties = false;
        }
    } reset{FPropPanelList};
    // Updates stay off while the rows are filled: one repaint at the end.
    setUpdatesEnabled(false);
    SwitchPanel(false);
    ShowSelf();
    bool text = true;
    for (TWireComponent* c : AComList)
        text = text && HasTextProperty(c);
    if (text != FTextPanelsShown) {
        FTextPanelsShown = text;
        FTextFontNamePanel->setVisible(text);
        FTextPanel2->setVisible(text);
        FLine_sp_Text->setVisible(text);
        FLayout_Top_Prop->setFixedHeight(text ? kTopHighWithText : kTopHighWithoutText);
    }
    for (TWirePropPanelBase* p : FPropPanelList)
        p->LoadProperties(AComList);
    SwitchComPropChildPanel(GetAppOption()->GetProperties()->ComPropertiesShow);
    setUpdatesEnabled(true);
}

void TWirePropPanelContainer::LoadPageProperties(TWirePage* APage)
{
    ShowSelf();
    FCurrentPage = APage;
    FCurrentComList.clear();
    if (!FPagePropertyPanel) {
        FPagePropertyPanel = new TFrame_PageProperty(this);
        FPagePropertyPanel->setObjectName(QStringLiteral("PagePropertyPanel"));
        FPagePropertyPanel->OnApply = FOnPagePropApplyChange;
        FPagePropertyPanel->setGeometry(0, 0, width(), height());
    }
    FPagePropertyPanel->SetProjectManager(FProjectManager);
    FPagePropertyPanel->SetPage(APage);
    SwitchPanel(true);
}

void TWirePropPanelContainer::SetOnPagePropApplyChange(const TApplyPagePropertiesEvent& AHandler)
{
    FOnPagePropApplyChange = AHandler;
    if (FPagePropertyPanel)
        FPagePropertyPanel->OnApply = AHandler;
}

void TWirePropPanelContainer::SwitchPanel(bool AIsShowPageProperty)
{
    if (FPagePropertyPanel) {
        FPagePropertyPanel->setVisible(AIsShowPageProperty);
        // A hidden page view forgets its page.
        if (!AIsShowPageProperty)
            FPagePropertyPanel->SetPage(nullptr);
    }
    if (AIsShowPageProperty) {
        FLayout_Prop->hide();
        FLayout_Interaction->hide();
    } else {
        SwitchComPropChildPanel(FSwitchBar->GetPropType());
    }
    FSwitchBar->setVisible(!AIsShowPageProperty);
}

void TWirePropPanelContainer::SwitchComPropChildPanel(TWireComPropPanelType AType)
{
    if (int(AType) == 255)
        AType = TWireComPropPanelType::PtProperty;
    FSwitchBar->SetPropType(AType);
    if (CurrentComList().isEmpty()) {
        FLayout_Prop->hide();
        FLayout_Interaction->hide();
        return;
    }
    FLayout_Prop->setVisible(AType == TWireComPropPanelType::PtProperty);
    const QList<TWireComponent*> list = CurrentComList();
    // The interaction and link panels come with their own work; until then the tabs show
    // the entry area only for one source component.
    FLayout_Interaction->setVisible(AType != TWireComPropPanelType::PtProperty && list.size() == 1
                                    && list.front()->IsSupportSetAsSource());
}

void TWirePropPanelContainer::TabChanged()
{
    const TWireComPropPanelType t = FSwitchBar->GetPropType();
    SwitchComPropChildPanel(t);
    GetAppOption()->GetProperties()->ComPropertiesShow = t;
}

void TWirePropPanelContainer::UpdatePropControlValue(const QStringList& APropNames)
{
    for (TWirePropPanelBase* p : FPropPanelList)
        p->UpdatePropControlValue(APropNames);
}

void TWirePropPanelContainer::SetComPropEnable(const QString& APropName, bool AIsEnabled)
{
    for (TWirePropPanelBase* p : FPropPanelList) {
        p->SetPropEnable(APropName, AIsEnabled);
        p->update();
    }
}

void TWirePropPanelContainer::SetComPropVisible(const QString& APropName, bool AIsVisible, bool AIsUpdateAtOnce)
{
    for (TWirePropPanelBase* p : FPropPanelList) {
        p->SetPropVisible(APropName, AIsVisible, AIsUpdateAtOnce);
        p->update();
    }
}

void TWirePropPanelContainer::ClearBuilderComListAfterSelComsDelete()
{
    GetPropStateManager()->Close();
    GetPropStateManager()->Builder()->SetCurrentComList(nullptr);
    for (TWirePropPanelBase* p : FPropPanelList)
        p->Builder()->SetCurrentComList(nullptr);
    FCurrentComList.clear();
}

void TWirePropPanelContainer::SetOnPropertyValueChangeEvents(const TWirePropValueChangeEvent& AHandler)
{
    for (TWirePropPanelBase* p : FPropPanelList)
        p->Builder()->OnPropertyValueChange = AHandler;
    GetPropStateManager()->Builder()->OnPropertyValueChange = AHandler;
    GetPropStateManager()->OnStateChanged = [this] {
        for (TWirePropPanelBase* p : FPropPanelList)
            p->RefreshStateFlags();
    };
}

void TWirePropPanelContainer::SetOnDeactiveShortCutEvents(const std::function<void(QObject*)>& AHandler)
{
    for (TWirePropPanelBase* p : FPropPanelList)
        p->Builder()->OnDeactiveShortCut = AHandler;
}

void TWirePropPanelContainer::SetPageWorker(TWirePageWorker* AWorker)
{
    FPageWorker = AWorker;
    for (TWirePropPanelBase* p : FPropPanelList)
        p->Builder()->PageWorker = AWorker;
}

void TWirePropPanelContainer::SetProjectManager(TProjectManager* AManager)
{
    FProjectManager = AManager;
    if (FPagePropertyPanel)
        FPagePropertyPanel->SetProjectManager(AManager);
}

void TWirePropPanelContainer::RefreshPageSizeProperty(TWirePage* APage)
{
    ShowSelf();
    if (FPagePropertyPanel)
        FPagePropertyPanel->RefreshPageSize(APage);
}

void TWirePropPanelContainer::NotifyLanguageChanged()
{
    for (TWirePropPanelBase* p : FPropPanelList)
        p->ResetPropTitleString();
    FSwitchBar->ResetTexts();
    if (FPagePropertyPanel)
        FPagePropertyPanel->ResetTexts();
}

void TWirePropPanelContainer::ShowSelf()
{
    setVisible(true);
    update();
}

void TWirePropPanelContainer::HideSelf()
{
    setVisible(false);
}

QWidget* TWirePropPanelContainer::EditorOf(const QString& APropName) const
{
    for (TWirePropPanelBase* p : FPropPanelList)
        if (TPropLayout* row = p->RowOf(APropName); row && row->Editor && !row->isHidden())
            return row->Editor;
    return nullptr;
}
