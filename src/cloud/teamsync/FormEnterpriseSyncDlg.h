#pragma once
// The sync dialog of a team project: a comment before a first upload or a sync, and, when
// pages or masters were changed on both sides, the list of conflicts with the choice
// between keeping one's own changes ("mine") and taking the others' ("theirs"), confirmed
// by typing that word.
#include "Libs/KvComs/UDialogForm.h"
#include "PCommon/Access/UEnterprise.Types.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QFrame;

enum class TEnterpriseSyncState { ssPush, ssCheck, ssSync };

class TFrm_EnterpriseSyncDlg : public TFrm_Dialog {
    Q_OBJECT
public:
    static constexpr int KMaxComment = 100;
    static constexpr int KSmallHeight = 425;
    static constexpr int KLargeHeight = 675;

    explicit TFrm_EnterpriseSyncDlg(QWidget* AOwner = nullptr);

    TEnterpriseSyncState SyncState() const { return FSyncState; }
    // ssPush: comment only; ssSync: the conflict area; ssCheck leaves the layout as it is.
    void SetSyncState(TEnterpriseSyncState AValue);
    const TSyncCheckInfo& SyncCheckInfo() const { return FSyncCheckInfo; }
    void SetSyncCheckInfo(const TSyncCheckInfo& AValue);
    QString ProjectName() const { return FProjectName; }
    void SetProjectName(const QString& AValue);
    // The comment with surrounding blanks trimmed.
    QString SyncComments() const;
    bool IsMineSelected() const;
    bool HasConflicts() const { return FSyncCheckInfo.PageHasConflict() || FSyncCheckInfo.MasterHasConflict(); }
    // The word the confirmation asks for: "mine" or "theirs".
    QString ExpectedWord() const;

    QWidget* Lay_Conflict = nullptr;
    QListWidget* Lst_Conflict = nullptr;
    QRadioButton* Radio_Mine = nullptr;
    QRadioButton* Radio_Theris = nullptr;
    QPushButton* Lab_Preview = nullptr;
    QFrame* Rect_Bottom = nullptr;
    QPlainTextEdit* Memo_Comments = nullptr;
    QLabel* Txt_Sync = nullptr;
    QLabel* Txt_Project = nullptr;
    QPushButton* Btn_Sync = nullptr;
    QPushButton* Btn_Cancel = nullptr;

protected:
    void InitStringResource() override;
    // The description is what one types here: it has the keyboard from the start.
    void showEvent(QShowEvent* AEvent) override;
    // Return in the description confirms, as the Sync button does (Shift+Return breaks
    // the line).
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void SetConflictVisible(bool AVisible);
    void SyncClicked();
    void LimitComment();

    TEnterpriseSyncState FSyncState = TEnterpriseSyncState::ssPush;
    TSyncCheckInfo FSyncCheckInfo;
    QString FProjectName;
    QLabel* FConflictHeading = nullptr;
    QLabel* FQuestion = nullptr;
};
