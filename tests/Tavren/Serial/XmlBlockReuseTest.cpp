// Rewriting an element inside a block-reuse scope: the old children's memory serves the
// new ones, what is written is the same, nothing is held after the scope, and documents
// made or freed around the scope stay intact.
#include "Tavren/Serial/Tavren.XmlBlockReuse.h"
#include "support/HeapBytes.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Enough elements for pugixml to use many of its pages.
void FillControls(pugi::xml_node AControls, int ACount, const char* AMark)
{
    for (int i = 0; i < ACount; ++i) {
        pugi::xml_node c = AControls.append_child("control");
        c.append_attribute("controlID").set_value(("00000000-0000-4000-8000-" + std::to_string(i)).c_str());
        c.append_attribute("x").set_value(i % 1000);
        c.append_child("caption").text().set((std::string(AMark) + std::to_string(i)).c_str());
    }
}

std::string Text(const pugi::xml_node& ANode)
{
    std::ostringstream out;
    ANode.print(out, "", pugi::format_raw);
    return out.str();
}

void Clear(pugi::xml_node ANode)
{
    while (ANode.first_child())
        ANode.remove_child(ANode.first_child());
}

using testsupport::AllocatedBytes;

TEST(XmlBlockReuse, ARewriteTakesTheOldElementsMemoryAndWritesTheSame)
{
    pugi::xml_document fresh;
    FillControls(fresh.append_child("controls"), 5000, "new ");

    pugi::xml_document kept;
    pugi::xml_node controls = kept.append_child("controls");
    FillControls(controls, 5000, "an older and somewhat longer caption ");
    {
        TXmlBlockReuse reuse;
        Clear(controls);
        EXPECT_GT(reuse.KeptCount(), 20u);
        FillControls(controls, 5000, "new ");
        EXPECT_GT(reuse.ReusedCount(), 20u);
    }
    EXPECT_EQ(Text(controls), Text(fresh.child("controls")));
}

TEST(XmlBlockReuse, WhatTheNewElementsDoNotTakeIsFreedWhenTheScopeEnds)
{
    pugi::xml_document doc;
    pugi::xml_node controls = doc.append_child("controls");
    const size_t empty = AllocatedBytes();
    FillControls(controls, 5000, "caption ");
    const size_t full = AllocatedBytes() - empty;
    ASSERT_GT(full, 500u * 1024);
    {
        TXmlBlockReuse reuse;
        Clear(controls);
        FillControls(controls, 500, "caption ");
    }
    EXPECT_LT(AllocatedBytes() - empty, full / 4);
}

TEST(XmlBlockReuse, DocumentsOutliveScopesNestAndCrossThreads)
{
    pugi::xml_document outer;
    FillControls(outer.append_child("controls"), 2000, "outer ");
    const std::string outerText = Text(outer);

    auto made = std::make_unique<pugi::xml_document>();
    {
        TXmlBlockReuse reuse;
        {
            pugi::xml_document scratch;
            FillControls(scratch.append_child("controls"), 2000, "scratch ");
            TXmlBlockReuse inner;
            // Freed inside the inner scope: kept by it, not by the outer one.
            scratch.reset();
            EXPECT_GT(inner.KeptCount(), 0u);
            EXPECT_EQ(reuse.KeptCount(), 0u);
        }
        // A document made here on kept or new blocks, freed long after the scope.
        FillControls(made->append_child("controls"), 2000, "made ");
        // Another thread's documents use the ordinary heap while this scope lives.
        std::thread other([] {
            pugi::xml_document d;
            FillControls(d.append_child("controls"), 2000, "other ");
            d.reset();
            pugi::xml_document e;
            FillControls(e.append_child("controls"), 2000, "other ");
            EXPECT_EQ(e.child("controls").last_child().child_value("caption"), std::string("other 1999"));
        });
        other.join();
        EXPECT_EQ(reuse.KeptCount(), 0u);
    }
    // Blocks handed out in the scope are in use: nothing later overwrote them.
    pugi::xml_document after;
    FillControls(after.append_child("controls"), 4000, "after ");
    pugi::xml_document expected;
    FillControls(expected.append_child("controls"), 2000, "made ");
    EXPECT_EQ(Text(*made), Text(expected));
    EXPECT_EQ(Text(outer), outerText);
    made.reset();
}

} // namespace
