// The tool bar and the status bar: their buttons, each bound to the command it stands for,
// the menus some of them open, their hints, and the tool bar's layout: the run group sits
// over the work area, and buttons that find no room fold into the bar's "»" menu.
#include "app/FormMain.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "app/FormSmallDialogs.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UPageWorkerParams.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QAction>
#include <functional>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

namespace {
constexpr int kToolbarGap = 8;
// The bar's right margin, beyond its last button.
constexpr int kBarRightMargin = 8;
// The whole label of a labelled button.
const char* const kFullText = "fullText";
// Whether the button's own rules show it; the layout may still fold a shown one away.
const char* const kWanted = "wanted";
// The name a button without a label of words has in the "»" menu.
const char* const kMenuTextId = "menuTextId";

QToolButton* NewToolButton(QWidget* AParent, const char* AName, const QString& AText)
{
    auto* button = new QToolButton(AParent);
    button->setObjectName(QString::fromLatin1(AName));
    button->setText(AText);
    button->setProperty(kFullText, AText);
    button->setAutoRaise(true);
    return button;
}

QToolButton* NewToolButton(QWidget* AParent, const char* AName, TWireMessageID AText)
{
    QToolButton* button = NewToolButton(AParent, AName, MessageTexts[AText]);
    button->setProperty("textId", int(AText));
    return button;
}

// A button showing a sign rather than words: named by its hint's text in the "»" menu.
QToolButton* NewSignButton(QWidget* AParent, const char* AName, const QString& ASign, TWireMessageID AMenuText)
{
    auto* button = new QToolButton(AParent);
    button->setObjectName(QString::fromLatin1(AName));
    button->setText(ASign);
    button->setProperty(kMenuTextId, int(AMenuText));
    button->setAutoRaise(true);
    return button;
}

QHBoxLayout* NewGroupLayout(QWidget* AGroup, int AVertical)
{
    auto* layout = new QHBoxLayout(AGroup);
    layout->setContentsMargins(0, AVertical, 0, AVertical);
    layout->setSpacing(2);
    return layout;
}

bool IsWanted(const QWidget* AWidget)
{
    const QVariant wanted = AWidget->property(kWanted);
    return !wanted.isValid() || wanted.toBool();
}

// The widgets of a group in their order: each with whether the layout may fold it.
struct TBarItem {
    QWidget* Widget;
    bool Foldable;
};

QList<TBarItem> GroupItems(QWidget* AGroup, const QList<QWidget*>& AFixed = {})
{
    QList<TBarItem> items;
    if (!AGroup || AGroup->isHidden())
        return items;
    for (int i = 0; i < AGroup->layout()->count(); ++i)
        if (QWidget* w = AGroup->layout()->itemAt(i)->widget()) {
            const bool fixed = AFixed.contains(w);
            // A fixed widget shows as its owner says; the others as their rules say.
            if (fixed ? !w->isHidden() : IsWanted(w))
                items << TBarItem{w, !fixed};
        }
    return items;
}

int ItemWidth(const QWidget* AWidget)
{
    return qMax(AWidget->minimumWidth(), AWidget->sizeHint().width());
}

// A group's width around the widgets it shows.
int GroupWidth(const QWidget* AGroup, const QList<QWidget*>& AShown)
{
    if (AShown.isEmpty())
        return 0;
    const QLayout* layout = AGroup->layout();
    const QMargins m = layout->contentsMargins();
    int width = m.left() + m.right() + layout->spacing() * int(AShown.size() - 1);
    for (const QWidget* w : AShown)
        width += ItemWidth(w);
    return width;
}

// " (Ctrl+S)" for an action with a shortcut, nothing otherwise.
QString ShortcutSuffix(const QAction* AAction)
{
    if (!AAction || AAction->shortcut().isEmpty())
        return QString();
    return QStringLiteral(" (%1)").arg(AAction->shortcut().toString(QKeySequence::PortableText));
}

// Binds a button to the action it stands for: it follows the action's state and a click
// runs it, so a command still to come is visibly disabled, never a dead button.
void BindToolButton(QToolButton* AButton, QAction* AAction)
{
    if (!AButton || !AAction)
        return;
    const auto follow = [AButton, AAction] {
        AButton->setEnabled(AAction->isEnabled());
        if (AButton->isCheckable())
            AButton->setChecked(AAction->isChecked());
    };
    follow();
    QObject::connect(AAction, &QAction::changed, AButton, follow);
    QObject::connect(AButton, &QToolButton::clicked, AAction, [AAction, follow] {
        if (AAction->isEnabled())
            AAction->trigger();
        // A toggle shows what the command made of it, not what the click made.
        follow();
    });
}

QMenu* NewActionMenu(QWidget* AParent, const char* AName, const QList<QAction*>& AActions)
{
    auto* menu = new QMenu(AParent);
    menu->setObjectName(QString::fromLatin1(AName));
    menu->addActions(AActions);
    return menu;
}
} // namespace

