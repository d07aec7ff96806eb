#include "ContainerFakes.h"

#include "components/model/UWireFactory.h"

void RegisterContainerFakes()
{
    TWireFactory::RegisterComponentClass<TFakePopupPanel>(QStringLiteral("PopupPanel"));
    TWireFactory::RegisterComponentClass<TFakeHoverPanel>(QStringLiteral("HoverPanel"));
    TWireFactory::RegisterComponentClass<TFakeStackPanel>(QStringLiteral("StackPanel"));
    TWireFactory::RegisterComponentClass<TFakeContentPanel>(QStringLiteral("ContentPanel"));
    TWireFactory::RegisterComponentClass<TFakeScrollView>(QStringLiteral("ScrollView"));
}

void AddPanelCommandDefaults(TInteractiveCommandList* AList, const QString& ACmdName,
                             std::initializer_list<std::pair<const char*, QVariant>> AParams)
{
    // The command is created first, because the loop then assigns its parameters by command name.
    AList->doCreateCommandInit(ACmdName);
    for (const auto& [name, value] : AParams)
        AList->AssignParam(ACmdName, QLatin1String(name), QString(), value);
}
