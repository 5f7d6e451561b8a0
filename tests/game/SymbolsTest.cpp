// SymbolsTest.cpp: the colour-blind marks: one shape per colour the game tells apart, none on a hidden colour, shown and hidden with the option.
#include "Scripts/ColorChanger.h"
#include "Scripts/Core/ColorSymbols.h"
#include "Scripts/Core/Customer.h"
#include "Scripts/Core/Rules.h"
#include "Scripts/Managers/PlayerSettings.h"
#include "Scripts/Core/Raft.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "tests/support/GameRun.h"
#include "tests/support/LevelScreen.h"
#include "engine/world/RunningWorld.h"
#include "engine/input/Input.h"
#include "engine/render/SymbolMark.h"

#include <gtest/gtest.h>

namespace {

using engine::SymbolShape;
using raftline::ColorChanger;
using raftline::SymbolShapeFor;
using testing_support::Harbour;
using testing_support::markOf;

// The option is written first and the refresh follows, so the pieces already in the scene are
// brought in line with a setting that is already on. A test that builds its own Harbour calls this
// before it waits for the level to be playable.
void symbolsOn(engine::World& world) {
    raftline::settings::setOn(world, raftline::settings::kSymbols, true);
    raftline::RefreshAllSymbols(world);
}

// False covers two cases, a piece with no mark at all and a piece whose mark is not drawn, so an
// EXPECT_FALSE on it accepts either. Tests that also need the mark to exist read its shape through
// markOf.
bool markShown(const engine::Component& piece) {
    const engine::SymbolMark* mark = markOf(piece);
    return mark && mark->drawn();
}

TEST(Symbols, ColorsThatBoardEachOtherShareAShapeAndAllOthersDiffer) {
    const auto& palette = ColorChanger::Palette();
    for (int i = 0; i < ColorChanger::kPaletteSize; ++i) {
        EXPECT_NE(SymbolShapeFor(palette[static_cast<std::size_t>(i)]), SymbolShape::None) << "palette colour " << i;
        // Starting at i + 1 compares each pair once and never a colour with itself.
        for (int j = i + 1; j < ColorChanger::kPaletteSize; ++j) {
            const engine::Color& a = palette[static_cast<std::size_t>(i)];
            const engine::Color& b = palette[static_cast<std::size_t>(j)];
            // Compares two truth values, so it fails both ways: when matching colours have
            // different shapes, and when colours that do not match share one.
            EXPECT_EQ(SymbolShapeFor(a) == SymbolShapeFor(b), raftline::rules::colorsMatch(a, b))
                << "palette colours " << i << " and " << j;
        }
    }
    // The grey and the white below stand for no colour, so they must give None, while the loop
    // above demands a shape for each palette entry.
    const float grey = ColorChanger::kDisabledGrey;
    EXPECT_EQ(SymbolShapeFor({grey, grey, grey, 1.0f}), SymbolShape::None);
    EXPECT_EQ(SymbolShapeFor({1.0f, 1.0f, 1.0f, 1.0f}), SymbolShape::None) << "a template's white is no colour of play";
}

TEST(Symbols, AHiddenCustomerShowsNoMarkUntilItReachesTheHead) {
    Harbour h(1, {{"Raft2", 0, {-2.0f, 0.0f, 9.0f}}, {"Raft2", 1, {2.0f, 0.0f, 9.0f}}}, "0011", "1");
    symbolsOn(h.world);
    h.untilPlayable();
    // One customer for each digit of "0011": two of colour 0, then two of colour 1. The lookups
    // below count on this order.
    ASSERT_EQ(h.customers().childCount(), 4);
    // Looks a customer up by its present place among the children, so the same index can mean
    // another customer once the queue has moved.
    auto customer = [&](int i) { return h.customers().child(i)->getComponent<raftline::Customer>(); };
    ASSERT_TRUE(customer(1)->isHidden());
    EXPECT_FALSE(markShown(*customer(1))) << "the question mark gives nothing away";
    EXPECT_TRUE(markShown(*customer(0)));
    EXPECT_TRUE(markShown(*customer(2)));
    EXPECT_EQ(markOf(*customer(0))->shape(), SymbolShapeFor(ColorChanger::Palette()[0]));

    // Taken before the tap and kept as a pointer, because index 1 need not be this customer after
    // the head has boarded.
    raftline::Customer* hidden = customer(1);
    // Raft 0 has the colour of the head customer, so sending it lets the head board and brings the
    // hidden customer forward.
    const engine::Vec2 first = testing_support::screenPointOf(h.world, h.raft(0));
    h.world.input().pushPointerDown(first);
    h.step();
    h.world.input().pushPointerUp(first);
    ASSERT_TRUE(h.runUntil([&] { return !hidden->isHidden(); }, 10.0));
    EXPECT_TRUE(markShown(*hidden));
    // The hidden customer's digit is 0 as well, so once revealed it must carry the shape of
    // palette colour 0, not just some mark.
    EXPECT_EQ(markOf(*hidden)->shape(), SymbolShapeFor(ColorChanger::Palette()[0]));
}

TEST(Symbols, ACoveredRaftKeepsItsMarkWhenDimmedAndLosesItWhenGrey) {
    struct Case {
        int level;
        bool coveredShowsMark;
    };
    // The same two rafts are laid out under three level numbers, and only the number decides how
    // the covered raft looks: in 1 and 18 it keeps its mark, in 19 it has none.
    for (const Case c : {Case{1, true}, Case{18, true}, Case{19, false}}) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level);
        // A long raft with a short one resting across its middle.
        Harbour h(c.level, {{"Raft3", 2, {0.0f, 0.0f, 9.0f}}, {"Raft2", 4, {0.0f, 0.35f, 9.0f}}}, std::nullopt);
        symbolsOn(h.world);
        h.untilPlayable();
        // Makes sure the long raft really is covered; otherwise the mark check below would say
        // nothing about covered rafts.
        ASSERT_FALSE(h.raft(0).isEnabledToBeSelected());
        EXPECT_EQ(markShown(h.raft(0)), c.coveredShowsMark);
        EXPECT_TRUE(markShown(h.raft(1)));

