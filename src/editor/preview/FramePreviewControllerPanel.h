#pragma once
// The panel docked at the left edge of the preview: project and page, zoom, the preview's
// choices (link areas, remarks, markup, device shell, background) and a page tree for
// jumping to any page. Every choice is stored in the preview options at once, so the next
// preview starts with it; choices that change the page are announced.
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "Tavren/UWireTypes.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;
class QVariantAnimation;
class TKvComboColorBox;
class TPercentComboEdit;
class TProjectManager;
class TWirePage;
class TWireSimpleProjectTree;

class TFrame_PreviewControllerPanel : public QWidget {
    Q_OBJECT
public:
    explicit TFrame_PreviewControllerPanel(QWidget* AParent);
    static constexpr int KWidth = 260;
    // As built anew: every box shows the preview options as they are now, at the left edge,
    // with no project, page or page tree of an earlier run and no listeners.
    void Reset();
    void SetProjectName(const QString& AName);
    void SetWirePlatform(TWirePlatform AValue);
    void SetProjectManager(TProjectManager* AManager);
    void SelectPage(TWirePage* APage);
    // The zoom box shows the value (1 = 100 %) without raising a change.
    void SetZoomValue(float AValue);
    float ZoomScale() const;
    // Slides in (to X 0) or out (to minus its width).
    void SetControllerPanelVisible(bool AValue);
    bool IsSliding() const;

    QCheckBox* Check(const char* AName) const;
    QComboBox* OSBox() const { return FOS; }
    QComboBox* DrawModeBox() const { return FDrawMode; }
    TPercentComboEdit* ZoomBox() const { return FZoom; }
    TKvComboColorBox* ColorBox() const { return FColorBox; }
    QToolButton* SwitchButton() const { return FSwitch; }
    // The rows below the zoom row, folded away by the switch button.
    QWidget* OptionRows() const { return FOptionRows; }
    TWireSimpleProjectTree* Tree() const { return FTree; }
    QLabel* PageLabel() const { return FPageLabel; }

signals:
    void RunConfigChanged();
    void PositionChanged(const QPoint&);
    void OpenPageChosen(TWirePage*);
    void ZoomChanged(float);

private:
    QCheckBox* AddCheck(QWidget* AParent, const char* AName, const QString& AText);
    void UpdateEnabling();
    // Folded (the option set): only the zoom row; unfolded: every row of the platform.
    void ApplySwitchPanel();

    QLabel* FProjectLabel = nullptr;
    QLabel* FPageLabel = nullptr;
    TPercentComboEdit* FZoom = nullptr;
    QWidget* FOSRow = nullptr;
    QWidget* FColorRow = nullptr;
    QWidget* FOptionRows = nullptr;
    QToolButton* FSwitch = nullptr;
    TKvComboColorBox* FColorBox = nullptr;
    QComboBox* FOS = nullptr;
    QComboBox* FDrawMode = nullptr;
    TWireSimpleProjectTree* FTree = nullptr;
    QWidget* FTreeHost = nullptr;
    QVariantAnimation* FSlide = nullptr;
    // Each option box and the option it shows and sets.
    std::vector<std::pair<QCheckBox*, bool*>> FOptionChecks;
    TWirePlatform FPlatform = TWirePlatform::WtWeb;
};
