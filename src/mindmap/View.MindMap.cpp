/*
 * Builds the mind map's frame as a top bar over a background area, plus a context menu whose
 * actions come from one table. User input goes from widget signals to FPresenter, and each of
 * those calls is skipped while no presenter is set. In the other direction, settings, scale text,
 * background colour and the enabled state of the actions are written into the widgets through the
 * view's methods. SetPresenter has to run before the theme list holds entries, and
 * UpdateActionList runs again each time the menu is about to open.
 */
#include "mindmap/View.MindMap.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Language/UMessageID.h"
#include "mindmap/Presenter.MindMap.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <cmath>

using namespace UMindMapTypes;

namespace {

// The object name makes the button findable by name; the text doubles as the tooltip until a
// caller replaces it, as the trash button does. The parent owns the button.
QToolButton* ToolButton(QWidget* AParent, const char* AName, const QString& AText)
{
    auto* b = new QToolButton(AParent);
    b->setObjectName(QLatin1String(AName));
    b->setText(AText);
    b->setToolTip(AText);
    b->setAutoRaise(true);
    return b;
}

// One row describes one node action: the object name that NodeAction searches for, the index of
// its caption in MessageTexts, the value handed to the presenter, and the key text shown beside
// it.
struct TNodeActionRow {
    const char* Name;
    TWireMessageID Text;
    TMindMapAction Action;
    const char* Key;
};

// The order here is the order of FNodeActions, not of the menu, which is put together by name in
// the constructor. An empty key gives an empty key sequence, so that entry shows no shortcut.
const TNodeActionRow kNodeActions[] = {
    {"Act_NewChild", msgProjectNewChildPage, TMindMapAction::maNewChild, "Insert"},
    {"Act_NewSibling", msgMindMapNewSiblingPage, TMindMapAction::maNewSibling, "Enter"},
    {"Act_NewChildModul", msgProjectNewChildModule, TMindMapAction::maNewChildModul, ""},
    {"Act_NewSiblingModul", msgMindMapNewSiblingModule, TMindMapAction::maNewSiblingModul, ""},
    {"Act_Delete", msgDelete, TMindMapAction::maDelete, "Delete"},
    {"Act_Copy", msgCopy, TMindMapAction::maCopy, "Ctrl+C"},
    {"Act_Cut", msgCut, TMindMapAction::maCut, "Ctrl+X"},
    {"Act_PasteChild", msgMindMapPasteChild, TMindMapAction::maPasteChild, "Ctrl+V"},
};

} // namespace

