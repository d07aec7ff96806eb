/*
 * Copies and compares the settings blocks of a project document, and looks members up in its team
 * data. Assign and IsEqual name their fields one by one, so a new field that is missing from them
 * is lost in copies or overlooked in comparisons. Preview settings pass through a shared change
 * helper that tells a listener, while their Assign writes the fields directly. Favourite colours
 * are owned objects, so they are cloned when copied and compared by content.
 */
#include "PCommon/Pages/UDocumentParams.h"

#include "PCommon/Language/UMessageID.h"

void TWirePageParam::Assign(const TWirePageParam& AParam)
{
    Version = AParam.Version;
    MinAllowVersion = AParam.MinAllowVersion;
}

bool TWirePageParam::IsEqual(const TWirePageParam& AParam) const
{
    return Version == AParam.Version && MinAllowVersion == AParam.MinAllowVersion;
}

void TWireProjectParam::Assign(const TWireProjectParam& AParam)
{
    ID = AParam.ID;
    Title = AParam.Title;
    Version = AParam.Version;
    MinAllowVersion = AParam.MinAllowVersion;
    ProjectType = AParam.ProjectType;
    Params = AParam.Params;
    Filename_2_2_8_version = AParam.Filename_2_2_8_version;
}

bool TWireProjectParam::IsEqual(const TWireProjectParam& AProjectParam) const
{
    return ID == AProjectParam.ID && Title == AProjectParam.Title && Version == AProjectParam.Version
        && MinAllowVersion == AProjectParam.MinAllowVersion && ProjectType == AProjectParam.ProjectType
        && IsSameProjectParams(Params, AProjectParam.Params)
        && Filename_2_2_8_version == AProjectParam.Filename_2_2_8_version;
}

// The field is written before OnChange runs, so a listener reads the new value through the
// getters. An equal value returns early, which also ends the recursion when a listener sets the
// same value again.
template <typename T>
void TWirePreviewParam::Change(T& AField, const T& AValue)
{
    if (AField == AValue)
        return;
    AField = AValue;
    if (OnChange)
        OnChange(this);
}

void TWirePreviewParam::SetIsDisplayComment(bool AValue) { Change(FIsDisplayComment, AValue); }
void TWirePreviewParam::SetIsDisplayLink(bool AValue) { Change(FIsDisplayLink, AValue); }
void TWirePreviewParam::SetIsDisplayRemark(bool AValue) { Change(FIsDisplayRemark, AValue); }
void TWirePreviewParam::SetIsDisplayHoverLink(bool AValue) { Change(FIsDisplayHoverLink, AValue); }
void TWirePreviewParam::SetShellDrawMode(TShellDrawMode AValue) { Change(FShellDrawMode, AValue); }
void TWirePreviewParam::SetBackgroundColor(TAlphaColor AValue) { Change(FBackgroundColor, AValue); }
void TWirePreviewParam::SetIsShowControllerPanel(bool AValue) { Change(FIsShowControllerPanel, AValue); }
void TWirePreviewParam::SetShellOS(TShellOS AValue) { Change(FShellOS, AValue); }
void TWirePreviewParam::SetIsShowPreviewTools(bool AValue) { Change(FIsShowPreviewTools, AValue); }

void TWirePreviewParam::Assign(const TWirePreviewParam& AParam)
{
    FIsDisplayComment = AParam.FIsDisplayComment;
    FIsDisplayLink = AParam.FIsDisplayLink;
    FIsDisplayRemark = AParam.FIsDisplayRemark;
    FIsDisplayHoverLink = AParam.FIsDisplayHoverLink;
    FShellDrawMode = AParam.FShellDrawMode;
    FBackgroundColor = AParam.FBackgroundColor;
    FIsShowControllerPanel = AParam.FIsShowControllerPanel;
    FIsShowPreviewTools = AParam.FIsShowPreviewTools;
    FShellOS = AParam.FShellOS;
}

// FVersion is left out, as in Assign, so settings that differ in version alone count as equal.
bool TWirePreviewParam::IsEqual(const TWirePreviewParam& APreviewParam) const
{
    return FIsDisplayComment == APreviewParam.FIsDisplayComment && FIsDisplayLink == APreviewParam.FIsDisplayLink
        && FIsDisplayRemark == APreviewParam.FIsDisplayRemark
        && FIsDisplayHoverLink == APreviewParam.FIsDisplayHoverLink
        && FShellDrawMode == APreviewParam.FShellDrawMode && FBackgroundColor == APreviewParam.FBackgroundColor
        && FIsShowControllerPanel == APreviewParam.FIsShowControllerPanel
        && FIsShowPreviewTools == APreviewParam.FIsShowPreviewTools && FShellOS == APreviewParam.FShellOS;
}

// Own colours stay in front: a list of 2 that is assigned a list of 3 ends with 5. IsEqual
// therefore holds afterwards only when the own list started empty.
void TWireColorParams::Assign(const TWireColorParams& AParams)
{
    FVersion = AParams.FVersion;
    // Copy first: assigning an object to itself must not loop over a growing list.
    std::vector<std::unique_ptr<TColorValue>> copies;
    // Every clone is made before the own list is touched, so a Clone that throws leaves the
    // colours as they were.
    copies.reserve(AParams.FFavoriteColors.size());
    for (const auto& color : AParams.FFavoriteColors)
        copies.emplace_back(color->Clone());
    for (auto& copy : copies)
        FFavoriteColors.push_back(std::move(copy));
}

bool TWireColorParams::IsEqual(const TWireColorParams& AColorParams) const
{
    // The size test comes first because the loop below uses one index for both lists.
    if (FVersion != AColorParams.FVersion || FFavoriteColors.size() != AColorParams.FFavoriteColors.size())
        return false;
    // Position counts: the same colours in another order compare as unequal.
    for (size_t i = 0; i < FFavoriteColors.size(); ++i)
        if (!FFavoriteColors[i]->IsEqual(AColorParams.FFavoriteColors[i].get()))
            return false;
    return true;
}

// The first entry with the ID wins if the list should hold it twice.
QString TWireEnterpriseParam::GetAuthorName(int AMemberID) const
{
    for (const TEnterpriseMemberInfo& member : FMemberList)
        if (member.FID == AMemberID)
            return member.FName;
    return MessageTexts[msgUnknown];
}

// GetAuthorName gives a text in either case, so a caller that has to tell an absent member from a
// present one asks here.
bool TWireEnterpriseParam::HasMember(int AMemberID) const
{
    for (const TEnterpriseMemberInfo& member : FMemberList)
        if (member.FID == AMemberID)
            return true;
    return false;
}
