// The main window's own dialogs in its logo menu: settings, shortcut list, about box.
#include "app/FormMain.h"
#include "app/FormAppSetting.h"
#include "app/FormSmallDialogs.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PWirefold/Caches/UWireCache.h"

#include "PCommon/Language/UMessageID.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

void TFrm_Main::AddHelpMenuEntries(QMenu* AMenu)
{
    QAction* exit = Action(QStringLiteral("Act_Exit"));
    if (!exit)
        return;
    for (const char* name : {"Act_Display_Setting", "Act_shortCuts"})
        if (QAction* a = Action(QString::fromLatin1(name)))
            AMenu->insertAction(exit, a);
    auto* classic = new QMenu(MessageTexts[msgWirefoldBrandWords], AMenu);
    classic->setObjectName(QStringLiteral("Mn_WirefoldClassic"));
    for (const char* name : {"Act_WireWechat", "Act_About"})
        if (QAction* a = Action(QString::fromLatin1(name)))
            classic->addAction(a);
    // The official account is a Chinese one; without a shortcut its action may hide.
    connect(classic, &QMenu::aboutToShow, this, [this] {
        if (QAction* wechat = Action(QStringLiteral("Act_WireWechat")))
            wechat->setVisible(IsChineseInterface());
    });
    AMenu->insertMenu(exit, classic);
    AMenu->insertSeparator(exit);
}

void TFrm_Main::ShowAppSettings()
{
    TFrmAppSetting dialog(this);
    dialog.SetPageWorker(FPageWorker);
    dialog.SetProjectManager(FProjectManager.get());
    dialog.SetPageWorkerContainer(FPageWorkContainer);
    dialog.SetPageImageCache(FCacheManager.get());
    // The status bar's link-mark button follows the option.
    const auto syncButton = [this] {
        const bool on = GetAppOption()->GetWorker()->IsShowComLinkFlag;
        if (Btn_ShowComLinksFlag->isChecked() != on)
            Btn_ShowComLinksFlag->setChecked(on);
    };
    dialog.OnComLinkFlagVisibleChanged = syncButton;
    dialog.SwitchAppSetting(TSettingType::StPage);
    dialog.exec();
    syncButton();
}