TFrame_MindMap::TFrame_MindMap(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("Frame_MindMap"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FRect_Top = new QWidget(this);
    FRect_Top->setObjectName(QStringLiteral("Rect_Top"));
    FRect_Top->setAttribute(Qt::WA_StyledBackground, true);
    FRect_Top->setStyleSheet(QStringLiteral("#Rect_Top { background: #D9D9D9; border-bottom: 1px solid #B9B9B9; }"));
    FRect_Top->setFixedHeight(36);
    auto* bar = new QHBoxLayout(FRect_Top);
    bar->setContentsMargins(10, 2, 10, 2);
    FBtn_ExportBitmap = ToolButton(FRect_Top, "Btn_ExportBitmap", MessageTexts[msgExportPictureCaption]);
    FLab_theme = new QLabel(MessageTexts[msgTheme], FRect_Top);
    FLab_theme->setObjectName(QStringLiteral("Lab_theme"));
    FCmb_Theme = new QComboBox(FRect_Top);
    FCmb_Theme->setObjectName(QStringLiteral("Cmb_Theme"));
    FChk_Gradient = new QCheckBox(MessageTexts[msgGradient], FRect_Top);
    FChk_Gradient->setObjectName(QStringLiteral("Chk_Gradient"));
    // Hidden, but still in use as storage: SetMindMapParams writes its state and GetMindMapParams
    // reads it back.
    FChk_Gradient->hide();
    FChk_ShowNumber = new QCheckBox(MessageTexts[msgProjectPageShowNumber], FRect_Top);
    FChk_ShowNumber->setObjectName(QStringLiteral("Chk_ShowNumber"));
    FChk_ShowNumber->hide();
    FTxt_ScaleDisplay = new QLabel(QStringLiteral("100%"), FRect_Top);
    FTxt_ScaleDisplay->setObjectName(QStringLiteral("Txt_ScaleDisplay"));
    FTxt_ScaleDisplay->hide();
    FBtn_Trash = ToolButton(FRect_Top, "Btn_Trash", MessageTexts[msgProjectShowPageTrash]);
    FBtn_Trash->setCheckable(true);
    FBtn_Close = ToolButton(FRect_Top, "Btn_Close", MessageTexts[msgClose]);
    bar->addWidget(FBtn_ExportBitmap);
    bar->addSpacing(10);
    bar->addWidget(FLab_theme);
    bar->addWidget(FCmb_Theme);
    bar->addWidget(FChk_Gradient);
    bar->addWidget(FChk_ShowNumber);
    bar->addWidget(FTxt_ScaleDisplay);
    bar->addWidget(FBtn_Trash);
    bar->addStretch(1);
    bar->addWidget(FBtn_Close);
    layout->addWidget(FRect_Top);

    FLay_Background = new QWidget(this);
    FLay_Background->setObjectName(QStringLiteral("Lay_Background"));
    auto* background = new QVBoxLayout(FLay_Background);
    background->setContentsMargins(0, 0, 0, 0);
    FRect_MindMap = new QWidget(FLay_Background);
    FRect_MindMap->setObjectName(QStringLiteral("Rect_MindMap"));
    FRect_MindMap->setAttribute(Qt::WA_StyledBackground, true);
    // Needs FRect_MindMap to exist already, since the colour is set as that widget's style sheet.
    SetBackgroundColor(0xFFFFFFFF);
    auto* map = new QVBoxLayout(FRect_MindMap);
    map->setContentsMargins(0, 0, 0, 0);
    background->addWidget(FRect_MindMap);
    FRect_Trash = new QWidget(FLay_Background);
    FRect_Trash->setObjectName(QStringLiteral("Rect_Trash"));
    // The panel gets a fixed place and is left out of the background's layout, so it floats over
    // the map and opening it does not shrink the map.
    FRect_Trash->setGeometry(141, 2, 380, 422);
    FRect_Trash->setAttribute(Qt::WA_StyledBackground, true);
    FRect_Trash->setStyleSheet(QStringLiteral("#Rect_Trash { background: white; border: 1px solid #B9B9B9; }"));
    auto* trash = new QVBoxLayout(FRect_Trash);
    trash->setContentsMargins(1, 1, 1, 1);
    FRect_Trash->hide();
    layout->addWidget(FLay_Background, 1);

    FPopupMenu1 = new QMenu(this);
    FPopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    for (const TNodeActionRow& row : kNodeActions) {
        auto* action = new QAction(MessageTexts[row.Text], this);
        action->setObjectName(QString::fromLatin1(row.Name));
        // The keys belong to the nodes; the menu only names them.
        action->setShortcut(QKeySequence(QString::fromLatin1(row.Key)));
        // With this context the shortcut depends on the focus of a widget holding the action, and
        // only the popup menu is given these actions here. A wider context would let the keys fire
        // across the window.
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
        // UpdateActionList reads this number back to learn which action it is dealing with, so the
        // property name must be the same in both places.
        action->setProperty("mindMapAction", int(row.Action));
        FNodeActions << action;
        // Copied into the closure, which runs long after this loop has ended.
        const TMindMapAction which = row.Action;
        connect(action, &QAction::triggered, this, [this, which] {
            if (FPresenter)
                FPresenter->ExecuteAction(which);
        });
    }
    // Entries are found by object name, so a name used below must match a row of kNodeActions
    // exactly; otherwise NodeAction returns null and the entry is lost.
    const auto add = [this](const char* AName) { FPopupMenu1->addAction(NodeAction(QString::fromLatin1(AName))); };
    add("Act_NewChild");
    add("Act_NewSibling");
    add("Act_NewChildModul");
    add("Act_NewSiblingModul");
    FPopupMenu1->addSeparator();
    add("Act_Delete");
    FPopupMenu1->addSeparator();
    add("Act_Copy");
    add("Act_Cut");
    FPopupMenu1->addSeparator();
    add("Act_PasteChild");
    // Refreshes the enabled states at the last moment, so the menu reflects what the presenter
    // allows when it opens.
    connect(FPopupMenu1, &QMenu::aboutToShow, this, [this] { UpdateActionList(); });

    // The button's checked state alone decides whether the panel shows. Raising it puts it above
    // siblings that were added to the background later, and the tooltip names what the next click
    // will do.
    connect(FBtn_Trash, &QToolButton::toggled, this, [this](bool AOn) {
        FRect_Trash->setVisible(AOn);
        if (AOn)
            FRect_Trash->raise();
        FBtn_Trash->setToolTip(MessageTexts[AOn ? msgProjectHidePageTrash : msgProjectShowPageTrash]);
    });
    // The index is -1 when the list has no selection, which must not be cast to a theme.
    connect(FCmb_Theme, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        if (FPresenter && AIndex >= 0)
            FPresenter->SetTheme(TWorkerTheme(AIndex));
    });
    connect(FChk_Gradient, &QCheckBox::toggled, this, [this](bool AOn) {
        if (FPresenter)
            FPresenter->SetIsNodeGradient(AOn);
    });
    connect(FBtn_ExportBitmap, &QToolButton::clicked, this, [this] {
        if (FPresenter)
            FPresenter->ExportImage();
    });
    connect(FBtn_Close, &QToolButton::clicked, this, [this] {
        if (FPresenter)
            FPresenter->DoCloseEvent();
    });
    // The filter reports later resizes only, so the present size has to be taken over once here.
    if (AParent) {
        AParent->installEventFilter(this);
        setGeometry(AParent->rect());
    }
}