// ---- building -------------------------------------------------------------------------------

void TFrm_Main::BuildToolbarGroups(QHBoxLayout* ABar)
{
    // Light text on the dark bar; the logo button on its own red fill.
    Rect_Toolbar->setStyleSheet(QStringLiteral("QToolButton { color: #F0F0F0; padding: 2px 6px; }"
                                               "QToolButton:disabled { color: #909090; }"
                                               "QToolButton:checked { background: #5A5A5A; }"
                                               "QToolButton#Btn_Wirefold { background: #FE4066; color: #FFFFFF;"
                                               " border: none; font-weight: bold; }"));
    // The groups are placed by CenterToolbarGroup; the bar's row holds only the logo.
    ABar->addStretch(1);
    Lay_Left_Toolbar = new QWidget(Rect_Toolbar);
    Lay_Left_Toolbar->setObjectName(QStringLiteral("Lay_Left_Toolbar"));
    QHBoxLayout* left = NewGroupLayout(Lay_Left_Toolbar, 4);
    Btn_Save = NewToolButton(Lay_Left_Toolbar, "Btn_Save", msgSave);
    left->addWidget(Btn_Save);
    for (const auto& [name, text] : {std::pair{"Btn_Undo", msgUndo}, std::pair{"Btn_Redo", msgRedo},
                                     std::pair{"Btn_Group", msgCombineGroup}, std::pair{"Btn_UnGroup", msgUnGroup},
                                     std::pair{"Btn_formatPainter", msgFormatPainter},
                                     std::pair{"Btn_TransToRepeater", msgConvertComToRepeater},
                                     std::pair{"Btn_AutoFit", msgAutoFitTips}, std::pair{"Btn_Design", msgDesignSystem}})
        left->addWidget(NewToolButton(Lay_Left_Toolbar, name, text));
    Lay_Left_Toolbar->findChild<QToolButton*>(QStringLiteral("Btn_Design"))->setCheckable(true);
    left->addWidget(NewSignButton(Lay_Left_Toolbar, "Btn_DesignHelper", QStringLiteral("?"), msgDesignSystemAbout));

    Lay_Toolbar_center = new QWidget(Rect_Toolbar);
    Lay_Toolbar_center->setObjectName(QStringLiteral("Lay_Toolbar_center"));
    QHBoxLayout* centre = NewGroupLayout(Lay_Toolbar_center, 4);
    centre->addWidget(NewToolButton(Lay_Toolbar_center, "Btn_Run", msgPreview));
    centre->addWidget(NewToolButton(Lay_Toolbar_center, "Btn_SyncProject", msgCloudProjectSync));
    centre->addWidget(NewToolButton(Lay_Toolbar_center, "Btn_SyncMenu", QStringLiteral("\u25BE")));

    // What finds no room: the rest of the bar in a menu, as desktop tool bars keep it.
    Btn_ToolbarMore = NewSignButton(Rect_Toolbar, "Btn_ToolbarMore", QStringLiteral("\u00BB"), msgMainToolbarMore);
    Btn_ToolbarMore->setPopupMode(QToolButton::InstantPopup);
    Btn_ToolbarMore->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* more = new QMenu(Btn_ToolbarMore);
    more->setObjectName(QStringLiteral("Pop_ToolbarMore"));
    connect(more, &QMenu::aboutToShow, this, [this, more] { FillToolbarMoreMenu(more); });
    Btn_ToolbarMore->setMenu(more);
    Btn_ToolbarMore->hide();

    // The 30 px account button joins this group (CreateUserAvatarButton, then WireToolbar).
    Lay_Right_ToolBar = new QWidget(Rect_Toolbar);
    Lay_Right_ToolBar->setObjectName(QStringLiteral("Lay_Right_ToolBar"));
    QHBoxLayout* right = NewGroupLayout(Lay_Right_ToolBar, 3);
    right->addWidget(NewToolButton(Lay_Right_ToolBar, "Btn_Share", msgShare));
    right->addWidget(NewToolButton(Lay_Right_ToolBar, "Btn_QRCode", msgMobilePreview));
    right->addWidget(NewToolButton(Lay_Right_ToolBar, "Btn_Export", msgExport));
    right->addWidget(NewToolButton(Lay_Right_ToolBar, "Btn_ExportFlowChart", msgFlowChartTitle));
    Btn_LayExpand = NewSignButton(Lay_Right_ToolBar, "Btn_LayExpand", QString(), msgMainHideSidebar);
    Btn_LayExpand->setVisible(false);
    Btn_LayExpand->setFixedWidth(36);
    connect(Btn_LayExpand, &QToolButton::clicked, this, [this] {
        // One click hides both panels while either shows, and shows both otherwise.
        const bool hide = Btn_LayExpand->property("tag").toInt() == 1;
        SetLeftPanelHidden(hide);
        SetRightPanelHidden(hide);
        if (FPageWorker)
            FPageWorker->ReAlignScroll();
    });
    right->addWidget(Btn_LayExpand);
    right->addWidget(NewToolButton(Lay_Right_ToolBar, "Btn_FullScreen", msgFullscreen));
    right->addWidget(NewToolButton(Lay_Right_ToolBar, "Btn_Help", msgHelp));
    right->addWidget(NewToolButton(Lay_Right_ToolBar, "Btn_Enterprise", msgEnterpriseTeamManagerHint));

    Lay_Toolbar_SysButton = new QWidget(Rect_Toolbar);
    Lay_Toolbar_SysButton->setObjectName(QStringLiteral("Lay_Toolbar_SysButton"));
    QHBoxLayout* sys = NewGroupLayout(Lay_Toolbar_SysButton, 4);
    sys->addWidget(NewSignButton(Lay_Toolbar_SysButton, "Btn_ProjectClose", QStringLiteral("\u2715"), msgMainCloseProject));
}

