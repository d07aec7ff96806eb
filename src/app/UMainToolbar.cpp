#include "app/UMainToolbar.h"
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

TMainToolbar::TMainToolbar(TFrm_Main& AWindow) : FWindow(AWindow) {}

void TMainToolbar::Build(QHBoxLayout* ABar)
{
    QWidget* const toolbar = FWindow.Parts().ToolBar;
    // Light text on the dark bar; the logo button on its own red fill. The bar draws every
    // state of its buttons itself: the style's own hover and pressed panels are light and
    // would leave the light text unreadable (a button keeps its hover look after its menu
    // closes, until the pointer passes over it again).
    toolbar->setStyleSheet(QStringLiteral("QToolButton { color: #F0F0F0; padding: 2px 6px; border: none;"
                                               " border-radius: 2px; background: transparent; }"
                                               "QToolButton:hover { background: #4E4E4E; }"
                                               "QToolButton:pressed, QToolButton:open { background: #5A5A5A; }"
                                               "QToolButton:disabled { color: #909090; }"
                                               "QToolButton:checked { background: #5A5A5A; }"
                                               "QToolButton#Btn_Wirefold { background: #FE4066; color: #FFFFFF;"
                                               " border: none; font-weight: bold; }"));
    // The groups are placed by Layout; the bar's row holds only the logo.
    ABar->addStretch(1);
    FLeft = new QWidget(toolbar);
    FLeft->setObjectName(QStringLiteral("Lay_Left_Toolbar"));
    QHBoxLayout* left = NewGroupLayout(FLeft, 4);
    left->addWidget(NewToolButton(FLeft, "Btn_Save", msgSave));
    for (const auto& [name, text] : {std::pair{"Btn_Undo", msgUndo}, std::pair{"Btn_Redo", msgRedo},
                                     std::pair{"Btn_Group", msgCombineGroup}, std::pair{"Btn_UnGroup", msgUnGroup},
                                     std::pair{"Btn_formatPainter", msgFormatPainter},
                                     std::pair{"Btn_TransToRepeater", msgConvertComToRepeater},
                                     std::pair{"Btn_AutoFit", msgAutoFitTips}, std::pair{"Btn_Design", msgDesignSystem}})
        left->addWidget(NewToolButton(FLeft, name, text));
    FLeft->findChild<QToolButton*>(QStringLiteral("Btn_Design"))->setCheckable(true);
    left->addWidget(NewSignButton(FLeft, "Btn_DesignHelper", QStringLiteral("?"), msgDesignSystemAbout));

    FCentre = new QWidget(toolbar);
    FCentre->setObjectName(QStringLiteral("Lay_Toolbar_center"));
    QHBoxLayout* centre = NewGroupLayout(FCentre, 4);
    centre->addWidget(NewToolButton(FCentre, "Btn_Run", msgPreview));
    centre->addWidget(NewToolButton(FCentre, "Btn_SyncProject", msgCloudProjectSync));
    centre->addWidget(NewToolButton(FCentre, "Btn_SyncMenu", QStringLiteral("\u25BE")));

    // What finds no room: the rest of the bar in a menu, as desktop tool bars keep it.
    FMore = NewSignButton(toolbar, "Btn_ToolbarMore", QStringLiteral("\u00BB"), msgMainToolbarMore);
    FMore->setPopupMode(QToolButton::InstantPopup);
    FMore->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* more = new QMenu(FMore);
    more->setObjectName(QStringLiteral("Pop_ToolbarMore"));
    connect(more, &QMenu::aboutToShow, this, [this, more] { FillMoreMenu(more); });
    FMore->setMenu(more);
    FMore->hide();

    // The 30 px account button joins this group (the window's CreateUserAvatarButton, then Wire).
    FRight = new QWidget(toolbar);
    FRight->setObjectName(QStringLiteral("Lay_Right_ToolBar"));
    QHBoxLayout* right = NewGroupLayout(FRight, 3);
    right->addWidget(NewToolButton(FRight, "Btn_Share", msgShare));
    right->addWidget(NewToolButton(FRight, "Btn_QRCode", msgMobilePreview));
    right->addWidget(NewToolButton(FRight, "Btn_Export", msgExport));
    right->addWidget(NewToolButton(FRight, "Btn_ExportFlowChart", msgFlowChartTitle));
    FLayExpand = NewSignButton(FRight, "Btn_LayExpand", QString(), msgMainHideSidebar);
    FLayExpand->setVisible(false);
    FLayExpand->setFixedWidth(36);
    connect(FLayExpand, &QToolButton::clicked, this, [this] {
        // One click hides both panels while either shows, and shows both otherwise.
        const bool hide = FLayExpand->property("tag").toInt() == 1;
        FWindow.SetLeftPanelHidden(hide);
        FWindow.SetRightPanelHidden(hide);
        if (TWirePageWorker* worker = FWindow.Parts().PageWorker)
            worker->ReAlignScroll();
    });
    right->addWidget(FLayExpand);
    right->addWidget(NewToolButton(FRight, "Btn_FullScreen", msgFullscreen));
    right->addWidget(NewToolButton(FRight, "Btn_Help", msgHelp));
    right->addWidget(NewToolButton(FRight, "Btn_Enterprise", msgEnterpriseTeamManagerHint));

    FSys = new QWidget(toolbar);
    FSys->setObjectName(QStringLiteral("Lay_Toolbar_SysButton"));
    QHBoxLayout* sys = NewGroupLayout(FSys, 4);
    sys->addWidget(NewSignButton(FSys, "Btn_ProjectClose", QStringLiteral("\u2715"), msgMainCloseProject));
}