// A linear search by object name; callers get null for an unknown name.
QAction* TFrame_MindMap::NodeAction(const QString& AName) const
{
    for (QAction* action : FNodeActions)
        if (action->objectName() == AName)
            return action;
    return nullptr;
}

void TFrame_MindMap::SetPresenter(MvpFirst::IMVPPresenter* APresenter)
{
    // The cast yields null for a presenter of another type, and the frame then behaves as if it
    // had none.
    FPresenter = dynamic_cast<TMindMapPresenter*>(APresenter);
    // Clearing and filling the list changes the current index. Without the blocker each change
    // would reach the presenter as a SetTheme call, although the user chose nothing.
    const QSignalBlocker block(FCmb_Theme);
    FCmb_Theme->clear();
    // The position in this list is cast straight to TWorkerTheme and back, so the order must
    // follow the values of that enum.
    for (TWireMessageID id : {msgColorBlue, msgColorGreen, msgColorYellow, msgColorRed, msgColorGrey, msgColorBlack})
        FCmb_Theme->addItem(MessageTexts[id]);
    FCmb_Theme->setCurrentIndex(0);
}

TMindMapSettingParams TFrame_MindMap::GetMindMapParams()
{
    TMindMapSettingParams params;
    // Before SetPresenter has filled the list the index is -1; it is raised to 0 so that the cast
    // gets a valid position.
    params.Theme = TWorkerTheme(std::max(0, FCmb_Theme->currentIndex()));
    params.IsNodeGradient = FChk_Gradient->isChecked();
    params.IsShowNumber = FChk_ShowNumber->isChecked();
    return params;
}

void TFrame_MindMap::SetMindMapParams(const TMindMapSettingParams& AParams)
{
    // Signals are not blocked here: a theme or gradient value that differs from the one shown also
    // goes to the presenter through the connected handlers.
    FCmb_Theme->setCurrentIndex(int(AParams.Theme));
    FChk_Gradient->setChecked(AParams.IsNodeGradient);
    FChk_ShowNumber->setChecked(AParams.IsShowNumber);
}

void TFrame_MindMap::ShowError(const QString& AText) { TAlert::Ok(AText); }

void TFrame_MindMap::SetScaleLable()
{
    // Rounds to whole percent: a scale of 0.667 gives 66.7 and shows as 67%.
    if (FPresenter)
        FTxt_ScaleDisplay->setText(QString::number(std::lround(FPresenter->ContentScale() * 100)) + QLatin1Char('%'));
}

void TFrame_MindMap::SetBackgroundColor(TAlphaColor AColor)
{
    // The selector limits the colour to this widget, so children placed in it do not inherit it.
    // HexArgb keeps the alpha part: 0xFF336699 becomes #ff336699.
    FRect_MindMap->setStyleSheet(
        QStringLiteral("#Rect_MindMap { background: %1; }").arg(QColor::fromRgba(AColor).name(QColor::HexArgb)));
}

void TFrame_MindMap::UpdateActionList()
{
    for (QAction* action : FNodeActions) {
        const auto which = TMindMapAction(action->property("mindMapAction").toInt());
        // The module variants are not asked about themselves; they are enabled whenever the
        // matching page action is. maNewChildModul, for example, follows maNewChild.
        TMindMapAction rule = which;
        if (which == TMindMapAction::maNewChildModul)
            rule = TMindMapAction::maNewChild;
        else if (which == TMindMapAction::maNewSiblingModul)
            rule = TMindMapAction::maNewSibling;
        // Without a presenter every node action is disabled.
        action->setEnabled(FPresenter && FPresenter->CanExecuteAction(rule));
    }
}

bool TFrame_MindMap::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The parent already has its new size when this event arrives, so its rect can be copied. The
    // event is only observed and still reaches the parent.
    if (AWatched == parentWidget() && AEvent->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(AWatched, AEvent);
}
