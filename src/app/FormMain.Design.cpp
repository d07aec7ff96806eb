// The design-system panel's place in the main window: its entry in the logo menu (the
// command is the design system's own, online/design/UDesignCommands.h).
#include "app/FormMain.h"

#include <QAction>
#include <QMenu>

void TFrm_Main::AddDesignMenu(QMenu* ALogoMenu)
{
    QAction* show = Action(QStringLiteral("Act_MyDesignSystem"));
    if (!show)
        return;
    // Beside the other services of the account: before the cloud sub-menu.
    for (QAction* a : ALogoMenu->actions())
        if (a->objectName() == QLatin1String("MenuItem_CloudProject")) {
            ALogoMenu->insertAction(a, show);
            return;
        }
    ALogoMenu->addAction(show);
}