void TMainToolbar::BuildStatusBar(QHBoxLayout* AStatus)
{
    const TMainParts parts = FWindow.Parts();
    QWidget* const statusBar = parts.StatusBar;
    // The groups being edited, outermost first; a blank while the page itself is edited.
    FGroupChain = new QLabel(QStringLiteral(" "), statusBar);
    FGroupChain->setObjectName(QStringLiteral("Lab_GroupChain"));
    FGroupChain->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FGroupChain->setMinimumWidth(0);
    AStatus->insertWidget(AStatus->indexOf(parts.PageStatusText) + 1, FGroupChain, 1);
    const auto sign = [statusBar](const char* AName, const QString& ASign, TWireMessageID AHint) {
        QToolButton* b = NewSignButton(statusBar, AName, ASign, AHint);
        b->setToolTip(MessageTexts[AHint]);
        return b;
    };
    FSetting = sign("Btn_Setting", QStringLiteral("\u2699"), msgOption);
    FGroupBackground = sign("Btn_ShowEditGroupBackground", QStringLiteral("\u25A7"), msgMainToggleShowOutsideCom);
    FGroupBackground->setCheckable(true);
    FGroupBackground->setEnabled(false);
    FPropWindow = sign("Btn_ShowPropWindow", QStringLiteral("\u2630"), msgMainPanelProperties);
    // Settings first, then the two toggles (the link marks' is the window's), then the
    // properties, before the zoom box.
    const int marks = AStatus->indexOf(parts.LinkMarksToggle);
    AStatus->insertWidget(marks, FSetting);
    AStatus->insertWidget(marks + 2, FGroupBackground);
    AStatus->insertWidget(marks + 3, FPropWindow);

    // Components outside the group being edited show (as the options say, translucent by
    // default) or go; showing them again takes back the way they showed.
    SyncGroupBackgroundToggle();
    connect(FGroupBackground, &QToolButton::toggled, this, [this](bool AChecked) {
        TWirePageWorker* pageWorker = FWindow.Parts().PageWorker;
        if (!pageWorker)
            return;
        TWorkerData* worker = GetAppOption()->GetWorker();
        if (!AChecked && worker->GroupFreezeBgTransparency != TFreezeState::FsInvisible)
            FShownFreezeState = worker->GroupFreezeBgTransparency;
        const TFreezeState state = AChecked ? FShownFreezeState : TFreezeState::FsInvisible;
        worker->GroupFreezeBgTransparency = state;
        pageWorker->Params().SetFreezeState(state);
    });
}

