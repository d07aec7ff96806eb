/*
 * Builds the options dialog and keeps its controls, the stored option data and the open editor in
 * step. The constructor builds the pages, connects the handlers, then has LoadSettings fill the
 * controls from the data and push that data on through ApplyAll. From then on a user's change is
 * written to the data at once and, where the editor or the backup manager uses it, handed on as
 * well, so there is no confirming step. FLoading mutes the controls' handlers while code sets
 * them. Controls are looked up by object name, so the names used in building, loading and
 * connecting must agree.
 */
#include "app/FormAppSetting.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/WireColorboxs.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireBackup.h"
#include "PCommon/Pages/UWirePages.h"
#include "PWirefold/Caches/UWireCache.h"
#include "app/FormBackups.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"

#include <algorithm>

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>

namespace {
// The entries must stay within 1 to 100, the range the grid size handler accepts; an entry outside
// it would be refused and the stored size selected again.
const int KGridSizes[] = {4, 6, 8, 10, 12, 14, 16, 18, 20, 50, 80, 100};
const int KBackupSizes[] = {100, 150, 200, 300, 500};

// Fetched anew in each function and handler that needs it, so no pointer to the option data is
// held across a restore of the defaults.
TWorkerData* Worker() { return GetAppOption()->GetWorker(); }
TProjectData* Project() { return GetAppOption()->GetProject(); }

// Selects the list's entry that reads the number; none equal leaves the list as it is.
void SelectNumber(QComboBox* AList, int AValue)
{
    // findText matches the whole text by default, so 10 finds "10" and not "100". The entries must
    // therefore be plain numbers without a unit.
    const int index = AList->findText(QString::number(AValue));
    if (index >= 0)
        AList->setCurrentIndex(index);
}

// Scrolls its pages up and down only: as wide as the widest page needs, as low as a small
// screen leaves room for.
class TPagesScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // The hint covers the full width because the horizontal scroll bar is switched off: a narrower
    // area would cut off controls with no way to reach them.
    QSize minimumSizeHint() const override
    {
        // Every page counts, shown or not, so switching pages never squeezes one.
        int pages = 0;
        // Before setWidget there is no holder and the width comes from the scroll bar and frame
        // alone. Direct children of the holder are the pages themselves; the controls nested in
        // them are already part of each page's own hint.
        if (widget())
            for (QWidget* page : widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                pages = std::max(pages, page->minimumSizeHint().width());
        // With a widest page of 520, a scroll bar of 16 and no frame this gives 520 + 16 + 0 =
        // 536. The bar's width is reserved even while it is hidden, so its appearance takes
        // nothing from the page.
        return {pages + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(), 160};
    }
};
} // namespace

// The constant answer keeps the preview entry hidden in the list. The entry and its empty page are
// still created, so Page and SwitchAppSetting can treat the four types alike.
bool IsOldSystemPreviewPage()
{
    return false;
}

