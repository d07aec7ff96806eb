// Document parameters and the image list.
#include <gtest/gtest.h>

#include "PCommon/Pages/UDocumentParams.h"
#include "support/MessageOverride.h"
#include "PCommon/Pages/UWireDocumentImages.h"
#include "Tavren/Tavren.Error.h"

namespace {

// Both tables name the same nine setters, first with the values a fresh object already holds, then
// with different ones. One shared counter therefore shows that equal values stay silent and that
// the changes give nine calls in total.
TEST(DocumentParams, PreviewSettersFireOnlyOnChangeAndAssignNever)
{
    TWirePreviewParam preview;
    int changes = 0;
    preview.OnChange = [&](TWirePreviewParam* sender) {
        EXPECT_EQ(sender, &preview);
        ++changes;
    };
    // These values must match the defaults of a newly built TWirePreviewParam. If a default
    // changes, the count below is no longer zero and this table has to follow.
    const std::vector<std::function<void()>> sameValue{
        [&] { preview.SetIsDisplayComment(false); },       [&] { preview.SetIsDisplayLink(false); },
        [&] { preview.SetIsDisplayRemark(false); },        [&] { preview.SetIsDisplayHoverLink(false); },
        [&] { preview.SetShellDrawMode(TShellDrawMode::SmNormal); }, [&] { preview.SetBackgroundColor(0); },
        [&] { preview.SetIsShowControllerPanel(false); }, [&] { preview.SetShellOS(TShellOS::SoIOS); },
        [&] { preview.SetIsShowPreviewTools(false); }};
    for (const auto& set : sameValue)
        set();
    EXPECT_EQ(changes, 0);

    const std::vector<std::function<void()>> newValue{
        [&] { preview.SetIsDisplayComment(true); },       [&] { preview.SetIsDisplayLink(true); },
        [&] { preview.SetIsDisplayRemark(true); },        [&] { preview.SetIsDisplayHoverLink(true); },
        [&] { preview.SetShellDrawMode(TShellDrawMode::SmNone); }, [&] { preview.SetBackgroundColor(0xFF000000); },
        [&] { preview.SetIsShowControllerPanel(true); }, [&] { preview.SetShellOS(TShellOS::SoAndroid); },
        [&] { preview.SetIsShowPreviewTools(true); }};
    for (const auto& set : newValue)
        set();
    EXPECT_EQ(changes, 9);

    TWirePreviewParam copy;
    copy.FVersion = "1.0";
    // The copy's handler adds to the same counter, so a count that stays at 9 shows that Assign
    // called neither object's handler.
    copy.OnChange = [&](TWirePreviewParam*) { ++changes; };
    copy.Assign(preview);
    EXPECT_EQ(changes, 9);
    EXPECT_TRUE(copy.IsEqual(preview));
    // Assign leaves the version of the target alone, and the copies still count as equal.
    EXPECT_EQ(copy.FVersion, "1.0");
    EXPECT_EQ(copy.ShellOS(), TShellOS::SoAndroid);
}

TEST(DocumentParams, ProjectParamsCompareEverythingButTheTitleSetting)
{
    TWireProjectParam a;
    a.ID = "P";
    a.ProjectType = TWireProjectType::ptTeamProject;
    a.Params.FDefaultPageSize = QSize(375, 667);
    a.Params.FProjectTitle = "one";
    TWireProjectParam b;
    b.Assign(a);
    EXPECT_TRUE(b.IsEqual(a));
    // Only the title differs at this point and the two stay equal. The file name set next is the
    // single further difference, so it alone turns the result to false.
    b.Params.FProjectTitle = "two";
    EXPECT_TRUE(b.IsEqual(a));
    b.Filename_2_2_8_version = "old.wf";
    EXPECT_FALSE(b.IsEqual(a));

    TWirePageParam pageA{}, pageB{};
    pageA.Version = "5.3";
    EXPECT_FALSE(pageB.IsEqual(pageA));
    pageB.Assign(pageA);
    EXPECT_TRUE(pageB.IsEqual(pageA));
}

// Assign keeps the target's own colours and adds new copies of the source's behind them: one plus
// one gives two. The lists are equal only once the target's own first colour has been erased.
TEST(DocumentParams, ColourAssignAppendsCopies)
{
    TWireColorParams mine, theirs;
    mine.FFavoriteColors.emplace_back(new TColorValue);
    mine.FFavoriteColors.back()->Color = 0xFF0000FF;
    theirs.FVersion = "1.0";
    theirs.FFavoriteColors.emplace_back(new TColorValue);
    theirs.FFavoriteColors.back()->Color = 0xFFFF0000;
    mine.Assign(theirs);
    ASSERT_EQ(mine.FFavoriteColors.size(), 2u);
    EXPECT_EQ(mine.FFavoriteColors[0]->Color, 0xFF0000FFu);
    EXPECT_EQ(mine.FFavoriteColors[1]->Color, 0xFFFF0000u);
    EXPECT_NE(mine.FFavoriteColors[1].get(), theirs.FFavoriteColors[0].get());
    EXPECT_EQ(mine.FVersion, "1.0");
    EXPECT_FALSE(mine.IsEqual(theirs));
    mine.FFavoriteColors.erase(mine.FFavoriteColors.begin());
    EXPECT_TRUE(mine.IsEqual(theirs));
    // One colour is left after the erase, so assigning the list to itself appends one copy and
    // ends at two. A loop that ran to the moving end of the list it appends to would never finish.
    mine.Assign(mine);
    EXPECT_EQ(mine.FFavoriteColors.size(), 2u);
}

TEST(DocumentParams, TeamMembersByID)
{
    // An unknown member is named in the user's language.
    const testsupport::MessageOverride english(msgUnknown, QStringLiteral("Unknown"));
    TWireEnterpriseParam team;
    // An empty member list gives the fallback name rather than an error, as does an ID that
    // matches no member further down.
    EXPECT_EQ(team.GetAuthorName(1), QStringLiteral("Unknown"));
    team.FMemberList.append({"ann@example.org", "Ann", 1, TEnterpriseRole::erOwner});
    EXPECT_EQ(team.GetAuthorName(1), "Ann");
    EXPECT_EQ(team.GetAuthorName(2), QStringLiteral("Unknown"));
    EXPECT_TRUE(team.HasMember(1));
    EXPECT_FALSE(team.HasMember(2));
}

// AUses matters only to the test that clears by count; the other tests leave it at zero.
std::shared_ptr<TImageCacheEntity> Entity(const QString& AKey, int AUses = 0)
{
    auto entity = std::make_shared<TImageCacheEntity>();
    entity->Key = AKey;
    entity->UseCount = AUses;
    return entity;
}

TEST(DocumentImages, ReplacingAnEntryDropsTheOldOne)
{
    TDocumentImageList images(true);
    // The lambda's own shared pointer ends with the call, which leaves the list as the holder of
    // the entry. The weak pointer can then tell whether replacing the entry really released it.
    std::weak_ptr<TImageCacheEntity> first = [&] {
        auto e = Entity("K");
        images.Add("K", e);
        return std::weak_ptr<TImageCacheEntity>(e);
    }();
    // The entity's Key differs from the key it is filed under, so the lookup below shows which of
    // the two entities is in the list.
    images.Add("K", Entity("K2"));
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(images.Count(), 1);
    EXPECT_EQ(images.Items("K")->Key, "K2");
    EXPECT_EQ(images.Items("missing"), nullptr);
    EXPECT_THROW(images.Add(QString(), Entity("x")), EAssertionFailed);
    EXPECT_THROW(images.Add("x", nullptr), EAssertionFailed);
}

TEST(DocumentImages, PageListsShareTheDocumentsEntries)
{
    TDocumentImageList document(true);
    document.Add("A", Entity("A"));
    document.Add("B", Entity("B"));
    TDocumentImageList page(false);
    page.AddRange(document);
    EXPECT_EQ(page.Items("A"), document.Items("A"));
    // Clearing the document's list gives up that list's hold and nothing more; entries taken over
    // by AddRange must outlive it.
    document.Clear();
    // The page's list still holds a live entry.
    ASSERT_NE(page.Items("A"), nullptr);
    EXPECT_EQ(page.Items("A")->Key, "A");
}

TEST(DocumentImages, UnusedImagesAreDroppedAfterCounting)
{
    TDocumentImageList images(true);
    // With counts of 2, 0 and 1 only B goes, and the callback receives its key. Iterating the list
    // yields keys, here in the order A, C.
    images.Add("A", Entity("A", 2));
    images.Add("B", Entity("B", 0));
    images.Add("C", Entity("C", 1));
    QStringList told;
    images.ClearImagesByReferenceCount([&](const QString& key) { told.append(key); });
    EXPECT_EQ(told, QStringList({"B"}));
    QStringList keys;
    for (const QString& key : images)
        keys.append(key);
    EXPECT_EQ(keys, QStringList({"A", "C"}));

    // The reset puts the counts of A and C back to zero, so the next clearing removes both. It
    // also shows that a null callback is accepted.
    images.ResetImageReferenceCount();
    images.ClearImagesByReferenceCount(nullptr);
    EXPECT_EQ(images.Count(), 0);
    EXPECT_FALSE(images.Contain("A"));
}

} // namespace