        // Sending the top raft away uncovers the long one, which shows its colour and its mark.
        const engine::Vec2 top = testing_support::screenPointOf(h.world, h.raft(1));
        h.world.input().pushPointerDown(top);
        h.step();
        h.world.input().pushPointerUp(top);
        ASSERT_TRUE(h.runUntil([&] { return h.raft(0).isEnabledToBeSelected(); }, 5.0));
        EXPECT_TRUE(markShown(h.raft(0)));
        // The long raft was placed with colour 2, so the mark that returns must have that colour's
        // shape in every case, also where it was gone while covered.
        EXPECT_EQ(markOf(h.raft(0))->shape(), SymbolShapeFor(ColorChanger::Palette()[2]));
    }
}

TEST(Symbols, TheOptionShowsAndHidesEveryMarkAtOnce) {
    testing_support::GameRun run(2);
    run.untilLevelLoaded();
    run.runFor(3.5);
    // Both lists are gathered once and their pointers used after each toggle. That holds because
    // the taps below go only to the settings controls and send no raft away.
    const auto rafts = testing_support::activeInScene<raftline::Raft>(run.world());
    const auto customers = testing_support::activeInScene<raftline::Customer>(run.world());
    ASSERT_FALSE(rafts.empty());
    ASSERT_FALSE(customers.empty());
    // The shape is checked whether marks are on or off, so each raft must have a mark of the right
    // shape even while it is not drawn. A customer still hidden must show none even with the
    // option on.
    auto expectMarks = [&](bool on) {
        for (const raftline::Raft* raft : rafts) {
            EXPECT_EQ(markShown(*raft), on) << raft->gameObject().name();
            const auto* changer = raft->gameObject().getComponent<ColorChanger>();
            EXPECT_EQ(markOf(*raft)->shape(), SymbolShapeFor(changer->color)) << raft->gameObject().name();
        }
        for (const raftline::Customer* customer : customers) {
            EXPECT_EQ(markShown(*customer), on && !customer->isHidden()) << customer->gameObject().name();
        }
    };
    expectMarks(false);
    // The settings are opened once and stay open for both toggles, so the second tap finds the
    // same control.
    testing_support::tapNamed(run, "SettingsButton");
    testing_support::tapNamed(run, "SymbolsToggle");
    expectMarks(true);
    testing_support::tapNamed(run, "SymbolsToggle");
    expectMarks(false);
}

}  // namespace