void TFrm_Main::BuildStatusBarControls(QHBoxLayout* AStatus)
{
    // The groups being edited, outermost first; a blank while the page itself is edited.
    Lab_GroupChain = new QLabel(QStringLiteral(" "), Rect_StatusBar);
    Lab_GroupChain->setObjectName(QStringLiteral("Lab_GroupChain"));
    Lab_GroupChain->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Lab_GroupChain->setMinimumWidth(0);
    AStatus->insertWidget(AStatus->indexOf(Lab_PageWokeStatus) + 1, Lab_GroupChain, 1);
    const auto sign = [this](const char* AName, const QString& ASign, TWireMessageID AHint) {
        QToolButton* b = NewSignButton(Rect_StatusBar, AName, ASign, AHint);
        b->setToolTip(MessageTexts[AHint]);
        return b;
    };
    Btn_Setting = sign("Btn_Setting", QStringLiteral("\u2699"), msgOption);
    Btn_ShowEditGroupBackground = sign("Btn_ShowEditGroupBackground", QStringLiteral("\u25A7"), msgMainToggleShowOutsideCom);
    Btn_ShowEditGroupBackground->setCheckable(true);
    Btn_ShowEditGroupBackground->setEnabled(false);
    Btn_ShowPropWindow = sign("Btn_ShowPropWindow", QStringLiteral("\u2630"), msgMainPanelProperties);
    // Settings first, then the two toggles (the link marks' is the window's), then the
    // properties, before the zoom box.
    const int marks = AStatus->indexOf(Btn_ShowComLinksFlag);
    AStatus->insertWidget(marks, Btn_Setting);
    AStatus->insertWidget(marks + 2, Btn_ShowEditGroupBackground);
    AStatus->insertWidget(marks + 3, Btn_ShowPropWindow);

    // Components outside the group being edited show (as the options say, translucent by
    // default) or go; showing them again takes back the way they showed.
    SyncGroupBackgroundToggle();
    connect(Btn_ShowEditGroupBackground, &QToolButton::toggled, this, [this](bool AChecked) {
        if (!FPageWorker)
            return;
        TWorkerData* worker = GetAppOption()->GetWorker();
        if (!AChecked && worker->GroupFreezeBgTransparency != TFreezeState::FsInvisible)
            FShownFreezeState = worker->GroupFreezeBgTransparency;
        const TFreezeState state = AChecked ? FShownFreezeState : TFreezeState::FsInvisible;
        worker->GroupFreezeBgTransparency = state;
        FPageWorker->Params().SetFreezeState(state);
    });
}

