/*
 * Default for layers that bring no component options of their own.
 */
#include "components/model/UWorkerInterface.h"
#include "PCommon/Consts/UWirefoldOptions.h"

std::shared_ptr<const TComponentOptions> IPageWorkerLayer::GetComponentOptions() const
{
    return CurrentComponentOptions();
}
