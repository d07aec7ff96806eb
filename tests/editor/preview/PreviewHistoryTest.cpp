// The pages visited in one preview: links, history steps and their refusals.
#include <gtest/gtest.h>

#include "editor/preview/UPreviewHistory.h"

namespace {
// One step of a walk: a skip to a page ("skip X"), or a history step; what the current
// page and both stacks are afterwards.
struct TWalkStep {
    // RunWalk matches "home", "back" and "forward" by name. Other text that does not begin with
    // "skip " is sent as playback, so the spelling of a step decides what is run.
    const char* Step;
    const char* Current;
    // Both lists have their top at the end. With Forward at C, B the next forward step goes to B
    // and leaves C.
    QStringList Back, Forward;
    // Rows name a refusal only where they expect one. Playback with nothing before it relies on
    // this default: it stays on A without a refusal.
    TPreviewHistory::TRefusal Refusal = TPreviewHistory::TRefusal::None;
};

struct TWalk {
    const char* Name;
    std::vector<TWalkStep> Steps;
};

void RunWalk(const TWalk& AWalk)
{
    // A fresh history for each walk, starting on page A. The history holds the stacks, while the
    // current page is kept here and handed in with each call.
    TPreviewHistory h;
    QString current = QStringLiteral("A");
    for (const TWalkStep& s : AWalk.Steps) {
        const QString step = QString::fromLatin1(s.Step);
        TPreviewHistory::TRefusal refusal = TPreviewHistory::TRefusal::None;
        if (step.startsWith(QLatin1String("skip "))) {
            const QString target = step.mid(5);
            h.Skip(current, target);
            // Takes the page being left, so it must run before current is overwritten. After a
            // skip from A to B it is given A, the page to which the playback row then returns.
            h.SetLastOpen(current);
            current = target;
        } else {
            const TNavigateType type = step == QLatin1String("home") ? TNavigateType::stHome
                : step == QLatin1String("back")                       ? TNavigateType::stBack
                : step == QLatin1String("forward")                    ? TNavigateType::stForward
                                                                      : TNavigateType::stPlayback;
            const TPreviewHistory::TStep r = h.Navigate(type, current, QStringLiteral("A"));
            refusal = r.Refusal;
            // Target may be empty, or may name the page already open, as with home on the first
            // page. In both cases the page stays and SetLastOpen is not called.
            if (r.Target && *r.Target != current) {
                h.SetLastOpen(current);
                current = *r.Target;
            }
        }
        // The checks below do not stop the walk, so one wrong step can make later ones fail too.
        // The label shows which step went wrong first.
        const std::string where = std::string(AWalk.Name) + ", after " + s.Step;
        EXPECT_EQ(current, QString::fromLatin1(s.Current)) << where;
        EXPECT_EQ(h.BackStack(), s.Back) << where;
        EXPECT_EQ(h.ForwardStack(), s.Forward) << where;
        EXPECT_EQ(refusal, s.Refusal) << where;
    }
}
} // namespace

TEST(PreviewHistory, WalksThroughLinksAndSteps)
{
    using R = TPreviewHistory::TRefusal;
    // A skip drops what lay ahead: after going back from B to A, a skip to C leaves Forward empty.
    // Home from elsewhere behaves like a link and not like a back: from B it leaves A, B on the
    // back stack, where a back step would have taken A off.
    const std::vector<TWalk> walks = {
        {"A-B-C, back twice, forward",
         {{"skip B", "B", {"A"}, {}},
          {"skip C", "C", {"A", "B"}, {}},
          {"back", "B", {"A"}, {"C"}},
          {"back", "A", {}, {"C", "B"}},
          {"forward", "B", {"A"}, {"C"}}}},
        {"a link back to A is a new step",
         {{"skip B", "B", {"A"}, {}},
          {"back", "A", {}, {"B"}},
          {"skip B", "B", {"A"}, {}},
          {"skip A", "A", {"A", "B"}, {}}}},
        {"a page already on top is not pushed twice",
         {{"skip B", "B", {"A"}, {}},
          {"back", "A", {}, {"B"}},
          {"forward", "B", {"A"}, {}},
          {"back", "A", {}, {"B"}},
          {"skip C", "C", {"A"}, {}}}},
        {"a link to the current page changes neither stack",
         {{"skip B", "B", {"A"}, {}}, {"skip B", "B", {"A"}, {}}}},
        {"empty stacks refuse",
         {{"back", "A", {}, {}, R::NoPreviousStep}, {"forward", "A", {}, {}, R::NoNextStep}}},
        {"home on the first page changes nothing", {{"home", "A", {}, {}}}},
        {"home from elsewhere",
         {{"skip B", "B", {"A"}, {}}, {"home", "A", {"A", "B"}, {}}}},
        {"playback after back is a forward",
         {{"skip B", "B", {"A"}, {}}, {"back", "A", {}, {"B"}}, {"playback", "B", {"A"}, {}}}},
        {"playback after a link is a back",
         {{"skip B", "B", {"A"}, {}}, {"playback", "A", {}, {"B"}}}},
        {"playback with nothing before", {{"playback", "A", {}, {}}}},
    };
    for (const TWalk& w : walks)
        RunWalk(w);
}