void TFrm_Main::SyncGroupBackgroundToggle()
{
    // The settings dialog chooses the way too: the toggle shows it, and shows it again.
    const TFreezeState kept = GetAppOption()->GetWorker()->GroupFreezeBgTransparency;
    if (kept != TFreezeState::FsInvisible)
        FShownFreezeState = kept;
    const QSignalBlocker quiet(Btn_ShowEditGroupBackground);
    Btn_ShowEditGroupBackground->setChecked(kept != TFreezeState::FsInvisible);
}

void TFrm_Main::UpdateGroupChain(const QList<TWireGroup*>& AChain)
{
    if (!Lab_GroupChain)
        return;
    QStringList names;
    for (const TWireGroup* g : AChain)
        if (g)
            names << g->DisplayName();
    const QString chain = names.join(QStringLiteral(" > "));
    Lab_GroupChain->setText(chain.isEmpty() ? QStringLiteral(" ") : chain);
    // A chain longer than the room is cut at its start: the hint holds it whole.
    Lab_GroupChain->setToolTip(chain);
    if (Btn_ShowEditGroupBackground)
        Btn_ShowEditGroupBackground->setEnabled(!AChain.isEmpty());
}

// ---- binding ---------------------------------------------------------------------------------

void TFrm_Main::WireToolbar()
{
    const auto button = [this](const char* AName) { return Rect_Toolbar->findChild<QToolButton*>(QString::fromLatin1(AName)); };
    const std::pair<const char*, const char*> bound[] = {
        {"Btn_Save", "Act_ProjectSave"},
        {"Btn_Undo", "Act_Undo"},
        {"Btn_Redo", "Act_Redo"},
        {"Btn_Group", "Act_Group"},
        // Ungroup is the group command's other face: it acts by the command's tag.
        {"Btn_UnGroup", "Act_Group"},
        {"Btn_formatPainter", "Act_FormatPainter"},
        // Shown always, enabled while the selection may become a repeater.
        {"Btn_TransToRepeater", "Act_TranstoRepeater"},
        {"Btn_AutoFit", "Act_AutoFit"},
        {"Btn_Run", "Act_Preview"},
        {"Btn_SyncProject", "Act_CloudProjectSync"},
        {"Btn_Share", "Act_CloudProjectShare"},
        {"Btn_QRCode", "Act_Run"},
        {"Btn_ExportFlowChart", "Act_ShowFlowChart"},
        {"Btn_FullScreen", "Act_FullScreen"},
        {"Btn_ProjectClose", "Act_ProjectClose"},
    };
    for (const auto& [name, action] : bound)
        BindToolButton(button(name), Action(QString::fromLatin1(action)));
    BindToolButton(Btn_Setting, Action(QStringLiteral("Act_Display_Setting")));
    BindToolButton(Btn_ShowPropWindow, Action(QStringLiteral("Act_ShowPropWindow")));
    // The design panel's menu entry shows whether the panel is open.
    if (QAction* design = Action(QStringLiteral("Act_MyDesignSystem")))
        design->setCheckable(true);
    // The tool bar's design buttons only show their hints: a click and a check change do
    // nothing.

    // Buttons shown by their command's rules: the flow chart and the phone preview for phone
    // and tablet projects, data fill while it has content, close with an open project.
    const auto follow = [this](QToolButton* AButton, QAction* AAction, std::function<bool(QAction*)> AShown) {
        if (!AButton || !AAction)
            return;
        const auto apply = [this, AButton, AAction, AShown] { SetToolButtonWanted(AButton, AShown(AAction)); };
        apply();
        connect(AAction, &QAction::changed, AButton, apply);
    };
    const auto visible = [](QAction* A) { return A->isVisible(); };
    follow(button("Btn_ExportFlowChart"), Action(QStringLiteral("Act_ShowFlowChart")), visible);
    follow(button("Btn_AutoFit"), Action(QStringLiteral("Act_AutoFit")), visible);
    follow(button("Btn_ProjectClose"), Action(QStringLiteral("Act_ProjectClose")), visible);
    follow(button("Btn_QRCode"), Action(QStringLiteral("Act_Run")), [](QAction* A) { return A->isEnabled(); });

    // The menus of the export, help and team buttons open under them.
    const auto actions = [this](std::initializer_list<const char*> ANames) {
        QList<QAction*> list;
        for (const char* name : ANames)
            if (QAction* a = Action(QString::fromLatin1(name)))
                list << a;
        return list;
    };
    const auto withMenu = [](QToolButton* AButton, QMenu* AMenu) {
        AButton->setMenu(AMenu);
        AButton->setPopupMode(QToolButton::InstantPopup);
    };
    withMenu(button("Btn_Export"), NewActionMenu(this, "Popup_Export",
                                                 actions({"Act_ExportImages", "Act_ExportHtml", "Act_ExportApp",
                                                          "Act_ExportTree"})));
    QMenu* help = NewActionMenu(this, "Pop_Help", actions({"Act_Tutorial", "Act_Support", "Act_Slack"}));
    // The contact page is not a Chinese one.
    connect(help, &QMenu::aboutToShow, this, [this] {
        if (QAction* contact = Action(QStringLiteral("Act_Slack")))
            contact->setVisible(!IsChineseInterface());
    });
    withMenu(button("Btn_Help"), help);
    QMenu* team = NewActionMenu(this, "Pop_TeamManager", actions({"Act_EnterpriseMember", "Act_EnterpriseProjects"}));
    team->addSeparator();
    if (QAction* teamHelp = Action(QStringLiteral("Act_EnterpriseHelp")))
        team->addAction(teamHelp);
    withMenu(button("Btn_Enterprise"), team);

    // The account button sits among the right group's buttons, before help.
    if (Lay_User && Lay_User->parentWidget() == Rect_Toolbar) {
        if (auto* bar = qobject_cast<QBoxLayout*>(Rect_Toolbar->layout()))
            bar->removeWidget(Lay_User);
        auto* right = static_cast<QBoxLayout*>(Lay_Right_ToolBar->layout());
        right->insertWidget(right->indexOf(button("Btn_Help")), Lay_User);
    }
}

