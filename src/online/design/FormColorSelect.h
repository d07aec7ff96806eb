#pragma once
// The colour selector of the design-system panel: the colours of the selected component
// and the user's favourite colours as tickable swatches; OK returns the ticked ones.
#include "Libs/KvComs/UDialogForm.h"
#include "Tavren/UWireTypes.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class TWireComponent;

// One swatch: a 70 x 70 square of an opaque colour; a press ticks or unticks it.
class TCheckColorControl : public QWidget {
    Q_OBJECT
public:
    explicit TCheckColorControl(QWidget* AParent = nullptr);

    TAlphaColor Color() const { return FColor; }
    // Stored with full opacity.
    void SetColor(TAlphaColor AValue);
    bool IsChecked() const { return FIsChecked; }
    void SetIsChecked(bool AValue);

    std::function<void(bool)> OnCheckChanged;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;

private:
    bool FIsChecked = false;
    TAlphaColor FColor = 0xFF000000;
};

class TForm_ColorSelector : public TFrm_Dialog {
    Q_OBJECT
public:
    // The colour properties offered, in the order their swatches appear.
    static const QStringList& ColorPropertyNames();

    explicit TForm_ColorSelector(QWidget* AOwner = nullptr);

    // Builds the swatches of this component's colours and of the favourites.
    void SetSelCom(TWireComponent* ACom);
    // The ticked colours: the component's first, then the favourites.
    std::vector<TAlphaColor> Colors() const;

    const std::vector<TCheckColorControl*>& ColorControls() const { return FColorControls; }
    QWidget* ComColorArea() const { return FLay_ComColor; }
    QWidget* GlobalColorArea() const { return FLay_GlobalColor; }
    QPushButton* BtnOk() const { return FBtn_Ok; }

protected:
    void InitStringResource() override;
    // Return closes with OK only while OK is enabled (something is ticked).
    void done(int AResult) override;

private:
    void AddSwatch(QWidget* AArea, TAlphaColor AColor);
    void LayoutArea(QWidget* AArea);

    QPointer<TWireComponent> FCom;
    std::vector<TCheckColorControl*> FColorControls;
    QScrollArea* FScroll_Color = nullptr;
    QLabel* FLab_ComColor = nullptr;
    QLabel* FLab_GlobalColor = nullptr;
    QWidget* FLay_ComColor = nullptr;
    QWidget* FLay_GlobalColor = nullptr;
    QPushButton* FBtn_Ok = nullptr;
    QPushButton* FBtn_Cancel = nullptr;
};
