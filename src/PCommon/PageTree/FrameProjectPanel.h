#pragma once
// The page tree's panel in the left column: a title bar with the page commands (new page
// and folder, move up and down, the mind map, quick search, status colours, numbering,
// hiding pages from the demo, the recycle bin, a team project's contributors, pages from a
// page template), the quick search box, and the area the project manager fills with the
// tree and its recycle bin.
#include <QFrame>
#include <QList>
#include <functional>
#include <memory>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Pages/UWirePages.h"

class QMenu;
class QToolButton;
class QWidgetAction;
class TKvSearchEdit;
class TTitleSearchAdapter;

class TFrame_ProjectPanel : public QFrame {
    Q_OBJECT
public:
    // The window makes a new project manager for each project: the panel asks for the current one.
    TFrame_ProjectPanel(QWidget* AParent, std::function<TProjectManager*()> AProjectManager);
    ~TFrame_ProjectPanel() override;

    // Called by the window after each project is created or opened.
    void AfterCreateProjectAction();
    // Called on every action update.
    void SetButtonEnabledState();
    void OnPageChange(TWireAbstractNode* ANode);
    void OnPageSelectedChange(const QList<TWireAbstractNode*>& ANodes);
    void PageNext();
    void PagePrevious();
    void SetLibsExpandState(TLibsExpandState AState);
    TLibsExpandState LibsExpandState() const { return FLibsExpandState; }
    int GetTitleHeight() const;
    void UpdateTexts();

    std::function<void(TLibsExpandState)> FOnLibsExpandChange;
    std::function<void()> FOnMindMapClick;
    // The dialogs these buttons open live above the page tree: the window shows them.
    std::function<void()> FOnPageTemplateClick;
    std::function<void(const QString& ASyncID, const QString& ATitle, int AAuthor)> FOnContributorsClick;

    // The area the tree and the recycle bin are put into.
    QWidget* TreeArea() const { return Lay_Tree; }
    TKvSearchEdit* SearchEdit() const { return Edt_Search; }
    QToolButton* Button(const QString& AName) const;
    QMenu* StatusPopup() const { return Popup_ChangePageStatus; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    IProjectDisplay* Tree() const;
    bool HasProject() const;
    void RunAction(TProjectAction AAction, const QVariant& AArgument = QVariant());
    void ShowContributors();
    QToolButton* AddButton(const char* AName, const QString& AGlyph, bool ACheckable);
    void SetHint(QToolButton* AButton, const QString& AText);

    TProjectManager* Manager() const { return FManagerOf ? FManagerOf() : nullptr; }
    std::function<TProjectManager*()> FManagerOf;
    std::shared_ptr<TTitleSearchAdapter> FAdapter;
    TLibsExpandState FLibsExpandState = TLibsExpandState::esNormal;
    QWidget* Lay_Project_Title = nullptr;
    QWidget* KvPanel1 = nullptr;
    QToolButton* Rect_Layout = nullptr;
    QToolButton* Btn_NewPage = nullptr;
    QToolButton* BtnNewFolder = nullptr;
    QToolButton* Btn_ProjectMoveUp = nullptr;
    QToolButton* Btn_ProjectMoveDown = nullptr;
    QToolButton* Btn_MindMap = nullptr;
    QToolButton* Btn_Search = nullptr;
    QToolButton* Btn_ChangePageStatus = nullptr;
    QToolButton* Btn_Contributors = nullptr;
    QToolButton* Btn_PageTemplate = nullptr;
    QToolButton* Btn_ShowIndexTitle = nullptr;
    QToolButton* Btn_HideNode = nullptr;
    QToolButton* Btn_ShowPageTrash = nullptr;
    QMenu* Popup_ChangePageStatus = nullptr;
    TKvSearchEdit* Edt_Search = nullptr;
    QWidget* Lay_Tree = nullptr;
    bool FUpdating = false;
};
