/*
 * Builds a grid of small tool buttons from one static table and enables them to suit the current
 * selection. The constructor makes a button for each row and ties its click to a member function
 * of the object that MainManager() returns at that moment. Update keeps the selection in guarded
 * pointers and decides which buttons are usable. Buttons are found again by object name, so the
 * names in the table and those written out in Update must agree.
 */
#include "app/FrameComLayout.h"

#include <QAction>
#include <QGridLayout>
#include <QToolButton>
#include <functional>

#include "PCommon/Language/UMessageID.h"
#include "app/FormMain.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UMainManager.h"

namespace {
struct TButtonRow {
    const char* Name;
    TWireMessageID Hint;
    const char* ShortcutAction; // whose shortcut the hint shows, or none
    void (TMain::*Command)();
    // Marks the commands that change the stacking order: they can stay enabled for a single
    // component, and a click on them refreshes the button states.
    bool ZOrder;
};

// Two rows, as the panel shows them.
const TButtonRow kButtons[] = {
    {"Spd_Left", msgAlignLeft, "Act_ComLeftAlign", &TMain::Edit_Com_AlignLeft, false},
    {"Spd_Center", msgAlignCenter, "Act_ComHoriCenterAlign", &TMain::Edit_Com_AlignHoriCenter, false},
    {"Spd_Right", msgAlignRight, "Act_ComRightAlign", &TMain::Edit_Com_AlignRight, false},
    {"Spd_EqualSpaceHori", msgDistributeHori, "Act_ComSpaceHori", &TMain::Edit_Com_EqualSpaceHori, false},
    {"Spd_Top", msgAlignTop, "Act_ComTopAlign", &TMain::Edit_Com_AlignTop, false},
    {"Spd_Bottom", msgAlignBottom, "Act_ComBottomAlign", &TMain::Edit_Com_AlignBottom, false},
    {"Spd_EqualSpaceVert", msgDistributeVert, "Act_ComSpaceVert", &TMain::Edit_Com_EqualSpaceVert, false},
    {"Spd_Middle", msgAlignMiddle, "Act_ComVertCenterAlign", &TMain::Edit_Com_AlignVertMiddle, false},
    {"Spd_BringtoFront", msgBringToFront, "Act_BringToFront", &TMain::Edit_Com_BringtoFront, true},
    {"Spd_SendToBack", msgSendToBack, "Act_SendToBack", &TMain::Edit_Com_SendToBack, true},
    {"Spd_BringForward", msgBringUp, "Act_MoveUpLayer", &TMain::Edit_Com_BringForward, true},
    {"Spd_BackForward", msgSendBack, "Act_MoveDownLayer", &TMain::Edit_Com_SendBackward, true},
    {"Spd_HoriShrink", msgHoriMinWidth, nullptr, &TMain::Edit_Com_HoriShrink, false},
    {"Spd_HoriGrow", msgHoriMaxWidth, nullptr, &TMain::Edit_Com_HoriGrow, false},
    {"Spd_VertShrink", msgVertMinHeight, nullptr, &TMain::Edit_Com_VertShrink, false},
    {"Spd_VertGrow", msgVertMaxHeight, nullptr, &TMain::Edit_Com_VertGrow, false},
};

// " (Ctrl+G)" for an action with a shortcut, nothing otherwise.
QString ShortcutSuffix(const char* AAction)
{
    // A null name, no main window, a null action or an action without a shortcut all give an empty
    // suffix, so the hint is then the bare message.
    TFrm_Main* window = MainForm();
    QAction* action = window && AAction ? window->Action(QString::fromLatin1(AAction)) : nullptr;
    if (!action || action->shortcut().isEmpty())
        return QString();
    return QStringLiteral(" (%1)").arg(action->shortcut().toString(QKeySequence::PortableText));
}
} // namespace

TLayoutPanel::TLayoutPanel(QWidget* AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("TLayoutPanel"));
    setFixedHeight(44);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(2);
    int i = 0;
    for (const TButtonRow& row : kButtons) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(row.Name));
        b->setAutoRaise(true);
        b->setFixedSize(20, 20);
        // The hints are set once, in the language current now.
        b->setToolTip(MessageTexts[row.Hint] + ShortcutSuffix(row.ShortcutAction));
        const auto command = row.Command;
        const bool zOrder = row.ZOrder;
        connect(b, &QToolButton::clicked, this, [this, command, zOrder] {
            (MainManager().*command)();
            if (zOrder) {
                // Update clears FSelComs, so the live components are gathered into a separate list
                // first. Those destroyed in the meantime have become null pointers and drop out.
                QList<TWireComponent*> sel;
                for (const auto& c : FSelComs)
                    if (c)
                        sel << c;
                Update(sel);
            }
        });
        // Eight to a row: button 9, counting from 0, goes to row 1, column 1.
        grid->addWidget(b, i / 8, i % 8);
        ++i;
    }
    Update({});
}

QToolButton* TLayoutPanel::Button(const QString& AName) const
{
    return findChild<QToolButton*>(AName);
}

void TLayoutPanel::Update(const QList<TWireComponent*>& ASelComs)
{
    FSelComs.clear();
    for (TWireComponent* c : ASelComs)
        FSelComs << c;
    const auto setAll = [this](bool AEnabled) {
        for (const TButtonRow& row : kButtons)
            Button(QString::fromLatin1(row.Name))->setEnabled(AEnabled);
    };
    if (ASelComs.isEmpty()) {
        setAll(false);
        return;
    }
    setAll(true);
    // Two or more components keep every command enabled, whatever their z-orders.
    if (ASelComs.size() >= 2)
        return;
    TWireComponent* one = ASelComs.first();
    if (TWireFactory::IsInvisualInteractiveCom(one->TypeID())) {
        setAll(false);
        return;
    }
    for (const TButtonRow& row : kButtons)
        if (!row.ZOrder)
            Button(QString::fromLatin1(row.Name))->setEnabled(false);
    // The z-order runs from 0 at the back to Count() - 1 at the front. In a group of 5, z-order 4
    // disables the two forward buttons and 0 the two backward ones. Without a parent group last is
    // 0, so a component at 0 loses all four.
    const int last = one->ParentGroup() ? one->ParentGroup()->Count() - 1 : 0;
    if (one->ZOrder() == 0) {
        Button(QStringLiteral("Spd_SendToBack"))->setEnabled(false);
        Button(QStringLiteral("Spd_BackForward"))->setEnabled(false);
    }
    if (one->ZOrder() == last) {
        Button(QStringLiteral("Spd_BringForward"))->setEnabled(false);
        Button(QStringLiteral("Spd_BringtoFront"))->setEnabled(false);
    }
}

#include "moc_FrameComLayout.cpp"