void TFrm_Main::SetToolButtonWanted(QToolButton* AButton, bool AWanted)
{
    if (!AButton || IsWanted(AButton) == AWanted)
        return;
    AButton->setProperty(kWanted, AWanted);
    CenterToolbarGroup();
}

void TFrm_Main::UpdateFullScreenButton()
{
    auto* full = Rect_Toolbar->findChild<QToolButton*>(QStringLiteral("Btn_FullScreen"));
    if (!full)
        return;
    const TWireMessageID text = isFullScreen() ? msgExitFullscreen : msgFullscreen;
    full->setProperty("textId", int(text));
    full->setProperty(kFullText, MessageTexts[text]);
    full->setText(MessageTexts[text]);
    full->setToolTip(MessageTexts[text] + ShortcutSuffix(Action(QStringLiteral("Act_FullScreen"))));
    CenterToolbarGroup();
}

void TFrm_Main::SetMainHints()
{
    // Other frames of the window have buttons of these names: only the bars' own are meant.
    const auto button = [this](const char* AName) {
        QToolButton* b = Rect_Toolbar->findChild<QToolButton*>(QString::fromLatin1(AName));
        return b ? b : Rect_StatusBar->findChild<QToolButton*>(QString::fromLatin1(AName));
    };
    const struct {
        const char* Button;
        TWireMessageID Hint;
        const char* Action;   // whose shortcut the hint names
    } rows[] = {
        {"Btn_Run", msgPreview, "Act_Preview"},
        {"Btn_Save", msgSave, "Act_ProjectSave"},
        {"Btn_Undo", msgUndo, "Act_Undo"},
        {"Btn_Redo", msgRedo, "Act_Redo"},
        {"Btn_Group", msgCombineGroup, "Act_Group"},
        {"Btn_UnGroup", msgUnGroup, "Act_Group"},
        {"Btn_formatPainter", msgFormatPainter, "Act_FormatPainter"},
        {"Btn_TransToRepeater", msgConvertComToRepeater, "Act_TranstoRepeater"},
        {"Btn_AutoFit", msgAutoFitTips, "Act_AutoFit"},
        {"Btn_Design", msgDesignSystem, nullptr},
        {"Btn_DesignHelper", msgDesignSystemAbout, nullptr},
        {"Btn_SyncProject", msgCloudProjectSync, "Act_CloudProjectSync"},
        {"Btn_SyncMenu", msgCloudRelease, "Act_CloudProjectShare"},
        {"Btn_Share", msgCloudRelease, "Act_CloudProjectShare"},
        {"Btn_QRCode", msgMobilePreview, "Act_Run"},
        {"Btn_Export", msgExport, nullptr},
        {"Btn_ExportFlowChart", msgFlowChartTitle, "Act_ShowFlowChart"},
        {"Btn_Help", msgHelp, nullptr},
        {"Btn_Enterprise", msgEnterpriseTeamManagerHint, nullptr},
        {"Btn_ProjectClose", msgMainCloseProject, "Act_ProjectClose"},
        {"Btn_ToolbarMore", msgMainToolbarMore, nullptr},
        {"Btn_Setting", msgOption, nullptr},
        {"Btn_ShowPropWindow", msgMainPanelProperties, nullptr},
        {"Btn_ShowEditGroupBackground", msgMainToggleShowOutsideCom, nullptr},
    };
    // The buttons' own labels in the current language.
    for (QToolButton* b : Rect_Toolbar->findChildren<QToolButton*>()) {
        const QVariant id = b->property("textId");
        if (id.isValid()) {
            b->setProperty(kFullText, MessageTexts[id.toInt()]);
            b->setText(MessageTexts[id.toInt()]);
        }
    }
    for (const auto& row : rows) {
        QToolButton* b = button(row.Button);
        QAction* action = row.Action ? Action(QString::fromLatin1(row.Action)) : nullptr;
        if (!b)
            continue;
        b->setToolTip(MessageTexts[row.Hint] + ShortcutSuffix(action));
    }
    Btn_ShowComLinksFlag->setToolTip(MessageTexts[msgMainToggleShowLinkFlag]);
    UpdateLayoutButton();
    UpdateFullScreenButton();
    CenterToolbarGroup();
}

