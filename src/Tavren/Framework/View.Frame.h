#pragma once
// The base of frame views: a widget placed in its parent's layout, hidden until shown.
#include "Tavren/Framework/Mvp.Framework.h"

#include <QWidget>

namespace Mvp {

class TFrameView : public QWidget, public IMvpView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameView(QWidget* AParent = nullptr);

    QWidget* GetViewControl() override { return this; }
    void SetViewParent(QWidget* AParent) override;
    QWidget* GetViewParent() override { return parentWidget(); }
    void SetAlignLayout(TAlignLayout AAlign) override;
    bool GetViewVisible() override { return isVisible(); }

    void SetPresenter(TMvpPresenter*) override {}
    void BeforeShowView() override {}
    void BeforeHideView() override {}
    void ShowView() override;
    void HideView() override;

protected:
    TAlignLayout FAlign = TAlignLayout::None;
};

} // namespace Mvp
