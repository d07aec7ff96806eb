#pragma once
// Stand-ins for the container kinds that the panel and scroll commands drive, registered
// under those kinds' type identifiers for this test process.
#include <QVariant>
#include <vector>

#include "components/model/UWireComBase.h"
#include "components/model/UWireInteractiveTargets.h"

// The command defaults the container kinds offer.
void AddPanelCommandDefaults(TInteractiveCommandList* AList, const QString& ACmdName,
                             std::initializer_list<std::pair<const char*, QVariant>> AParams);

class TFakePopupPanel : public TWireComponent, public IInteractivePopupPanel {
public:
    void InitInteractiveCmdsSupported() override
    {
        // The base commands come first, so the panel keeps the ones a plain component has.
        TWireComponent::InitInteractiveCmdsSupported();
        AddPanelCommandDefaults(InteractiveCmdsSupported(), QStringLiteral("Popup State Change"), {{"Value", 2}, {"AniType", 0}, {"AniInterpolation", 0}});
    }
    void SetCurrentCmdParamValue(const QVariant& AValue) override { Values.push_back(AValue); }
    // Received values in order of arrival; tests check both their number and their content.
    std::vector<QVariant> Values;
};

class TFakeHoverPanel : public TWireComponent, public IInteractiveHoverPanel {
public:
    void InitInteractiveCmdsSupported() override
    {
        TWireComponent::InitInteractiveCmdsSupported();
        AddPanelCommandDefaults(InteractiveCmdsSupported(), QStringLiteral("Hover"), {{"Value", 2}, {"AniType", 0}, {"AniInterpolation", 0}});
    }
    void SetCurrentCmdParamValue(const QVariant& AValue) override { Values.push_back(AValue); }
    std::vector<QVariant> Values;
};

class TFakeStackPanel : public TWireComponent, public IInteractiveStackPanel {
public:
    void InitInteractiveCmdsSupported() override
    {
        TWireComponent::InitInteractiveCmdsSupported();
        AddPanelCommandDefaults(InteractiveCmdsSupported(), QStringLiteral("Switch Stack Panel"), {{"SelecedIndex", 0}, {"AniInterpolation", 0}});
    }
    // Only records: Index stays as it is, so a test sees what was sent and not a switch.
    void SetCurrentCmdParamValue(const QVariant& AValue) override { Values.push_back(AValue); }
    // With three items the valid indexes are 0 to 2, which makes 5 a missing layer.
    int ItemCount() const override { return 3; }
    int ItemIndex() const override { return Index; }
    std::vector<QVariant> Values;
    int Index = 0;
};

class TFakeContentPanel : public TWireComponent, public IInteractiveContentPanel {
public:
    void InitInteractiveCmdsSupported() override
    {
        TWireComponent::InitInteractiveCmdsSupported();
        AddPanelCommandDefaults(InteractiveCmdsSupported(), QStringLiteral("Switch Stack Panel"), {{"SelecedIndex", 0}, {"AniInterpolation", 0}});
    }
    int ItemCount() const override { return 3; }
    int SelectedIndex() const override { return Index; }
    // Takes the value unchecked, so a range check has to happen in the caller.
    void SetSelectedIndex(int AValue) override { Index = AValue; }
    int Index = 0;
};

class TFakeScrollView : public TWireComponent, public IInteractiveScrollView {
public:
    void InitInteractiveCmdsSupported() override
    {
        TWireComponent::InitInteractiveCmdsSupported();
        AddPanelCommandDefaults(InteractiveCmdsSupported(), QStringLiteral("Scroll Position"), {{"ScrollTo", 0}});
    }
    // True for the test page: 1001 of content in a height of 200.
    bool CanScrollVert() const override { return Content > Height(); }
    float ContentHeight() const override { return Content; }
    float VertPosition() const override { return Position; }
    void SetVertPosition(float AValue) override { Position = AValue; }
    // Odd on purpose of the rounding check: the centre is (1001 - 200) / 2 = 400.5.
    float Content = 1001;
    float Position = 0;
};

void RegisterContainerFakes();