// ---- the tool bar's layout ----------------------------------------------------------------

QList<QToolButton*> TFrm_Main::FoldedToolButtons() const
{
    QList<QToolButton*> folded;
    for (const QPointer<QToolButton>& b : FFoldedToolButtons)
        if (b)
            folded << b;
    return folded;
}

void TFrm_Main::FillToolbarMoreMenu(QMenu* AMenu)
{
    for (QMenu* old : AMenu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    AMenu->clear();
    for (QToolButton* b : FoldedToolButtons()) {
        const QVariant id = b->property(kMenuTextId);
        const QString text = id.isValid() ? MessageTexts[id.toInt()] : b->property(kFullText).toString();
        // A button that opens a menu brings it along as a sub-menu.
        if (QMenu* own = b->menu()) {
            auto* sub = new QMenu(text, AMenu);
            sub->setObjectName(own->objectName());
            sub->addActions(own->actions());
            sub->setEnabled(b->isEnabled());
            // The button's menu gets ready as it would for its own showing.
            connect(sub, &QMenu::aboutToShow, own, &QMenu::aboutToShow);
            AMenu->addMenu(sub);
            continue;
        }
        QAction* item = AMenu->addAction(text);
        item->setObjectName(b->objectName());
        item->setEnabled(b->isEnabled());
        item->setCheckable(b->isCheckable());
        item->setChecked(b->isChecked());
        item->setToolTip(b->toolTip());
        connect(item, &QAction::triggered, b, [b = QPointer<QToolButton>(b)] {
            if (b)
                b->click();
        });
    }
}

void TFrm_Main::CenterToolbarGroup()
{
    if (!Lay_Toolbar_center || !Lay_Left_Toolbar || !Lay_Right_ToolBar || !Lay_WorkArea || FLayingOutToolbar)
        return;
    FLayingOutToolbar = true;
    Rect_Toolbar->layout()->activate();
    const QList<TBarItem> left = GroupItems(Lay_Left_Toolbar);
    const QList<TBarItem> centre = GroupItems(Lay_Toolbar_center);
    const QList<TBarItem> right = GroupItems(Lay_Right_ToolBar, {Btn_LayExpand, Lay_User});
    auto* close = Lay_Toolbar_SysButton->findChild<QToolButton*>(QStringLiteral("Btn_ProjectClose"));
    const bool sys = close && IsWanted(close);

    // The row between the logo and the bar's right margin.
    const int start = Btn_Wirefold->geometry().right() + 1 + kToolbarGap;
    const int end = Rect_Toolbar->width() - kBarRightMargin;
    const QList<QWidget*> closeOnly{close};
    const int sysWidth = sys ? GroupWidth(Lay_Toolbar_SysButton, closeOnly) : 0;
    const int centreWidth = GroupWidth(Lay_Toolbar_center, [&] {
        QList<QWidget*> all;
        for (const TBarItem& i : centre)
            all << i.Widget;
        return all;
    }());
    const int moreWidth = ItemWidth(Btn_ToolbarMore);

    // Folded first: the left group's buttons from its end, then the right group's from its
    // start; the run group, the side-panel and account buttons and close always show.
    QList<QWidget*> foldable;
    for (auto it = left.crbegin(); it != left.crend(); ++it)
        foldable << it->Widget;
    for (const TBarItem& i : right)
        if (i.Foldable)
            foldable << i.Widget;
    const auto shownOf = [](const QList<TBarItem>& AItems, const QList<QWidget*>& AFolded) {
        QList<QWidget*> shown;
        for (const TBarItem& i : AItems)
            if (!AFolded.contains(i.Widget))
                shown << i.Widget;
        return shown;
    };
    // The width the bar needs from its start with these buttons folded.
    const auto need = [&](const QList<QWidget*>& AFolded) {
        const QList<QWidget*> leftShown = shownOf(left, AFolded);
        int width = GroupWidth(Lay_Left_Toolbar, leftShown);
        if (!AFolded.isEmpty())
            width += (leftShown.isEmpty() ? 0 : Lay_Left_Toolbar->layout()->spacing()) + moreWidth;
        if (width > 0 && centreWidth > 0)
            width += kToolbarGap;
        width += centreWidth + kToolbarGap + GroupWidth(Lay_Right_ToolBar, shownOf(right, AFolded));
        return width + (sys ? Lay_Right_ToolBar->layout()->spacing() + sysWidth : 0);
    };
    QList<QWidget*> folded;
    while (start + need(folded) > end && folded.size() < foldable.size())
        folded << foldable[folded.size()];
    // The window never gets narrower than the bar with everything folded needs.
    Rect_Toolbar->setMinimumWidth(Rect_Toolbar->width() - (end - start) + need(foldable));

    // Listed in the bar's order, left to right.
    FFoldedToolButtons.clear();
    for (const QList<TBarItem>* group : {&left, &right})
        for (const TBarItem& i : *group)
            if (i.Foldable) {
                i.Widget->setVisible(!folded.contains(i.Widget));
                if (folded.contains(i.Widget))
                    if (auto* b = qobject_cast<QToolButton*>(i.Widget))
                        FFoldedToolButtons << b;
            }
    // The buttons their rules hide stay hidden.
    for (QWidget* group : {Lay_Left_Toolbar, Lay_Right_ToolBar})
        for (QToolButton* b : group->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (!IsWanted(b))
                b->setVisible(false);

    const int height = Rect_Toolbar->height();
    int x = start;
    const QList<QWidget*> leftShown = shownOf(left, folded);
    const int leftWidth = GroupWidth(Lay_Left_Toolbar, leftShown);
    Lay_Left_Toolbar->setGeometry(x, 0, leftWidth, height);
    x += leftWidth;
    Btn_ToolbarMore->setVisible(!folded.isEmpty());
    if (!folded.isEmpty()) {
        if (leftWidth > 0)
            x += Lay_Left_Toolbar->layout()->spacing();
        Btn_ToolbarMore->setGeometry(x, 4, moreWidth, height - 8);
        x += moreWidth;
    }
    // From the right end: close, then the right group.
    int rightStart = end;
    Lay_Toolbar_SysButton->setVisible(sys);
    if (sys) {
        rightStart -= sysWidth;
        Lay_Toolbar_SysButton->setGeometry(rightStart, 0, sysWidth, height);
        rightStart -= Lay_Right_ToolBar->layout()->spacing();
    }
    const int rightWidth = GroupWidth(Lay_Right_ToolBar, shownOf(right, folded));
    rightStart -= rightWidth;
    Lay_Right_ToolBar->setGeometry(rightStart, 0, rightWidth, height);
    if (!centre.isEmpty()) {
        // Centred over the work area as far as the neighbours leave room.
        const int workLeft = Lay_WorkArea->mapTo(this, QPoint(0, 0)).x() - Rect_Toolbar->mapTo(this, QPoint(0, 0)).x();
        const int lowest = x > start ? x + kToolbarGap : start;
        const int ideal = qRound((Lay_WorkArea->width() - centreWidth) / 2.0) + workLeft;
        const int at = qMax(lowest, qMin(ideal, rightStart - kToolbarGap - centreWidth));
        Lay_Toolbar_center->setGeometry(at, 0, centreWidth, height);
    }
    Lay_Toolbar_center->raise();
    FLayingOutToolbar = false;
}
