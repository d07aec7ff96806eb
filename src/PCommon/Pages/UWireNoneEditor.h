#pragma once
// The page editor of layers that edit nothing (quick previews): every request is ignored.
#include "components/model/UWorkerInterface.h"

class TWireNoneEditor : public IWorkerEditor {
public:
    void NotifyPropertiesChange(TWireComponent*, const QStringList&, bool) override {}
    void UpdateSelection(bool) override {}
    void DisplayPropertiesInInspector(const QString&, bool, bool) override {}
    void EnabledPropertiesInInspector(const QString&, bool) override {}
};