void TMainToolbar::SyncGroupBackgroundToggle()
{
    // The settings dialog chooses the way too: the toggle shows it, and shows it again.
    const TFreezeState kept = GetAppOption()->GetWorker()->GroupFreezeBgTransparency;
    if (kept != TFreezeState::FsInvisible)
        FShownFreezeState = kept;
    const QSignalBlocker quiet(FGroupBackground);
    FGroupBackground->setChecked(kept != TFreezeState::FsInvisible);
}

void TMainToolbar::UpdateGroupChain(const QList<TWireGroup*>& AChain)
{
    if (!FGroupChain)
        return;
    QStringList names;
    for (const TWireGroup* g : AChain)
        if (g)
            names << g->DisplayName();
    const QString chain = names.join(QStringLiteral(" > "));
    FGroupChain->setText(chain.isEmpty() ? QStringLiteral(" ") : chain);
    // A chain longer than the room is cut at its start: the hint holds it whole.
    FGroupChain->setToolTip(chain);
    if (FGroupBackground)
        FGroupBackground->setEnabled(!AChain.isEmpty());
}

// ---- binding ---------------------------------------------------------------------------------

void TMainToolbar::Wire()
{
    QWidget* const toolbar = FWindow.Parts().ToolBar;
    const auto button = [toolbar](const char* AName) { return toolbar->findChild<QToolButton*>(QString::fromLatin1(AName)); };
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
        BindToolButton(button(name), FWindow.Action(QString::fromLatin1(action)));
    BindToolButton(FSetting, FWindow.Action(QStringLiteral("Act_Display_Setting")));
    BindToolButton(FPropWindow, FWindow.Action(QStringLiteral("Act_ShowPropWindow")));
    // The design panel's menu entry shows whether the panel is open.
    if (QAction* design = FWindow.Action(QStringLiteral("Act_MyDesignSystem")))
        design->setCheckable(true);
    // The tool bar's design buttons only show their hints: a click and a check change do
    // nothing.

    // Buttons shown by their command's rules: the flow chart and the phone preview for phone
    // and tablet projects, data fill while it has content, close with an open project.
    const auto follow = [this](QToolButton* AButton, QAction* AAction, std::function<bool(QAction*)> AShown) {
        if (!AButton || !AAction)
            return;
        const auto apply = [this, AButton, AAction, AShown] { SetButtonWanted(AButton, AShown(AAction)); };
        apply();
        connect(AAction, &QAction::changed, AButton, apply);
    };
    const auto visible = [](QAction* A) { return A->isVisible(); };
    follow(button("Btn_ExportFlowChart"), FWindow.Action(QStringLiteral("Act_ShowFlowChart")), visible);
    follow(button("Btn_AutoFit"), FWindow.Action(QStringLiteral("Act_AutoFit")), visible);
    follow(button("Btn_ProjectClose"), FWindow.Action(QStringLiteral("Act_ProjectClose")), visible);
    follow(button("Btn_QRCode"), FWindow.Action(QStringLiteral("Act_Run")), [](QAction* A) { return A->isEnabled(); });

    // The menus of the export, help and team buttons open under them.
    const auto actions = [this](std::initializer_list<const char*> ANames) {
        QList<QAction*> list;
        for (const char* name : ANames)
            if (QAction* a = FWindow.Action(QString::fromLatin1(name)))
                list << a;
        return list;
    };
    const auto withMenu = [](QToolButton* AButton, QMenu* AMenu) {
        AButton->setMenu(AMenu);
        AButton->setPopupMode(QToolButton::InstantPopup);
    };
    withMenu(button("Btn_Export"), NewActionMenu(&FWindow, "Popup_Export",
                                                 actions({"Act_ExportImages", "Act_ExportHtml", "Act_ExportApp",
                                                          "Act_ExportTree"})));
    QMenu* help = NewActionMenu(&FWindow, "Pop_Help", actions({"Act_Tutorial", "Act_Support", "Act_Slack"}));
    // The contact page is not a Chinese one.
    connect(help, &QMenu::aboutToShow, this, [this] {
        if (QAction* contact = FWindow.Action(QStringLiteral("Act_Slack")))
            contact->setVisible(!IsChineseInterface());
    });
    withMenu(button("Btn_Help"), help);
    QMenu* team = NewActionMenu(&FWindow, "Pop_TeamManager", actions({"Act_EnterpriseMember", "Act_EnterpriseProjects"}));
    team->addSeparator();
    if (QAction* teamHelp = FWindow.Action(QStringLiteral("Act_EnterpriseHelp")))
        team->addAction(teamHelp);
    withMenu(button("Btn_Enterprise"), team);

    // The account button sits among the right group's buttons, before help.
    if (QWidget* account = FWindow.Parts().AccountGroup; account && account->parentWidget() == toolbar) {
        if (auto* bar = qobject_cast<QBoxLayout*>(toolbar->layout()))
            bar->removeWidget(account);
        auto* right = static_cast<QBoxLayout*>(FRight->layout());
        right->insertWidget(right->indexOf(button("Btn_Help")), account);
    }
}

