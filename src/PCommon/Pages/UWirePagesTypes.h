#pragma once
// The enumerations of the project documents; their value names are what files store.
#include <QMetaEnum>
#include <QObject>

namespace PagesTypes {
Q_NAMESPACE
enum class TNodeDataType {
    ndtPageData,
    ndtMasterPageData,
    ndtModuleData,
    ndtMainModuleData,
    ndtMasterModuleData,
    ndtMainRecoveryModuleData
};
Q_ENUM_NS(TNodeDataType)
enum class TWirePageStatus { psWhite, psBlue, psGreen, psRed, psYellow, psGray };
Q_ENUM_NS(TWirePageStatus)
enum class TWireComLinkType { cltPageLink, cltComLink };
Q_ENUM_NS(TWireComLinkType)
enum class TWireProjectType { ptPersonalProject, ptTeamProject };
Q_ENUM_NS(TWireProjectType)
} // namespace PagesTypes
using PagesTypes::TNodeDataType;
using PagesTypes::TWireComLinkType;
using PagesTypes::TWirePageStatus;
using PagesTypes::TWireProjectType;
