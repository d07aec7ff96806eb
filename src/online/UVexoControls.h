#pragma once
// A drop-down box whose list is a tree: the box shows the caption of the chosen node, a
// click opens a popup below it with every node in a tree view, and picking a node other
// than the chosen one reports it. The hand-off upload dialog picks its target project and
// the parent folder of a new project with it.
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class TTreeData;
using TTreeDataList = std::vector<std::unique_ptr<TTreeData>>;

// One node: what it stands for (not owned), its caption, and its children (owned).
class TTreeData {
public:
    void* Data = nullptr;
    QString Text;
    TTreeDataList Children;
};

// Every node of the list: the list's own nodes first, then for each of them that has
// children the flattened sequence of its children. The nodes stay the list's.
std::vector<TTreeData*> FlattenTreeData(const TTreeDataList& AList);

class TTreeViewComboBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int KItemHeight = 26;
    static constexpr int KMaxRows = 10;
    static constexpr int KButtonWidth = 20;

    explicit TTreeViewComboBox(QWidget* AOwner = nullptr);
    ~TTreeViewComboBox() override;

    // Takes the nodes over (the ones held before are freed) and rebuilds the tree; the
    // caller chooses a node afresh.
    void SetData(TTreeDataList AData);
    const TTreeDataList& Data() const { return FData; }
    // Shows the node's caption (nothing for none) and marks its tree item; reports nothing.
    void SetSelected(TTreeData* ANode);
    TTreeData* Selected() const { return FSelected; }
    // Chooses what the function finds among the nodes.
    void SelectBy(const std::function<TTreeData*(const TTreeDataList& AData)>& AFind);

    // The user picked a node other than the chosen one.
    std::function<void(TTreeViewComboBox* ASender, TTreeData* ANode)> OnChange;

    // Opens the popup below the box: as wide as the box, up to ten rows high.
    void ShowPopup();
    void HidePopup();
    bool IsPopupVisible() const;
    QFrame* Popup() const { return FPopup; }
    QTreeWidget* TreeView() const { return FTreeView; }
    QLabel* Caption() const { return FText; }
    // The popup's height for the current tree: 26 per row, ten rows at most, and the border.
    int PopupHeight() const;
    // The tree item made for a node (none for none).
    QTreeWidgetItem* ItemOf(const TTreeData* ANode) const;

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;

private:
    void Rebuild();
    void AddItems(const TTreeDataList& ANodes, QTreeWidgetItem* AParent);
    void TreeSelectionChanged();

    QLabel* FText = nullptr;
    QFrame* FPopup = nullptr;
    QTreeWidget* FTreeView = nullptr;
    TTreeData* FSelected = nullptr;
    TTreeDataList FData;
    std::vector<QTreeWidgetItem*> FTreeItemList;
    bool FSettingSelection = false;
};