void TMainToolbar::SetButtonWanted(QToolButton* AButton, bool AWanted)
{
    if (!AButton || IsWanted(AButton) == AWanted)
        return;
    AButton->setProperty(kWanted, AWanted);
    Layout();
}

void TMainToolbar::UpdateFullScreenButton()
{
    QWidget* const toolbar = FWindow.Parts().ToolBar;
    auto* full = toolbar->findChild<QToolButton*>(QStringLiteral("Btn_FullScreen"));
    if (!full)
        return;
    const TWireMessageID text = FWindow.isFullScreen() ? msgExitFullscreen : msgFullscreen;
    full->setProperty("textId", int(text));
    full->setProperty(kFullText, MessageTexts[text]);
    full->setText(MessageTexts[text]);
    full->setToolTip(MessageTexts[text] + ShortcutSuffix(FWindow.Action(QStringLiteral("Act_FullScreen"))));
    Layout();
}

void TMainToolbar::ApplyHints()
{
    const TMainParts parts = FWindow.Parts();
    QWidget* const toolbar = parts.ToolBar;
    QWidget* const statusBar = parts.StatusBar;
    // Other frames of the window have buttons of these names: only the bars' own are meant.
    const auto button = [toolbar, statusBar](const char* AName) {
        QToolButton* b = toolbar->findChild<QToolButton*>(QString::fromLatin1(AName));
        return b ? b : statusBar->findChild<QToolButton*>(QString::fromLatin1(AName));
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
        {"Btn_SyncProject", msgCloudSync, "Act_CloudProjectSync"},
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
    for (QToolButton* b : toolbar->findChildren<QToolButton*>()) {
        const QVariant id = b->property("textId");
        if (id.isValid()) {
            b->setProperty(kFullText, MessageTexts[id.toInt()]);
            b->setText(MessageTexts[id.toInt()]);
        }
    }
    for (const auto& row : rows) {
        QToolButton* b = button(row.Button);
        QAction* action = row.Action ? FWindow.Action(QString::fromLatin1(row.Action)) : nullptr;
        if (!b)
            continue;
        // A text's trailing blank ("Cloud sync ") would double the one before the key.
        b->setToolTip(MessageTexts[row.Hint].trimmed() + ShortcutSuffix(action));
    }
}

// ---- the tool bar's layout ----------------------------------------------------------------

QList<QToolButton*> TMainToolbar::FoldedButtons() const
{
    QList<QToolButton*> folded;
    for (const QPointer<QToolButton>& b : FFolded)
        if (b)
            folded << b;
    return folded;
}

void TMainToolbar::FillMoreMenu(QMenu* AMenu)
{
    for (QMenu* old : AMenu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    AMenu->clear();
    for (QToolButton* b : FoldedButtons()) {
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

void TMainToolbar::Layout()
{
    const TMainParts parts = FWindow.Parts();
    QWidget* const toolbar = parts.ToolBar;
    QWidget* const workArea = parts.WorkAreaPanel;
    if (!FCentre || !FLeft || !FRight || !workArea || FLayingOut)
        return;
    FLayingOut = true;
    toolbar->layout()->activate();
    const QList<TBarItem> left = GroupItems(FLeft);
    const QList<TBarItem> centre = GroupItems(FCentre);
    const QList<TBarItem> right = GroupItems(FRight, {FLayExpand, parts.AccountGroup});
    auto* close = FSys->findChild<QToolButton*>(QStringLiteral("Btn_ProjectClose"));
    const bool sys = close && IsWanted(close);

    // The row between the logo and the bar's right margin.
    const int start = parts.LogoButton->geometry().right() + 1 + kToolbarGap;
    const int end = toolbar->width() - kBarRightMargin;
    const QList<QWidget*> closeOnly{close};
    const int sysWidth = sys ? GroupWidth(FSys, closeOnly) : 0;
    const int centreWidth = GroupWidth(FCentre, [&] {
        QList<QWidget*> all;
        for (const TBarItem& i : centre)
            all << i.Widget;
        return all;
    }());
    const int moreWidth = ItemWidth(FMore);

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
        int width = GroupWidth(FLeft, leftShown);
        if (!AFolded.isEmpty())
            width += (leftShown.isEmpty() ? 0 : FLeft->layout()->spacing()) + moreWidth;
        if (width > 0 && centreWidth > 0)
            width += kToolbarGap;
        width += centreWidth + kToolbarGap + GroupWidth(FRight, shownOf(right, AFolded));
        return width + (sys ? FRight->layout()->spacing() + sysWidth : 0);
    };
    QList<QWidget*> folded;
    while (start + need(folded) > end && folded.size() < foldable.size())
        folded << foldable[folded.size()];
    // The window never gets narrower than the bar with everything folded needs.
    toolbar->setMinimumWidth(toolbar->width() - (end - start) + need(foldable));

    // Listed in the bar's order, left to right.
    FFolded.clear();
    for (const QList<TBarItem>* group : {&left, &right})
        for (const TBarItem& i : *group)
            if (i.Foldable) {
                i.Widget->setVisible(!folded.contains(i.Widget));
                if (folded.contains(i.Widget))
                    if (auto* b = qobject_cast<QToolButton*>(i.Widget))
                        FFolded << b;
            }
    // The buttons their rules hide stay hidden.
    for (QWidget* group : {FLeft, FRight})
        for (QToolButton* b : group->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (!IsWanted(b))
                b->setVisible(false);

    const int height = toolbar->height();
    int x = start;
    const QList<QWidget*> leftShown = shownOf(left, folded);
    const int leftWidth = GroupWidth(FLeft, leftShown);
    FLeft->setGeometry(x, 0, leftWidth, height);
    x += leftWidth;
    FMore->setVisible(!folded.isEmpty());
    if (!folded.isEmpty()) {
        if (leftWidth > 0)
            x += FLeft->layout()->spacing();
        FMore->setGeometry(x, 4, moreWidth, height - 8);
        x += moreWidth;
    }
    // From the right end: close, then the right group.
    int rightStart = end;
    FSys->setVisible(sys);
    if (sys) {
        rightStart -= sysWidth;
        FSys->setGeometry(rightStart, 0, sysWidth, height);
        rightStart -= FRight->layout()->spacing();
    }
    const int rightWidth = GroupWidth(FRight, shownOf(right, folded));
    rightStart -= rightWidth;
    FRight->setGeometry(rightStart, 0, rightWidth, height);
    if (!centre.isEmpty()) {
        // Centred over the work area as far as the neighbours leave room.
        const int workLeft = workArea->mapTo(&FWindow, QPoint(0, 0)).x() - toolbar->mapTo(&FWindow, QPoint(0, 0)).x();
        const int lowest = x > start ? x + kToolbarGap : start;
        const int ideal = qRound((workArea->width() - centreWidth) / 2.0) + workLeft;
        const int at = qMax(lowest, qMin(ideal, rightStart - kToolbarGap - centreWidth));
        FCentre->setGeometry(at, 0, centreWidth, height);
    }
    FCentre->raise();
    FLayingOut = false;
}

void TMainToolbar::ShowProjectGroups(bool AIsOpen)
{
    FLeft->setVisible(AIsOpen);
    FCentre->setVisible(AIsOpen);
    FCentre->setEnabled(AIsOpen);
}