// The order matters: pages need their layouts before the Build methods fill them, Connect looks up
// controls those methods made, and LoadSettings comes after both.
TFrmAppSetting::TFrmAppSetting(QWidget* AOwner) : TFrm_Dialog(AOwner)
{
    setObjectName(QStringLiteral("FrmAppSetting"));
    QWidget* area = ContentArea();
    auto* body = new QHBoxLayout;
    Lst_Control = new QListWidget(area);
    Lst_Control->setObjectName(QStringLiteral("Lst_Control"));
    // Room for the longest page name: the dialog fits a small screen beside the pages.
    Lst_Control->setFixedWidth(140);
    // Each entry carries two keys: the type under UserRole, which picks the page when the entry
    // becomes current, and the name under UserRole + 1, by which InitStringResource finds its
    // caption. The order here is the order in the list.
    const std::pair<const char*, TSettingType> items[] = {{"LstItem_Page", TSettingType::StPage},
                                                          {"LstItem_System", TSettingType::StSystem},
                                                          {"LstItem_Sync", TSettingType::StSync},
                                                          {"LstItem_Preview", TSettingType::StPreview}};
    for (const auto& [name, type] : items) {
        auto* item = new QListWidgetItem(Lst_Control);
        item->setData(Qt::UserRole, int(type));
        item->setData(Qt::UserRole + 1, QString::fromLatin1(name));
        // The preview page belongs to older systems only.
        item->setHidden(type == TSettingType::StPreview && !IsOldSystemPreviewPage());
    }
    body->addWidget(Lst_Control);
    // The pages scroll where the screen is lower than the longest page.
    auto* scroll = new TPagesScrollArea(area);
    scroll->setObjectName(QStringLiteral("Scr_Pages"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the holder follow the viewport's size, so pages widen with the dialog and the vertical
    // bar appears once the viewport is lower than the page needs.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget(scroll);
    holder->setObjectName(QStringLiteral("Lay_PageHolder"));
    auto* pages = new QVBoxLayout(holder);
    // The scroll area's width hint adds up page, bar and frame only; margins here would have to be
    // added to it.
    pages->setContentsMargins(0, 0, 0, 0);
    Lay_Pages = new QWidget(holder);
    Lay_Pages->setObjectName(QStringLiteral("Lay_Pages"));
    Lay_System = new QWidget(holder);
    Lay_System->setObjectName(QStringLiteral("Lay_System"));
    Lay_Sync = new QWidget(holder);
    Lay_Sync->setObjectName(QStringLiteral("Lay_Sync"));
    Lay_Preview = new QWidget(holder);
    Lay_Preview->setObjectName(QStringLiteral("Lay_Preview"));
    for (QWidget* page : {Lay_Pages, Lay_System, Lay_Sync, Lay_Preview}) {
        // The layout installs itself on the page. Group appends to it through a cast of the page's
        // layout, so it must exist before the Build methods run.
        new QVBoxLayout(page);
        // The four pages share one column, but a hidden widget takes no room in a layout, so the
        // page shown gets the whole height.
        pages->addWidget(page, 1);
    }
    scroll->setWidget(holder);
    body->addWidget(scroll, 1);
    BuildEditPage();
    BuildSystemPage();
    BuildSyncPage();
    auto* bottom = new QHBoxLayout;
    Lab_RestoreDefault = new QPushButton(area);
    Lab_RestoreDefault->setObjectName(QStringLiteral("Lab_RestoreDefault"));
    Lab_RestoreDefault->setFlat(true);
    Lab_RestoreDefault->setCursor(Qt::PointingHandCursor);
    Lab_RestoreDefault->setStyleSheet(QStringLiteral("QPushButton{border:none;color:#1E88E5;padding:0;}"));
    Btn_Close = new QPushButton(area);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    bottom->addWidget(Lab_RestoreDefault);
    bottom->addStretch(1);
    bottom->addWidget(Btn_Close);
    // Relies on the base dialog giving its content area a box layout; with another kind the cast
    // yields null and the next line fails.
    auto* content = qobject_cast<QBoxLayout*>(area->layout());
    content->addLayout(body, 1);
    content->addLayout(bottom);

    DoCreateInitia(TDialogButtonTypes(), TDialogShortKeyTypes(StEscape), false);
    resize(900 + KMarginLeft + KMarginRight, 680 + KMarginTop + KMarginBottom);
    // The handlers are connected before the first load, yet that load does not trigger writes,
    // because LoadSettings holds FLoading while it sets the controls.
    Connect();
    LoadSettings();
    Lst_Control->setCurrentRow(0);
    // Shows the first page outright, so the start does not depend on the list having sent a change
    // of its current item.
    SwitchAppSetting(TSettingType::StPage);
}

// ---- building ------------------------------------------------------------------------------

namespace {
// Appends a group box to the page's column and gives it a column of its own, which Add and Row
// then fill. It has no title yet: the caller registers the box in FTexts, or sets its text by
// other means.
QGroupBox* Group(QWidget* APage, const char* AName)
{
    auto* group = new QGroupBox(APage);
    group->setObjectName(QString::fromLatin1(AName));
    new QVBoxLayout(group);
    qobject_cast<QBoxLayout*>(APage->layout())->addWidget(group);
    return group;
}

// Creates a control as a child of the group and places it in ARow, or below the group's earlier
// items when no row is given. The object name is what Check, Combo, ColorBox and Radio search for
// later.
template <class T>
T* Add(QWidget* AGroup, const char* AName, QBoxLayout* ARow = nullptr)
{
    auto* w = new T(AGroup);
    w->setObjectName(QString::fromLatin1(AName));
    (ARow ? ARow : qobject_cast<QBoxLayout*>(AGroup->layout()))->addWidget(w);
    return w;
}

// The row joins the group's layout before it is filled, so controls added to it are placed within
// the group that is already their parent.
QHBoxLayout* Row(QWidget* AGroup)
{
    auto* row = new QHBoxLayout;
    qobject_cast<QBoxLayout*>(AGroup->layout())->addLayout(row);
    return row;
}

TKvComboColorBox* ColourBox(QWidget* AGroup, const char* AName, QBoxLayout* ARow)
{
    auto* box = Add<TKvComboColorBox>(AGroup, AName, ARow);
    box->setFixedSize(44, 22);
    return box;
}
} // namespace

// Each caption is stored in FTexts as a widget with its message number instead of being set here;
// InitStringResource turns the pairs into text. Plain control names must match those in
// LoadSettings and Connect letter for letter.
void TFrmAppSetting::BuildEditPage()
{
    QGroupBox* align = Group(Lay_Pages, "Grp_Alignment");
    FTexts.push_back({align, msgAlignment});
    QHBoxLayout* snap = Row(align);
    FTexts.push_back({Add<QCheckBox>(align, "Chk_Page_SnapAlign", snap), msgAppSettingAlignGuides});
    FTexts.push_back({Add<QLabel>(align, "Lab_Page_SnapLineColor", snap), msgAppSettingSnapLineColor});
    ColourBox(align, "Ccb_Page_SnapLineColor", snap);
    snap->addStretch(1);
    FTexts.push_back({Add<QCheckBox>(align, "Chk_Page_SnapToGrid"), msgAppSettingAlignGrid});
    QHBoxLayout* grid = Row(align);
    FTexts.push_back({Add<QCheckBox>(align, "Chk_Page_ShowGrid", grid), msgAppSettingShowGrid});
    FTexts.push_back({Add<QLabel>(align, "Lab_Page_GridLineColor", grid), msgAppSettingGridLineColor});
    ColourBox(align, "Ccb_Page_GridLineColor", grid);
    FTexts.push_back({Add<QLabel>(align, "Lab_Page_GridSize", grid), msgAppSettingGridSize});
    auto* sizes = Add<QComboBox>(align, "Cmb_Page_GridSize", grid);
    for (int size : KGridSizes)
        sizes->addItem(QString::number(size));
    grid->addStretch(1);
    FTexts.push_back({Add<QLabel>(align, "Lab_Page_Freeze"), msgAppSettingFreezeGroupBackgroundWay});
    QHBoxLayout* freeze = Row(align);
    // A button group is exclusive by default, so choosing one freeze style clears the other two.
    // LoadSettings and the toggled handlers rely on that.
    auto* freezeGroup = new QButtonGroup(this);
    const std::pair<const char*, int> radios[] = {{"Rb_Page_Transparent", msgAppSettingFreezeGroupTransparent},
                                                  {"Rb_Page_Translucent", msgAppSettingFreezeGroupTranslucent},
                                                  {"Rb_Page_Opacity", msgAppSettingFreezeGroupOpacity}};
    for (const auto& [name, text] : radios) {
        auto* radio = Add<QRadioButton>(align, name, freeze);
        freezeGroup->addButton(radio);
        FTexts.push_back({radio, text});
    }
    freeze->addStretch(1);

    QGroupBox* others = Group(Lay_Pages, "Grp_Others");
    FTexts.push_back({others, msgOthers});
    FTexts.push_back({Add<QCheckBox>(others, "Chk_Page_SelectComIntersect"), msgAppSettingSelectComIntersect});
    FTexts.push_back({Add<QCheckBox>(others, "Chk_UseSinglLetterShortcut"), msgAppSettingUseSingleLetterShortcut});
    // Kept as one widget, so UpdateEnabling can show or hide the eight labels together with a
    // single call.
    Lay_ShortcutTable = Add<QWidget>(others, "Lay_ShortcutTable");
    auto* table = new QGridLayout(Lay_ShortcutTable);
    table->setContentsMargins(24, 0, 0, 0);
    const int letters[] = {msgAppSettingButtonShortcut,  msgAppSettingSingleTextShortcut,
                           msgAppSettingMuliTextShortcut, msgAppSettingShapeShortcut,
                           msgAppSettingIconShortcut,    msgAppSettingImageShortcut,
                           msgAppSettingInputEditShortcut, msgAppSettingLineShortcut};
    // Fills two rows of four: i = 5 gives row 5 / 4 = 1 and column 5 % 4 = 1, under the name
    // Lab_Shortcut6. The bound must equal the number of entries in letters.
    for (int i = 0; i < 8; ++i) {
        auto* label = new QLabel(Lay_ShortcutTable);
        label->setObjectName(QStringLiteral("Lab_Shortcut%1").arg(i + 1));
        table->addWidget(label, i / 4, i % 4);
        FTexts.push_back({label, letters[i]});
    }
    FTexts.push_back({Add<QCheckBox>(others, "Chk_Paste"), msgAppSettingPasteAtOriginalPlace});

    QGroupBox* guides = Group(Lay_Pages, "Grp_GuideLines");
    FTexts.push_back({guides, msgMainGuideLines});
    QHBoxLayout* guide = Row(guides);
    FTexts.push_back({Add<QLabel>(guides, "Lab_GuideLineColor", guide), msgAppSettingGuideLineColor});
    ColourBox(guides, "GuideLineColorBox1", guide);
    guide->addStretch(1);

    auto* shell = Group(Lay_Pages, "Lay_ShellFrame2");
    Lay_ShellFrame2 = shell;
    // Left out of FTexts, since its wording depends on the project's platform and is chosen in
    // showEvent.
    Lab_ShellFrame2 = Add<QLabel>(shell, "Lab_ShellFrame2");
    FTexts.push_back({Add<QCheckBox>(shell, "Chk_WorkShellFrameDefault"), msgAppSettingDefaultWorkShell});
    QHBoxLayout* colours = Row(shell);
    FTexts.push_back({Add<QLabel>(shell, "Lab_WorkShellFrameFillColor", colours), msgAppSettingWorkshellColor});
    ColourBox(shell, "Cmb_WorkShellFrameFillColor", colours);
    FTexts.push_back({Add<QLabel>(shell, "Lab_WorkShellFrameStrokeColor", colours), msgAppSettingWorkShellBorderColor});
    ColourBox(shell, "Cmb_WorkShellFrameStrokeColor", colours);
    colours->addStretch(1);
    // The trailing stretch takes the spare height, so the groups stay together at the top and are
    // not spread over the page.
    qobject_cast<QBoxLayout*>(Lay_Pages->layout())->addStretch(1);
}

// Besides check boxes that are found again by name, this page keeps the spin box and the clean
// button as members, because the event filter, loading and connecting use them directly.
void TFrmAppSetting::BuildSystemPage()
{
    QGroupBox* update = Group(Lay_System, "Grp_Update");
    FTexts.push_back({update, msgAppSettingUpdateTitle});
    FTexts.push_back({Add<QCheckBox>(update, "Chk_System_AutoUpdate"), msgAppSettingAutoUpdate});

    QGroupBox* others = Group(Lay_System, "Grp_SystemOthers");
    FTexts.push_back({others, msgOthers});
    FTexts.push_back({Add<QCheckBox>(others, "Chk_ShowLinks"), msgShowComLinkFlagVisible});
    FTexts.push_back({Add<QCheckBox>(others, "Chk_ShowPageThumb"), msgAppSettingShowPageThumb});

    QGroupBox* backups = Group(Lay_System, "Grp_Backups");
    FTexts.push_back({backups, msgBackupCaption});
    FTexts.push_back({Add<QCheckBox>(backups, "chk_System_AutoBackup"), msgAppSettingAutoBackup});
    QHBoxLayout* every = Row(backups);
    FTexts.push_back({Add<QLabel>(backups, "Lab_BackupTimeInternal", every), msgAppSettingBackupTimeInternal});
    NumberEdit_BackupInternal = Add<QSpinBox>(backups, "NumberEdit_BackupInternal", every);
    // The same limits, 5 and 60, stand in LoadSettings and in the editingFinished handler; change
    // them together.
    NumberEdit_BackupInternal->setRange(5, 60);
    FTexts.push_back({Add<QLabel>(backups, "Lab_BackupTime", every), msgAppSettingBackupTime});
    every->addStretch(1);
    QHBoxLayout* clean = Row(backups);
    FTexts.push_back({Add<QCheckBox>(backups, "Chk_SystemBackupAlertClean", clean), msgAppSettingBackupLabel1});
    auto* sizes = Add<QComboBox>(backups, "Cmb_SystemBackupDirectorySize", clean);
    // The entry's text is the stored value: the handler turns it straight back into a number, so a
    // unit must not be added to it.
    for (int size : KBackupSizes)
        sizes->addItem(QString::number(size));
    FTexts.push_back({Add<QLabel>(backups, "Lab_BackupLabel2", clean), msgAppSettingBackupLabel2});
    clean->addStretch(1);
    Btn_SystemBackupClean = Add<QPushButton>(backups, "Btn_SystemBackupClean");
    FTexts.push_back({Btn_SystemBackupClean, msgAppSettingBackupImmediatelyClean});
    qobject_cast<QBoxLayout*>(Lay_System->layout())->addStretch(1);
}

// These two choices are written to the options by their handlers and read back by LoadSettings;
// ApplyAll has nothing to pass on for them.
void TFrmAppSetting::BuildSyncPage()
{
    QGroupBox* notices = Group(Lay_Sync, "Grp_SyncNotices");
    FTexts.push_back({notices, msgCloudSyncMessageState});
    FTexts.push_back({Add<QCheckBox>(notices, "Chk_Prompty_with_Open"), msgCloudDownloadDataAlertByOpenProject});
    FTexts.push_back({Add<QCheckBox>(notices, "Chk_Prompt_with_Close"), msgCloudCloseProjectAlertPushData});
    qobject_cast<QBoxLayout*>(Lay_Sync->layout())->addStretch(1);
}

// ---- reading controls ------------------------------------------------------------------------

QWidget* TFrmAppSetting::Page(TSettingType AType) const
{
    // A type without a case ends in null, which SwitchAppSetting uses unchecked. A new page needs
    // a case here, a place in that method's list and an entry in the constructor's table.
    switch (AType) {
    case TSettingType::StPage:
        return Lay_Pages;
    case TSettingType::StPreview:
        return Lay_Preview;
    case TSettingType::StSystem:
        return Lay_System;
    case TSettingType::StSync:
        return Lay_Sync;
    }
    return nullptr;
}

// Searches the dialog's whole tree for a child of this type and name, and gives null when there is
// none. Callers use the result at once, so a wrong name fails there. Case counts:
// chk_System_AutoBackup begins with a small letter.
QCheckBox* TFrmAppSetting::Check(const char* AName) const
{
    return findChild<QCheckBox*>(QString::fromLatin1(AName));
}

QComboBox* TFrmAppSetting::Combo(const char* AName) const
{
    return findChild<QComboBox*>(QString::fromLatin1(AName));
}

TKvComboColorBox* TFrmAppSetting::ColorBox(const char* AName) const
{
    return findChild<TKvComboColorBox*>(QString::fromLatin1(AName));
}

QRadioButton* TFrmAppSetting::Radio(const char* AName) const
{
    return findChild<QRadioButton*>(QString::fromLatin1(AName));
}

// Sets texts only and replaces what was there, so it can run again with other MessageTexts. The
// controls must have been built before, since it walks the list and FTexts.
void TFrmAppSetting::InitStringResource()
{
    SetTitle(MessageTexts[msgOption]);
    const std::pair<const char*, int> items[] = {{"LstItem_Page", msgAppSettingPageOption},
                                                 {"LstItem_System", msgAppSettingSystem},
                                                 {"LstItem_Sync", msgCloudSync},
                                                 {"LstItem_Preview", msgPreview}};
    // Entries are matched by their stored name, not by row, so the order of this table need not
    // follow the list's.
    for (int i = 0; i < Lst_Control->count(); ++i)
        for (const auto& [name, text] : items)
            if (Lst_Control->item(i)->data(Qt::UserRole + 1).toString() == QLatin1String(name))
                Lst_Control->item(i)->setText(QStringLiteral("  ") + MessageTexts[TWireMessageID(text)]);
    for (const auto& [widget, text] : FTexts) {
        const QString value = MessageTexts[TWireMessageID(text)];
        // QAbstractButton covers check boxes, radio buttons and push buttons in one branch. A
        // widget in FTexts that is neither button, label nor group box would keep its text
        // unchanged, so a new kind needs a branch.
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->setText(value);
        else if (auto* label = qobject_cast<QLabel*>(widget))
            label->setText(value);
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            group->setTitle(value);
    }
    Btn_Close->setText(MessageTexts[msgClose]);
    Lab_RestoreDefault->setText(MessageTexts[msgAppSettingRestoreDefaultConfig]);
}

// Changes the visible page but not the list's selection; the list calls this when its current
// entry changes.
void TFrmAppSetting::SwitchAppSetting(TSettingType APage)
{
    for (TSettingType t : {TSettingType::StPage, TSettingType::StPreview, TSettingType::StSystem, TSettingType::StSync})
        Page(t)->setVisible(t == APage);
}

// Only stores the pointer; no setting is sent to the worker here. It receives values when ApplyAll
// or a handler next runs, and showEvent reads the project's platform from it, so set it before
// showing the dialog. Null is allowed: each use tests for it.
void TFrmAppSetting::SetPageWorker(TWirePageWorker* AValue)
{
    FPageWorker = AValue;
}

// ---- loading and applying ----------------------------------------------------------------------

void TFrmAppSetting::LoadSettings()
{
    // While this is set the controls' handlers return at once. Without it, setting one control
    // would write back to the data that the lines below are still reading.
    FLoading = true;
    const TWorkerData* w = Worker();
    const TProjectData* p = Project();
    const TAppOption* o = GetAppOption();
    Check("Chk_Page_SnapAlign")->setChecked(w->IsSnapAlign);
    ColorBox("Ccb_Page_SnapLineColor")->SetColor(w->SnapLineColor);
    Check("Chk_Page_ShowGrid")->setChecked(w->IsShowGrid);
    // Snapping counts only with a visible grid, so stored values of snap on and grid off show an
    // unticked box. ApplyShowGrid, reached through ApplyAll below, then corrects the stored value
    // too.
    Check("Chk_Page_SnapToGrid")->setChecked(w->IsSnapToGrid && w->IsShowGrid);
    ColorBox("Ccb_Page_GridLineColor")->SetColor(w->GridLineColor);
    SelectNumber(Combo("Cmb_Page_GridSize"), w->GridSize);
    // In an exclusive group the checked button ignores setChecked(false), but checking another one
    // clears it. Going from FsVisible to FsInvisible, the first line changes nothing and the third
    // moves the mark, so the order of the three does not matter.
    Radio("Rb_Page_Transparent")->setChecked(w->GroupFreezeBgTransparency == TFreezeState::FsVisible);
    Radio("Rb_Page_Translucent")->setChecked(w->GroupFreezeBgTransparency == TFreezeState::FsLightVisible);
    Radio("Rb_Page_Opacity")->setChecked(w->GroupFreezeBgTransparency == TFreezeState::FsInvisible);
    Check("Chk_Page_SelectComIntersect")->setChecked(w->IsSelectComIntersect);
    Check("Chk_UseSinglLetterShortcut")->setChecked(o->IsUseSingleLetterShortcut);
    Check("Chk_Paste")->setChecked(w->IsPasteComAtSamePlace);
    ColorBox("GuideLineColorBox1")->SetColor(w->GuideLineColor);
    Check("Chk_WorkShellFrameDefault")->setChecked(w->IsPageWorkShellFrameDefault);
    ColorBox("Cmb_WorkShellFrameFillColor")->SetColor(w->PageWorkerShellFrameFillColor);
    ColorBox("Cmb_WorkShellFrameStrokeColor")->SetColor(w->PageWorkerShellFrameStrokeColor);
    Check("Chk_System_AutoUpdate")->setChecked(o->GetUpdate()->IsCheckUpdate);
    Check("Chk_ShowLinks")->setChecked(w->IsShowComLinkFlag);
    Check("Chk_ShowPageThumb")->setChecked(p->IsShowPageThumb);
    Check("chk_System_AutoBackup")->setChecked(p->IsAutoBackup);
    // Values outside the box's range are shown at the nearest limit: a stored 90 appears as 60, a
    // stored 2 as 5.
    NumberEdit_BackupInternal->setValue(qBound(5, p->AutoBackupInternal, 60));
    Check("Chk_SystemBackupAlertClean")->setChecked(p->IsCleanBackupMoreThanSettingSize);
    SelectNumber(Combo("Cmb_SystemBackupDirectorySize"), p->CleanBackupDirSize);
    Check("Chk_Prompty_with_Open")->setChecked(o->IsPromptySyncWithOpenProject);
    Check("Chk_Prompt_with_Close")->setChecked(o->IsPromptSyncWithClose);
    // The muted handlers did not do this, so it is called here for the loaded values.
    UpdateEnabling();
    FLoading = false;
    // Brings the editor and the backup manager to the loaded values. This is how restored defaults
    // take effect, as no handler has run for them.
    ApplyAll();
}

// Decides from the stored data, not from the controls, so a handler must write its value first;
// onCheck keeps that order. The shortcut table is hidden when unused, while the other dependent
// controls are greyed.
void TFrmAppSetting::UpdateEnabling()
{
    const TWorkerData* w = Worker();
    Check("Chk_Page_SnapToGrid")->setEnabled(w->IsShowGrid);
    for (const char* name : {"Cmb_WorkShellFrameFillColor", "Cmb_WorkShellFrameStrokeColor"})
        ColorBox(name)->setEnabled(!w->IsPageWorkShellFrameDefault);
    Combo("Cmb_SystemBackupDirectorySize")->setEnabled(Project()->IsCleanBackupMoreThanSettingSize);
    Lay_ShortcutTable->setVisible(GetAppOption()->IsUseSingleLetterShortcut);
}

// Pushes the stored settings to whatever is attached: the page worker, its container and the
// backup manager are each optional and skipped when null.
void TFrmAppSetting::ApplyAll()
{
    const TWorkerData* w = Worker();
    if (FPageWorker) {
        TWireWorkerParams& params = FPageWorker->Params();
        params.SetIsSnapAlign(w->IsSnapAlign);
        params.SetSnapLineColor(w->SnapLineColor);
        params.SetGridLineColor(w->GridLineColor);
        params.SetFreezeState(w->GroupFreezeBgTransparency);
    }
    ApplyShowGrid();
    ApplyGridSize();
    ApplyShell();
    if (FPageWorkerContainer)
        FPageWorkerContainer->SetGuideLineColor(w->GuideLineColor);
    // With a worker the link flag goes to it directly; without one the callback, if set, is told
    // instead. The check box's own handler does both.
    if (FPageWorker)
        FPageWorker->SetIsShowComLinkFlag(w->IsShowComLinkFlag);
    else if (OnComLinkFlagVisibleChanged)
        OnComLinkFlagVisibleChanged();
    ApplyBackup();
}

// Keeps the rule that snapping needs a visible grid: snap on with grid off becomes snap off, in
// the stored data as well as in the worker. Since the old choice is overwritten, showing the grid
// again does not bring snapping back.
void TFrmAppSetting::ApplyShowGrid()
{
    TWorkerData* w = Worker();
    w->IsSnapToGrid = w->IsSnapToGrid && w->IsShowGrid;
    if (FPageWorker) {
        FPageWorker->Params().SetIsShowGrid(w->IsShowGrid);
        FPageWorker->Params().SetIsSnapToGrid(w->IsSnapToGrid);
    }
}

// Compares first, so a reload with the same size leaves the worker's parameters untouched.
void TFrmAppSetting::ApplyGridSize()
{
    if (FPageWorker && FPageWorker->Params().SnapGridSize() != Worker()->GridSize)
        FPageWorker->Params().SetSnapGridSize(Worker()->GridSize);
}

void TFrmAppSetting::ApplyShell()
{
    const TWorkerData* w = Worker();
    if (!FPageWorker)
        return;
    TWireWorkerParams& params = FPageWorker->Params();
    // Must be worked out before the setters below; afterwards both sides would be equal and the
    // cache would keep outdated pictures. Going from one fill colour to another gives true, while
    // a reload of unchanged settings gives false and spares the pictures.
    const bool changed = params.IsShellFrameDrawDefault() != w->IsPageWorkShellFrameDefault
        || params.ShellFillColor() != w->PageWorkerShellFrameFillColor
        || params.ShellStrokeColor() != w->PageWorkerShellFrameStrokeColor;
    params.SetIsShellFrameDrawDefault(w->IsPageWorkShellFrameDefault);
    params.SetShellFillColor(w->PageWorkerShellFrameFillColor);
    params.SetShellStrokeColor(w->PageWorkerShellFrameStrokeColor);
    // Page pictures show the shell: those drawn with the old colours are stale.
    if (changed && FPageImageCache)
        FPageImageCache->Clear();
}

void TFrmAppSetting::ApplyBackup()
{
    if (!FProjectManager)
        return;
    // The cast gives null both for a missing manager and for one of another type, so either case
    // ends quietly here.
    auto* backups = dynamic_cast<TBackupManager*>(FProjectManager->BackupManager());
    if (!backups)
        return;
    // The interval goes first, so the manager already holds the new one when backups are switched
    // on.
    backups->SetBackupInterval(Project()->AutoBackupInternal);
    backups->SetBackupEnable(Project()->IsAutoBackup);
}

// ---- the controls' events ----------------------------------------------------------------------

void TFrmAppSetting::Connect()
{
    // Connects a check box to a function that stores its value. The function is captured by copy,
    // because the handler outlives this call of Connect. UpdateEnabling follows the write, since
    // it reads the stored data.
    const auto onCheck = [this](const char* AName, std::function<void(bool)> AWrite) {
        connect(Check(AName), &QCheckBox::toggled, this, [this, AWrite](bool AValue) {
            if (FLoading)
                return;
            AWrite(AValue);
            UpdateEnabling();
        });
    };
    // As onCheck, but without UpdateEnabling: no control's enabled state depends on a colour.
    const auto onColour = [this](const char* AName, std::function<void(TAlphaColor)> AWrite) {
        TKvComboColorBox* box = ColorBox(AName);
        connect(box, &TKvComboColorBox::Changed, this, [this, box, AWrite](QObject*) {
            if (!FLoading)
                AWrite(box->Color());
        });
    };
    onCheck("Chk_Page_SnapAlign", [this](bool v) {
        Worker()->IsSnapAlign = v;
        if (FPageWorker)
            FPageWorker->Params().SetIsSnapAlign(v);
    });
    onColour("Ccb_Page_SnapLineColor", [this](TAlphaColor v) {
        Worker()->SnapLineColor = v;
        if (FPageWorker)
            FPageWorker->Params().SetSnapLineColor(v);
    });
    onCheck("Chk_Page_ShowGrid", [this](bool v) {
        Worker()->IsShowGrid = v;
        if (!v) {
            // Unticking the snap box would run its own handler in the middle of this one. It is
            // muted, and the line after this block stores the result.
            FLoading = true;
            Check("Chk_Page_SnapToGrid")->setChecked(false);
            FLoading = false;
        }
        // When the grid comes on, the snap box is still unticked from the time the grid was off,
        // so snapping stays off until the user ticks it.
        Worker()->IsSnapToGrid = Check("Chk_Page_SnapToGrid")->isChecked() && v;
        ApplyShowGrid();
    });
    onCheck("Chk_Page_SnapToGrid", [this](bool v) {
        // A disabled box is the grid's doing, not the user's.
        if (!Check("Chk_Page_SnapToGrid")->isEnabled())
            return;
        Worker()->IsSnapToGrid = v && Worker()->IsShowGrid;
        ApplyShowGrid();
    });
    onColour("Ccb_Page_GridLineColor", [this](TAlphaColor v) {
        Worker()->GridLineColor = v;
        if (FPageWorker)
            FPageWorker->Params().SetGridLineColor(v);
    });
    QComboBox* gridSize = Combo("Cmb_Page_GridSize");
    connect(gridSize, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, gridSize] {
        if (FLoading)
            return;
        bool ok = false;
        const int size = gridSize->currentText().toInt(&ok);
        if (ok && size >= 1 && size <= 100)
            Worker()->GridSize = size;
        // Puts the stored size back if the chosen text was refused. FLoading keeps that selection
        // from entering this handler again. The listed sizes, 4 to 100, pass the test above.
        if (gridSize->currentText() != QString::number(Worker()->GridSize)) {
            FLoading = true;
            SelectNumber(gridSize, Worker()->GridSize);
            FLoading = false;
        }
        ApplyGridSize();
    });
    const std::pair<const char*, TFreezeState> freezes[] = {{"Rb_Page_Transparent", TFreezeState::FsVisible},
                                                            {"Rb_Page_Translucent", TFreezeState::FsLightVisible},
                                                            {"Rb_Page_Opacity", TFreezeState::FsInvisible}};
    for (const auto& [name, state] : freezes) {
        // A lambda cannot capture a structured binding in C++17, hence the plain copy.
        const TFreezeState s = state;
        // Changing the choice sends toggled twice, off from the old button and on from the new
        // one; acting on the second alone stores the state once.
        connect(Radio(name), &QRadioButton::toggled, this, [this, s](bool AOn) {
            if (FLoading || !AOn)
                return;
            Worker()->GroupFreezeBgTransparency = s;
            if (FPageWorker)
                FPageWorker->Params().SetFreezeState(s);
        });
    }
    // The box's state after the click, whether by mouse or by Space.
    onCheck("Chk_Page_SelectComIntersect", [](bool v) { Worker()->IsSelectComIntersect = v; });
    onCheck("Chk_UseSinglLetterShortcut", [](bool v) { GetAppOption()->IsUseSingleLetterShortcut = v; });
    onCheck("Chk_Paste", [](bool v) { Worker()->IsPasteComAtSamePlace = v; });
    // The colour belongs to the container around the page, not to the worker's parameters, so it
    // is set there and the container is asked to repaint.
    onColour("GuideLineColorBox1", [this](TAlphaColor v) {
        Worker()->GuideLineColor = v;
        if (FPageWorkerContainer) {
            FPageWorkerContainer->SetGuideLineColor(v);
            FPageWorkerContainer->update();
        }
    });
    onCheck("Chk_WorkShellFrameDefault", [this](bool v) {
        Worker()->IsPageWorkShellFrameDefault = v;
        ApplyShell();
    });
    onColour("Cmb_WorkShellFrameFillColor", [this](TAlphaColor v) {
        Worker()->PageWorkerShellFrameFillColor = v;
        ApplyShell();
    });
    onColour("Cmb_WorkShellFrameStrokeColor", [this](TAlphaColor v) {
        Worker()->PageWorkerShellFrameStrokeColor = v;
        ApplyShell();
    });
    onCheck("Chk_System_AutoUpdate", [](bool v) { GetAppOption()->GetUpdate()->IsCheckUpdate = v; });
    // Both stored flags follow this one box. They are written before PublishComponentOptions runs,
    // just as the restore of defaults publishes after its reset.
    onCheck("Chk_ShowLinks", [this](bool v) {
        Worker()->IsShowComLinkFlag = v;
        Worker()->IsShowComInteractiveTargetFlag = v;
        PublishComponentOptions();
        if (FPageWorker)
            FPageWorker->SetIsShowComLinkFlag(v);
        if (OnComLinkFlagVisibleChanged)
            OnComLinkFlagVisibleChanged();
    });
    onCheck("Chk_ShowPageThumb", [](bool v) { Project()->IsShowPageThumb = v; });
    onCheck("chk_System_AutoBackup", [this](bool v) {
        Project()->IsAutoBackup = v;
        ApplyBackup();
    });
    // editingFinished comes on Enter or when the focus leaves, so a half-typed number is not
    // stored as an interval.
    connect(NumberEdit_BackupInternal, &QSpinBox::editingFinished, this, [this] {
        if (FLoading)
            return;
        // Only a number in range is taken; anything else shows the interval in force again.
        bool ok = false;
        const int minutes = NumberEdit_BackupInternal->text().toInt(&ok);
        if (ok && minutes >= 5 && minutes <= 60) {
            Project()->AutoBackupInternal = minutes;
            ApplyBackup();
        }
        NumberEdit_BackupInternal->setValue(qBound(5, Project()->AutoBackupInternal, 60));
    });
    NumberEdit_BackupInternal->installEventFilter(this);
    onCheck("Chk_SystemBackupAlertClean", [](bool v) { Project()->IsCleanBackupMoreThanSettingSize = v; });
    QComboBox* backupSize = Combo("Cmb_SystemBackupDirectorySize");
    // The listed texts are plain numbers, so the conversion needs no check. Choosing a size only
    // stores it.
    connect(backupSize, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, backupSize] {
        if (!FLoading)
            Project()->CleanBackupDirSize = backupSize->currentText().toInt();
    });
    // The manager is read from the member at the click, so the one set at that moment is used.
    connect(Btn_SystemBackupClean, &QPushButton::clicked, this, [this] { ShowCleanBackupDialog(FProjectManager); });
    onCheck("Chk_Prompty_with_Open", [](bool v) { GetAppOption()->IsPromptySyncWithOpenProject = v; });
    onCheck("Chk_Prompt_with_Close", [](bool v) { GetAppOption()->IsPromptSyncWithClose = v; });
    // The current item can be null, for instance when the list loses its entries; the page shown
    // then stays.
    connect(Lst_Control, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* AItem) {
        if (AItem)
            SwitchAppSetting(TSettingType(AItem->data(Qt::UserRole).toInt()));
    });
    connect(Lab_RestoreDefault, &QPushButton::clicked, this, [this] { Lab_RestoreDefaultClick(); });
    // Closing with mrCancel takes nothing back here, since the handlers have already stored the
    // changes.
    connect(Btn_Close, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

void TFrmAppSetting::Lab_RestoreDefaultClick()
{
    // The answer arrives in AlertModalResult, which is read directly afterwards, before another
    // alert could replace it.
    TAlert::YesNo(MessageTexts[msgAppSettingConfirmRestoreDefault]);
    if (AlertModalResult != mrYes)
        return;
    // Reset, publish, reload: LoadSettings must come last, as it copies the restored values into
    // the controls and passes them to the editor.
    GetAppOption()->RestoreDefaultOption(TOptions::opRestoreDefault);
    PublishComponentOptions();
    LoadSettings();
}

bool TFrmAppSetting::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The selection waits for the next turn of the event loop; made at once, the click that
    // brought the focus would place the cursor and clear it. Passing the box as context drops the
    // call if the box is destroyed first. The event itself goes on to the base class.
    if (AWatched == NumberEdit_BackupInternal && AEvent->type() == QEvent::FocusIn)
        QTimer::singleShot(0, NumberEdit_BackupInternal, [box = NumberEdit_BackupInternal] { box->selectAll(); });
    return TFrm_Dialog::eventFilter(AWatched, AEvent);
}

void TFrmAppSetting::showEvent(QShowEvent* AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // The shell group speaks of the open project's frame: a device's or a window's.
    const TWirePlatform platform =
        FPageWorker ? FPageWorker->ProjectParams().WirePlatform : TWirePlatform::WtBlank;
    const bool device = IsMobilePlatform(platform);
    // Without a worker the platform counts as WtBlank and the group is hidden. A mobile project
    // shows it with the device frame text and a desktop project with the form border text. Done at
    // each showing, because the worker may have changed since the last one.
    Lay_ShellFrame2->setVisible(FPageWorker && (device || platform == TWirePlatform::WtDesktop));
    Lab_ShellFrame2->setText(device ? MessageTexts[msgExportPictureDeviceFrame] : MessageTexts[msgExportPictureFormBorder]);
}
