// RenderGameTest.cpp: the real game's scenes drawn offscreen: covered looks, GL errors, batching, a landscape window, a tutorial's overlay, the colour-blind marks in grey.
#include "tests/render/RenderSupport.h"
#include "Scripts/Managers/GameManager.h"

#include "app/common/Autoplay.h"

#include "Scripts/ColorChanger.h"
#include "Scripts/Core/ColorSymbols.h"
#include "Scripts/Core/Customer.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Player.h"
#include "Scripts/Core/Raft.h"
#include "Scripts/Core/Solver/LevelReader.h"
#include "Scripts/Core/TapPoint.h"
#include "Scripts/Managers/PlayerSettings.h"
#include "Scripts/UI/CutoutMaskUI.h"
#include "Scripts/UI/Hand.h"
#include "engine/render/SymbolMark.h"
#include "engine/ui/Canvas.h"
#include "render/ScreenFit.h"
#include "tests/support/GameRun.h"
#include "tests/support/LevelScreen.h"

#include <functional>
#include <set>

namespace {

using render_testing::Rgb;
using render_testing::Target;

// Fixture for drawing whole game scenes. Googletest builds a new fixture object for each test, so
// every test starts with its own renderer, and counts in its stats come from that test's frames.
class RenderGame : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because init, and the glGetError calls in the tests, need a working GL
        // context.
        RAFTLINE_REQUIRE_GL();
        std::string error;
        // A fatal failure in SetUp makes googletest skip the test body, so no test draws with a
        // renderer that did not initialise.
        ASSERT_TRUE(renderer.init(error)) << error;
    }

    // Draws one frame and captures it for target.at. The captured pixels belong to this draw: a
    // test that changes the world must call this again before it probes. A failed ASSERT leaves
    // this helper, not the test that called it.
    void draw(engine::World& world, Target& target, const render::Viewport& viewport) {
        ASSERT_TRUE(target.complete());
        renderer.render(world, viewport, target.width(), target.height());
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        target.capture();
    }

    render::GlesRenderer renderer;
};

// Gives the point in pixels of the game's own screen, which is the viewport and not the whole
// window. With a viewport that starts at x = 437, the caller has to add 437 before it reads the
// target. The world needs a main camera, since the pointer is used unchecked.
engine::Vec2 project(engine::World& world, const engine::Vec3& p) {
    return engine::Vec2(engine::Camera::main(world)->worldToScreenPoint(p));
}

TEST_F(RenderGame, CoveredRaftShowsDimmedUpToLevelEighteenAndGreyFromNineteen) {
    using raftline::ColorChanger;
    const engine::Color below = ColorChanger::Palette()[2];
    const engine::Color above = ColorChanger::Palette()[4];
    const float dim = ColorChanger::kDimFactor;
    const float grey = ColorChanger::kDisabledGrey;
    struct Case {
        int level;
        engine::Color covered;
    };
    const Case cases[] = {{1, {below.r * dim, below.g * dim, below.b * dim, 1.0f}},
                          {18, {below.r * dim, below.g * dim, below.b * dim, 1.0f}},
                          {19, {grey, grey, grey, 1.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level);
        // A long raft with a short one resting across its middle: the long one's ends show.
        testing_support::Harbour harbour(c.level, {{"Raft3", 2, {0.0f, 0.0f, 9.0f}}, {"Raft2", 4, {0.0f, 0.35f, 9.0f}}},
                                         std::nullopt);
        harbour.untilPlayable();
        ASSERT_FALSE(harbour.raft(0).isEnabledToBeSelected());
        ASSERT_TRUE(harbour.raft(1).isEnabledToBeSelected());
        Target target(540, 960);
        draw(harbour.world, target, {0, 0, 540, 960});

        const engine::Bounds lower = harbour.raft(0).primaryMesh->bounds();
        const engine::Bounds upper = harbour.raft(1).primaryMesh->bounds();
        const float top = lower.max().y;
        int bestEnd = 255;
        for (float x : {lower.min().x + 0.2f, lower.max().x - 0.2f}) {
            bestEnd = std::min(bestEnd, target.at(project(harbour.world, {x, top, lower.center.z})).distance(Rgb::of(c.covered)));
        }
        EXPECT_LE(bestEnd, 14) << "the covered raft's visible ends show " << Rgb::of(c.covered);
        const Rgb seen = target.at(
            project(harbour.world, {upper.center.x, upper.max().y, upper.center.z + upper.extents.z * 0.6f}));
        EXPECT_LE(seen.distance(Rgb::of(above)), 14) << "the raft on top shows its own colour, seen " << seen;
    }
}

TEST_F(RenderGame, WholeLevelWithBoardingsDrawsWithoutGlErrorsInFewCalls) {
    raftline::Options options;
    // The test sends no taps of its own, so the boardings have to come from autoplay. The fixed
    // seed keeps the run the same from one test run to the next.
    options.autoplay = true;
    options.seed = 1;
    testing_support::GameRun run(1, options);
    run.untilLevelLoaded();
    Target target(540, 960);
    int maxDraws = 0;
    // Of the 360 steps every fifth is drawn, which makes 72 frames. The others go to observe, so
    // the renderer still follows the world at each step without the cost of drawing.
    for (int frame = 0; frame < 6 * 60; ++frame) {
        run.step();
        if (frame % 5 != 0) {
            renderer.observe(run.world());
            continue;
        }
        renderer.render(run.world(), {0, 0, 540, 960}, 540, 960);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "at t=" << run.world().time();
        // Keeps the costliest frame, so the limit of 40 holds for the peak and not for an average.
        maxDraws = std::max(maxDraws, renderer.stats().drawCalls);
    }
    EXPECT_FALSE(run.events("board").empty()) << "the run should include boardings";
    EXPECT_LE(maxDraws, 40);
}

// Draws the same world before and after adding 60 objects and compares the renderer's counts; no
// pixels are read.
TEST_F(RenderGame, MoreRaftsAndCustomersOfKnownShapesAddNoDrawCalls) {
    testing_support::GameRun run(1);
    run.untilLevelLoaded();
    run.runFor(3.0);  // the queue is out by then
    renderer.render(run.world(), {0, 0, 540, 960}, 540, 960);
    const int before = renderer.stats().drawCalls;
    const int instancesBefore = renderer.stats().meshInstances;

    // More of the same pieces, from the game's own templates, set aside from the level's play.
    engine::ComponentRegistry registry;
    // The components must be registered before the library loads, because the scene files refer to
    // them by type name.
    raftline::registerAllComponents(registry);
    engine::SceneLibrary library(registry);
    std::string error;
    ASSERT_TRUE(library.load(raftline::embeddedSceneFiles(), error)) << error;
    // One parent keeps the added pieces together, apart from the level's own objects.
    engine::GameObject& extra = run.world().createObject("Extra");
    // The 20 rafts run from x = -4 to 3.6 in steps of 0.4; the 40 customers below run from -4 to
    // 3.8 in steps of 0.2.
    for (int i = 0; i < 20; ++i) {
        engine::GameObject& raft = run.world().instantiate(*library.findTemplate("Raft3"), &extra);
        raft.transform().setPosition({-4.0f + 0.4f * i, 0.0f, 12.0f});
    }
    for (int i = 0; i < 40; ++i) {
        engine::GameObject& customer = run.world().instantiate(*library.findTemplate("Customer"), &extra);
        customer.transform().setPosition({-4.0f + 0.2f * i, 0.3f, -10.0f});
    }
    renderer.render(run.world(), {0, 0, 540, 960}, 540, 960);
    EXPECT_EQ(renderer.stats().drawCalls, before);
    // Shows that the extra pieces were really drawn; otherwise an unchanged number of draw calls
    // would prove nothing. With 60 objects added, more than 100 new instances means close to two
    // meshes for each.
    EXPECT_GT(renderer.stats().meshInstances, instancesBefore + 100);
}

TEST_F(RenderGame, LandscapeWindowKeepsThePortraitLayoutWithTheLevelInView) {
    testing_support::GameRun run(1);
    const render::Viewport viewport = render::fitPortrait(1280, 720);
    ASSERT_LT(viewport.width, viewport.height);
    EXPECT_EQ(viewport.x, (1280 - viewport.width) / 2);
    run.world().input().setScreenSize({static_cast<float>(viewport.width), static_cast<float>(viewport.height)});
    run.untilLevelLoaded();
    run.runFor(1.0);
    Target target(1280, 720);
    draw(run.world(), target, viewport);

    // Every raft and every dock projects into the game's column, and the
    // selectable raft shows its colour there.
    auto inView = [&](const engine::Vec3& p) {
        const engine::Vec2 s = project(run.world(), p);
        return s.x >= 0.0f && s.x < viewport.width && s.y >= 0.0f && s.y < viewport.height;
    };
    int selectableSeen = 0;
    engine::GameObject* stage = nullptr;
    engine::Scene& scene = *run.world().activeScene();
    for (int i = 0; i < scene.rootCount() && !stage; ++i) {
        if (scene.root(i)->name() == "StageParent") stage = scene.root(i)->child(0);
    }
    ASSERT_NE(stage, nullptr);
    engine::GameObject& rafts = *stage->child(0);
    for (int i = 0; i < rafts.childCount(); ++i) {
        auto* raft = rafts.child(i)->getComponent<raftline::Raft>();
        ASSERT_NE(raft, nullptr);
        const engine::Bounds b = raft->primaryMesh->bounds();
        EXPECT_TRUE(inView(b.min()) && inView(b.max())) << rafts.child(i)->name();
        if (!raft->isEnabledToBeSelected()) continue;
        // In front of the row of seats, which lies towards the raft's back.
        const engine::Vec2 s = project(run.world(), {b.center.x, b.max().y, b.center.z - b.extents.z * 0.6f});
        const Rgb seen = target.at(viewport.x + static_cast<int>(s.x), static_cast<int>(s.y));
        EXPECT_LE(seen.distance(Rgb::of(raft->primaryMesh->material().color())), 14) << rafts.child(i)->name() << " " << seen;
        ++selectableSeen;
    }
    EXPECT_GT(selectableSeen, 0);
    for (float x : {-4.0f, 4.0f}) EXPECT_TRUE(inView({x, 0.0f, 3.0f})) << "dock at x=" << x;

    // The bars either side show the letterbox colour only; the level label is in the column.
    const Rgb bar = target.at(viewport.x / 2, 360);
    for (int y = 0; y < 720; y += 40) {
        EXPECT_EQ(target.at(20, y).distance(bar), 0);
        EXPECT_EQ(target.at(1260, y).distance(bar), 0);
    }
    int labelInk = 0;
    for (int y = 600; y < 720; ++y) {
        for (int x = viewport.x; x < viewport.x + viewport.width; ++x) {
            const Rgb p = target.at(x, y);
            labelInk += p.r > 235 && p.g > 235 && p.b > 235;
        }
    }
    EXPECT_GT(labelInk, 50) << "the level label near the column's top";
}

TEST_F(RenderGame, LevelOneTutorialDarkensTheScreenOutsideItsHoleAndLeavesTheHoleClear) {
    testing_support::GameRun run(1);
    run.untilLevelLoaded();
    run.runFor(2.5);
    engine::GameObject& tutorials = *run.gameManager().TuitorialParent;
    ASSERT_TRUE(tutorials.activeInHierarchy());
    const auto* shade = tutorials.findInSelfOrActiveDescendants<raftline::CutoutMaskUI>();
    ASSERT_NE(shade, nullptr);
    const auto* hole = shade->gameObject().parent()->getComponent<engine::RectTransform>();
    ASSERT_NE(hole, nullptr);

    // Around the hole's middle; and past its edges, over the cluster, and over the queue's far path.
    auto onHole = [&](float x, float y) { return engine::Vec2(hole->worldPointAt({x, y})); };
    const engine::Vec2 inside[] = {onHole(0.5f, 0.5f), onHole(0.3f, 0.5f), onHole(0.7f, 0.5f), onHole(0.5f, 0.3f),
                                   onHole(0.5f, 0.7f)};
    const engine::Vec2 outside[] = {onHole(0.5f, -0.3f), onHole(1.3f, 0.5f), onHole(-0.3f, 0.5f), {100.0f, 160.0f}};
    Target target(540, 960);
    auto sample = [&](auto& points) {
        std::vector<Rgb> seen;
        for (const engine::Vec2& p : points) seen.push_back(target.at(p));
        return seen;
    };
    draw(run.world(), target, {0, 0, 540, 960});
    const std::vector<Rgb> shownInside = sample(inside), shownOutside = sample(outside);
    tutorials.setActive(false);
    draw(run.world(), target, {0, 0, 540, 960});
    const std::vector<Rgb> plainInside = sample(inside), plainOutside = sample(outside);

    for (std::size_t i = 0; i < shownInside.size(); ++i) {
        EXPECT_LE(shownInside[i].distance(plainInside[i]), 2) << "the hole is not darkened at point " << i;
    }
    const engine::Color& dark = shade->color();
    auto blend = [&](int below, float over) {
        return static_cast<int>(std::lround(below * (1.0f - dark.a) + over * 255.0f * dark.a));
    };
    for (std::size_t i = 0; i < shownOutside.size(); ++i) {
        const Rgb& plain = plainOutside[i];
        const Rgb expected{blend(plain.r, dark.r), blend(plain.g, dark.g), blend(plain.b, dark.b)};
        EXPECT_LE(shownOutside[i].distance(expected), 3)
            << "point " << i << ": " << plain << " under the shade, seen " << shownOutside[i] << ", expected " << expected;
        EXPECT_LT(shownOutside[i].luma(), plain.luma() * 0.6f) << "point " << i << " is darkened";
    }
}

// What the player must watch while learning (the docks in play, where rafts
// come in and show their colour, and the head of the queue) stays out of every
// tutorial's shade, on the widest and the narrowest portrait screens.
TEST_F(RenderGame, NoTutorialShadesTheDocksOrTheHeadOfTheQueue) {
    for (const engine::Vec2 screen : {engine::Vec2(540.0f, 960.0f), engine::Vec2(450.0f, 1050.0f)}) {
        for (const int level : {1, 5, 10, 19}) {
            SCOPED_TRACE(::testing::Message() << "level " << level << " on " << screen.x << "x" << screen.y);
            testing_support::GameRun run(level);
            run.world().input().setScreenSize(screen);
            run.untilPlayable();
            engine::GameObject& tutorials = *run.gameManager().TuitorialParent;
            ASSERT_TRUE(tutorials.activeInHierarchy());
            const auto* docks = raftline::levelComponent<raftline::DockManager>(run.world());
            ASSERT_NE(docks->customerParentObject, nullptr);
            ASSERT_GT(docks->customerParentObject->childCount(), 0);
            std::vector<engine::Vec2> watched;
            for (engine::GameObject* dock : docks->Docks) {
                for (const float dz : {-0.8f, 0.0f, 0.8f}) {
                    watched.push_back(project(run.world(), dock->transform().position() + engine::Vec3(0.0f, 0.1f, dz)));
                }
            }
            const engine::Vec3 head = docks->customerParentObject->child(0)->transform().position();
            for (const float dy : {0.2f, 0.6f, 1.0f})
                watched.push_back(project(run.world(), head + engine::Vec3(0.0f, dy, 0.0f)));
            const int width = static_cast<int>(screen.x), height = static_cast<int>(screen.y);
            Target target(width, height);
            draw(run.world(), target, {0, 0, width, height});
            std::vector<Rgb> shown;
            for (const engine::Vec2& p : watched) shown.push_back(target.at(p));
            tutorials.setActive(false);
            draw(run.world(), target, {0, 0, width, height});
            for (std::size_t i = 0; i < watched.size(); ++i) {
                EXPECT_LE(shown[i].distance(target.at(watched[i])), 2)
                    << (i + 3 < watched.size() ? "a dock" : "the head of the queue") << " is shaded at point " << i;
            }
        }
    }
}

}  // namespace

// Palette green and red come out nearly the same grey: with the marks on, the
// grey pixels where the marks sit differ between the two rafts; with them off,
// they hardly do.
TEST_F(RenderGame, InGreyTheMarksTellApartTwoRaftsThatTheirColorsDoNot) {
    using raftline::ColorChanger;
    constexpr int kGreen = 1, kRed = 5;
    ASSERT_NEAR(Rgb::of(ColorChanger::Palette()[kGreen]).luma(), Rgb::of(ColorChanger::Palette()[kRed]).luma(), 0.01f);
    // The mean difference of grey, 0..1, over the two marks' squares, pixel for pixel.
    auto greyDifference = [&](bool symbols) {
        testing_support::Harbour harbour(1, {{"Raft3", kGreen, {-1.6f, 0.0f, 9.0f}}, {"Raft3", kRed, {1.6f, 0.0f, 9.0f}}},
                                         std::nullopt);
        raftline::settings::setOn(harbour.world, raftline::settings::kSymbols, symbols);
        raftline::RefreshAllSymbols(harbour.world);
        harbour.untilPlayable();
        Target target(540, 960);
        draw(harbour.world, target, {0, 0, 540, 960});
        engine::Vec2 centres[2];
        for (int i = 0; i < 2; ++i) {
            const auto* mark = harbour.raft(i).gameObject().getComponent<engine::SymbolMark>();
            const engine::Vec3 at(mark->transform().localToWorldMatrix() * engine::Vec4(mark->offset(), 1.0f));
            centres[i] = project(harbour.world, at);
        }
        constexpr int kHalf = 7;
        float sum = 0.0f;
        int count = 0;
        for (int dy = -kHalf; dy <= kHalf; ++dy) {
            for (int dx = -kHalf; dx <= kHalf; ++dx) {
                const Rgb a = target.at(static_cast<int>(centres[0].x) + dx, static_cast<int>(centres[0].y) + dy);
                const Rgb b = target.at(static_cast<int>(centres[1].x) + dx, static_cast<int>(centres[1].y) + dy);
                sum += std::abs(a.luma() - b.luma());
                ++count;
            }
        }
        return sum / static_cast<float>(count);
    };
    const float without = greyDifference(false);
    const float with = greyDifference(true);
    EXPECT_LT(without, 0.04f) << "the two rafts' greys were to look alike";
    EXPECT_GT(with, 0.1f);
    EXPECT_GT(with, 4.0f * without) << "without marks " << without << ", with " << with;
}

namespace {

// Every raft of the level, wherever it lies.
std::vector<raftline::Raft*> raftsOf(engine::World& world) {
    std::vector<raftline::Raft*> out;
    std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& o) {
        if (o.isBuildDeferred()) return;
        if (auto* raft = o.getComponent<raftline::Raft>()) out.push_back(raft);
        for (int i = 0; i < o.childCount(); ++i) walk(*o.child(i));
    };
    engine::Scene& scene = *world.activeScene();
    for (int i = 0; i < scene.rootCount(); ++i) walk(*scene.root(i));
    return out;
}

}  // namespace

// The frame in which the level scene is built is drawn before anything in it
// has started; the rafts must not show there at their full size and colour
// only to shrink to nothing and grow back in the next frames. Where each raft
// will lie, that frame shows what it shows with no raft at all.
TEST_F(RenderGame, TheFrameThatBuildsALevelShowsNoRaftBeforeTheIntroGrowsIt) {
    for (const int level : {2, 30}) {  // a hand-built stage; a random one
        SCOPED_TRACE(level);
        testing_support::GameRun run(level);
        while (!run.levelLive()) run.step();
        const std::vector<raftline::Raft*> rafts = raftsOf(run.world());
        ASSERT_FALSE(rafts.empty());
        std::vector<engine::Vec2> where;
        for (raftline::Raft* raft : rafts)
            where.push_back(project(run.world(), raft->transform().position() + engine::Vec3(0.0f, 0.15f, 0.0f)));
        Target target(540, 960);
        draw(run.world(), target, {0, 0, 540, 960});
        std::vector<Rgb> shown;
        for (const engine::Vec2& p : where) shown.push_back(target.at(p));
        // The same frame with no raft drawn at all (their effects, which start
        // with the intro, stay as they are).
        std::vector<engine::MeshRenderer*> meshes;
        std::function<void(engine::GameObject&)> collect = [&](engine::GameObject& o) {
            if (auto* mesh = o.getComponent<engine::MeshRenderer>(); mesh && mesh->enabled()) meshes.push_back(mesh);
            for (int i = 0; i < o.childCount(); ++i) collect(*o.child(i));
        };
        for (raftline::Raft* raft : rafts) collect(raft->gameObject());
        for (engine::MeshRenderer* mesh : meshes) mesh->setEnabled(false);
        draw(run.world(), target, {0, 0, 540, 960});
        for (std::size_t i = 0; i < where.size(); ++i) {
            EXPECT_LE(shown[i].distance(target.at(where[i])), 3)
                << "raft \"" << rafts[i]->gameObject().name() << "\" shows " << shown[i] << " before the intro";
        }
        for (engine::MeshRenderer* mesh : meshes) mesh->setEnabled(true);
        // The level then plays as ever: the rafts grow in and are full size when taps open.
        ASSERT_TRUE(run.runUntil(
            [&] {
                return !run.events("level_start").empty() &&
                       raftline::levelComponent<raftline::Player>(run.world())->isActiveAndEnabled();
            },
            10.0));
        for (raftline::Raft* raft : rafts) EXPECT_EQ(raft->transform().localScale(), raft->tempScale);
    }
}

// The gear tapped on a tutorial level: the hand punches at the tap and the
// panel's pause would hold the punch halfway, the hand grown and tipped for as
// long as the panel stays open. A second later the picture is the one with the
// hand at rest under the finger.
TEST_F(RenderGame, WithTheSettingsPanelOpenTheTutorialHandStandsAtRest) {
    testing_support::GameRun run(1);
    run.untilPlayable();
    engine::GameObject& tutorials = *run.gameManager().TuitorialParent;
    const auto* handComponent = tutorials.findInSelfOrActiveDescendants<raftline::Hand>();
    ASSERT_NE(handComponent, nullptr);
    engine::GameObject* hand = &handComponent->gameObject();
    const engine::Vec3 restScale = hand->transform().localScale();
    const engine::Quat restSwing = hand->child(0)->transform().localRotation();
    testing_support::tapNamed(run, "SettingsButton");
    ASSERT_TRUE(run.world().paused());
    run.runFor(1.0);
    Target target(540, 960);
    draw(run.world(), target, {0, 0, 540, 960});
    std::vector<Rgb> held;
    for (int y = 0; y < 960; y += 4) {
        for (int x = 0; x < 540; x += 4) held.push_back(target.at(x, y));
    }
    hand->transform().setLocalScale(restScale);
    hand->child(0)->transform().setLocalRotation(restSwing);
    draw(run.world(), target, {0, 0, 540, 960});
    int differing = 0;
    std::size_t i = 0;
    for (int y = 0; y < 960; y += 4) {
        for (int x = 0; x < 540; x += 4) differing += held[i++].distance(target.at(x, y)) > 2 ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << "the hand is held mid-punch";
}

// A tutorial level ends: the result screen shows alone, with no shade, hint
// or hand of the tutorial over it (the hand lay over "Well done!").
TEST_F(RenderGame, TheResultScreensShowWithoutTheTutorial) {
    struct Case {
        int level;
        // The planner wins level 1; level 5 on seed 1 is lost by docking, in
        // turn, a yellow raft, an orange one and a second yellow one while the
        // head of the queue wants green.
        std::vector<std::string> losingTaps;
        const char* screen;
    };
    for (const Case& c : {Case{1, {}, "won"}, Case{5, {"Raft 8", "Raft 3", "Raft 2"}, "lost"}}) {
        SCOPED_TRACE(c.screen);
        raftline::Options options;
        options.autoplay = c.losingTaps.empty();
        options.seed = 1;
        testing_support::GameRun run(c.level, options);
        for (const std::string& name : c.losingTaps) {
            ASSERT_TRUE(run.runUntil([&] { return raftline::levelSettled(run.world()); }, 30.0));
            engine::GameObject* raft = nullptr;
            engine::GameObject& cluster = *raftline::levelComponent<raftline::DockManager>(run.world())->raftParentObject;
            for (int i = 0; i < cluster.childCount(); ++i) {
                if (cluster.child(i)->name() == name) raft = cluster.child(i);
            }
            ASSERT_NE(raft, nullptr) << name;
            const auto point = raftline::tapPointOn(run.world(), *raft->getComponent<raftline::Raft>());
            ASSERT_TRUE(point) << name;
            run.tapAt(*point);
        }
        ASSERT_TRUE(run.runUntil([&] { return !run.events("screen").empty(); }, 120.0));
        ASSERT_EQ(run.events("screen")[0]["screen"], c.screen);
        run.runFor(1.0);
        engine::GameObject& tutorials = *run.gameManager().TuitorialParent;
        Target target(540, 960);
        draw(run.world(), target, {0, 0, 540, 960});
        std::vector<Rgb> shown;
        for (int y = 0; y < 960; y += 4) {
            for (int x = 0; x < 540; x += 4) shown.push_back(target.at(x, y));
        }
        tutorials.setActive(false);
        draw(run.world(), target, {0, 0, 540, 960});
        int differing = 0;
        std::size_t i = 0;
        for (int y = 0; y < 960; y += 4) {
            for (int x = 0; x < 540; x += 4) differing += shown[i++].distance(target.at(x, y)) > 2 ? 1 : 0;
        }
        EXPECT_EQ(differing, 0) << "the tutorial shows over the " << c.screen << " screen";
    }
}

// Hidden customers' question marks float above their heads; the count of
// customers left must never be drawn where a mark is (it read "?9"). Through
// levels 10 and 19, every quarter second, the pixels the label draws and
// the pixels the marks draw never meet.
TEST_F(RenderGame, TheCountOfCustomersLeftNeverMeetsAHiddenCustomersMark) {
    for (const int level : {10, 19}) {
        SCOPED_TRACE(level);
        raftline::Options options;
        options.autoplay = true;
        options.seed = 1;
        testing_support::GameRun run(level, options);
        run.untilPlayable();
        const auto* docks = raftline::levelComponent<raftline::DockManager>(run.world());
        engine::GameObject& label = docks->custoemrsLeftText->gameObject();
        int marksSeen = 0;
        for (int moment = 0; moment < 120 && !run.app().finished(); ++moment) {
            run.runFor(0.25);
            std::vector<engine::GameObject*> marks;
            for (int i = 0; docks->customerParentObject && i < docks->customerParentObject->childCount(); ++i) {
                const auto* customer = docks->customerParentObject->child(i)->getComponent<raftline::Customer>();
                if (customer && customer->QuestionMarkObject && customer->QuestionMarkObject->activeInHierarchy()) {
                    marks.push_back(customer->QuestionMarkObject);
                }
            }
            if (marks.empty()) continue;
            ++marksSeen;
            Target target(540, 960);
            auto picture = [&] {
                draw(run.world(), target, {0, 0, 540, 960});
                std::vector<Rgb> out;
                for (int y = 0; y < 960; y += 2) {
                    for (int x = 0; x < 540; x += 2) out.push_back(target.at(x, y));
                }
                return out;
            };
            const std::vector<Rgb> all = picture();
            label.setActive(false);
            const std::vector<Rgb> noLabel = picture();
            label.setActive(true);
            for (engine::GameObject* mark : marks) mark->setActive(false);
            const std::vector<Rgb> noMarks = picture();
            for (engine::GameObject* mark : marks) mark->setActive(true);
            int labelPixels = 0, met = 0;
            for (std::size_t i = 0; i < all.size(); ++i) {
                const bool ofLabel = all[i].distance(noLabel[i]) > 8;
                const bool ofMark = all[i].distance(noMarks[i]) > 8;
                labelPixels += ofLabel ? 1 : 0;
                met += ofLabel && ofMark ? 1 : 0;
            }
            EXPECT_GT(labelPixels, 20) << "the label is drawn at t=" << run.world().time();
            EXPECT_EQ(met, 0) << "the label and a question mark meet at t=" << run.world().time();
        }
        EXPECT_GT(marksSeen, 3) << "the level showed hidden customers";
        std::printf("level %d: %d moments with marks\n", level, marksSeen);
    }
}

// Five rafts of every width docked side by side: no raft reaches over the dock
// beside it, so every seat of every docked raft shows as it does with that raft
// alone in the docks.
TEST_F(RenderGame, EveryDockedRaftShowsAllItsSeatsBesideItsNeighbours) {
    const std::vector<testing_support::RaftPlacement> rafts = {
        {"Raft3", 0, {-4.0f, 0.0f, 9.0f}}, {"Raft6", 1, {-1.0f, 0.0f, 11.0f}}, {"BarRaft", 2, {0.0f, 0.0f, 14.0f}},
        {"Raft3", 3, {3.5f, 0.0f, 9.0f}},  {"Raft4", 5, {1.0f, 0.0f, 8.0f}},   {"Raft2", 6, {0.0f, 0.0f, 17.0f}}};
    // Nobody boards, so the seats stay empty: the head waits for the raft at the
    // back, which stays in the cluster (a fixed queue fills every seat).
    testing_support::Harbour harbour(19, rafts, "66 000 111111 2222 333 5555");
    harbour.untilPlayable();
    std::vector<raftline::Raft*> docked;
    for (int i = 0; i < 5; ++i) {
        docked.push_back(harbour.rafts().child(0)->getComponent<raftline::Raft>());
        harbour.dockManager().SetRaftToDoc(harbour.rafts().child(0));
    }
    harbour.runFor(1.5);
    for (raftline::Raft* raft : docked) ASSERT_TRUE(raft->isDocked);

    auto meshesOf = [](raftline::Raft& raft) {
        std::vector<engine::MeshRenderer*> out;
        std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& o) {
            if (auto* mesh = o.getComponent<engine::MeshRenderer>(); mesh && mesh->enabled()) out.push_back(mesh);
            for (int i = 0; i < o.childCount(); ++i) walk(*o.child(i));
        };
        walk(raft.gameObject());
        return out;
    };
    Target target(540, 960);
    draw(harbour.world, target, {0, 0, 540, 960});
    std::vector<std::vector<Rgb>> together(docked.size());
    std::vector<std::vector<engine::Vec2>> seats(docked.size());
    for (std::size_t r = 0; r < docked.size(); ++r) {
        for (int s = 0; s < docked[r]->ReferenceCxPositionParent->childCount(); ++s) {
            const engine::Vec2 p = project(harbour.world, docked[r]->ReferenceCxPositionParent->child(s)->transform().position());
            seats[r].push_back(p);
            together[r].push_back(target.at(p));
        }
    }
    for (std::size_t r = 0; r < docked.size(); ++r) {
        SCOPED_TRACE(docked[r]->gameObject().name());
        std::vector<engine::MeshRenderer*> others;
        for (std::size_t o = 0; o < docked.size(); ++o) {
            if (o == r) continue;
            for (engine::MeshRenderer* mesh : meshesOf(*docked[o])) others.push_back(mesh);
        }
        for (engine::MeshRenderer* mesh : others) mesh->setEnabled(false);
        draw(harbour.world, target, {0, 0, 540, 960});
        for (std::size_t s = 0; s < seats[r].size(); ++s) {
            EXPECT_LE(together[r][s].distance(target.at(seats[r][s])), 3)
                << "seat " << s << " is hidden by a raft in the next dock";
        }
        for (engine::MeshRenderer* mesh : others) mesh->setEnabled(true);
    }
}

// A dock that is closed shows it: red bars crossed over its deck and a lock on
// them, which go when the dock opens (the first from level 11, the last from
// level 19); an open dock shows its deck.
TEST_F(RenderGame, AClosedDockShowsItsBarsAndAnOpenOneItsDeck) {
    struct Case {
        int level;
        std::vector<bool> closed;  // by the scene's docks, left to right
    };
    const Case cases[] = {{1, {true, false, false, false, true}},
                          {11, {false, false, false, false, true}},
                          {19, {false, false, false, false, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        testing_support::GameRun run(c.level);
        run.untilPlayable();
        engine::GameObject* row = testing_support::findNamed(run.world(), "Docks");
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(static_cast<std::size_t>(row->childCount()), c.closed.size());
        Target target(540, 960);
        draw(run.world(), target, {0, 0, 540, 960});
        for (int d = 0; d < row->childCount(); ++d) {
            SCOPED_TRACE(row->child(d)->name());
            engine::GameObject& dock = *row->child(d);
            engine::GameObject* marker = dock.childCount() > 1 ? dock.child(1) : nullptr;
            EXPECT_EQ(marker && marker->activeInHierarchy(), c.closed[static_cast<std::size_t>(d)]);
            if (c.closed[static_cast<std::size_t>(d)]) {
                ASSERT_GE(marker->childCount(), 2) << "the closed dock shows no barrier";
                // Along each bar, halfway from the crossing to its end.
                for (int b = 0; b < 2; ++b) {
                    engine::GameObject& bar = *marker->child(b);
                    const auto* mesh = bar.getComponent<engine::MeshRenderer>();
                    for (const float along : {-0.6f, 0.6f}) {
                        const engine::Vec3 at(bar.transform().localToWorldMatrix() * engine::Vec4(0.0f, 0.05f, along, 1.0f));
                        const Rgb seen = target.at(project(run.world(), at));
                        EXPECT_LE(seen.distance(Rgb::of(mesh->material().color())), 30) << "bar " << b << " shows " << seen;
                    }
                }
            } else {
                const auto* deck = dock.child(0)->getComponent<engine::MeshRenderer>();
                const Rgb seen = target.at(project(run.world(), dock.transform().position() + engine::Vec3(0.3f, 0.06f, 0.4f)));
                EXPECT_LE(seen.distance(Rgb::of(deck->material().color())), 40) << "the deck shows " << seen;
            }
        }
    }
}

namespace {

// What a mark adds to a picture: the points (every other pixel) that differ
// between the frame with the marks on and the same frame with them off.
std::vector<bool> markFootprint(engine::World& world, Target& target, const std::function<void(Target&)>& draw) {
    auto picture = [&] {
        draw(target);
        std::vector<Rgb> out;
        for (int y = 0; y < target.height(); y += 2) {
            for (int x = 0; x < target.width(); x += 2) out.push_back(target.at(x, y));
        }
        return out;
    };
    raftline::settings::setOn(world, raftline::settings::kSymbols, true);
    raftline::RefreshAllSymbols(world);
    const std::vector<Rgb> on = picture();
    raftline::settings::setOn(world, raftline::settings::kSymbols, false);
    raftline::RefreshAllSymbols(world);
    const std::vector<Rgb> off = picture();
    raftline::settings::setOn(world, raftline::settings::kSymbols, true);
    raftline::RefreshAllSymbols(world);
    draw(target);  // the picture with the marks, for the caller to read
    std::vector<bool> marked(on.size());
    for (std::size_t i = 0; i < on.size(); ++i) marked[i] = on[i].distance(off[i]) > 10;
    return marked;
}

}  // namespace

// Symbols on, on a level of seven colours and on the level-19 tutorial, whose
// shade lies over the queue past its head: each shown customer's mark is big
// enough to read (at least 20 pixels across on a 540 x 960 screen, where it
// was about 12) and holds both light and dark, so its shape stands out on a
// dark body as on a light one, and still does in the shade.
TEST_F(RenderGame, ACustomersMarkIsLargeAndLightAndDarkOnEveryColorAndInShade) {
    struct Case {
        int level;
        float contrast;  // between the mark's lightest and darkest points
    };
    for (const Case c : {Case{27, 0.55f}, Case{19, 0.22f}}) {
        SCOPED_TRACE(c.level);
        raftline::Options options;
        options.seed = 1;
        testing_support::GameRun run(c.level, options);
        run.untilPlayable();
        const auto* docks = raftline::levelComponent<raftline::DockManager>(run.world());
        Target target(540, 960);
        const std::vector<bool> marked = markFootprint(run.world(), target, [&](Target& t) {
            draw(run.world(), t, {0, 0, 540, 960});
        });
        std::set<int> colors;
        int checked = 0;
        for (int i = 0; i < docks->customerParentObject->childCount(); ++i) {
            engine::GameObject& customer = *docks->customerParentObject->child(i);
            if (customer.getComponent<raftline::Customer>()->isHidden()) continue;
            SCOPED_TRACE(customer.name() + " at " + std::to_string(i));
            const engine::Vec2 feet = project(run.world(), customer.transform().position());
            const engine::Vec2 top = project(run.world(), customer.transform().position() + engine::Vec3(0.0f, 2.0f, 0.0f));
            if (feet.x < 30.0f || feet.x > 510.0f || feet.y < 0.0f || top.y > 960.0f) continue;  // cut by the screen's edge
            int left = 1 << 30, right = -1;
            float lightest = 0.0f, darkest = 1.0f;
            for (int y = static_cast<int>(feet.y); y <= static_cast<int>(top.y); ++y) {
                for (int x = static_cast<int>(feet.x) - 18; x <= static_cast<int>(feet.x) + 18; ++x) {
                    if (x < 0 || y < 0 || x >= 540 || y >= 960) continue;
                    if (!marked[static_cast<std::size_t>(y / 2) * 270 + static_cast<std::size_t>(x / 2)]) continue;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    lightest = std::max(lightest, target.at(x, y).luma());
                    darkest = std::min(darkest, target.at(x, y).luma());
                }
            }
            ASSERT_GE(right, left) << "no mark on the customer";
            EXPECT_GE(right - left, 20) << "the mark is " << right - left << " pixels across";
            EXPECT_GT(lightest - darkest, c.contrast) << "light " << lightest << ", dark " << darkest;
            colors.insert(raftline::colorKey(customer.getComponent<raftline::ColorChanger>()->color));
            ++checked;
        }
        EXPECT_GE(checked, 10);
        if (c.level == 27) {
            EXPECT_GE(colors.size(), 5u) << "the queue shows five colours, dark ones among them";
        }
    }
}

// Every raft template with symbols on: the mark lies clear of the seats, so no
// seat's dot runs into its shape.
TEST_F(RenderGame, ARaftsMarkLiesClearOfItsSeats) {
    const std::vector<testing_support::RaftPlacement> rafts = {
        {"Raft2", 0, {-4.0f, 0.0f, 12.0f}}, {"Raft3", 1, {0.0f, 0.0f, 12.0f}},  {"Raft4", 2, {4.0f, 0.0f, 12.0f}},
        {"Raft6", 3, {-2.5f, 0.0f, 8.0f}},  {"BarRaft", 5, {2.5f, 0.0f, 8.0f}}, {"Raft2", 6, {0.0f, 0.0f, 17.0f}}};
    // Nobody boards: the head waits for the raft at the back (a fixed queue fills every seat).
    testing_support::Harbour harbour(1, rafts, "66 00 111 2222 333333 5555");
    harbour.untilPlayable();
    Target target(540, 960);
    const auto drawIt = [&](Target& t) { draw(harbour.world, t, {0, 0, 540, 960}); };
    const std::vector<bool> marked = markFootprint(harbour.world, target, drawIt);
    std::vector<Rgb> withSeats;
    for (int y = 0; y < 960; y += 2) {
        for (int x = 0; x < 540; x += 2) withSeats.push_back(target.at(x, y));
    }
    std::vector<engine::MeshRenderer*> seats;
    for (int r = 0; r < harbour.rafts().childCount(); ++r) {
        engine::GameObject& seatParent = *harbour.raft(r).ReferenceCxPositionParent;
        for (int s = 0; s < seatParent.childCount(); ++s)
            seats.push_back(seatParent.child(s)->getComponent<engine::MeshRenderer>());
    }
    for (engine::MeshRenderer* seat : seats) seat->setEnabled(false);
    drawIt(target);
    int marks = 0, met = 0;
    std::size_t i = 0;
    for (int y = 0; y < 960; y += 2) {
        for (int x = 0; x < 540; x += 2, ++i) {
            marks += marked[i] ? 1 : 0;
            met += marked[i] && withSeats[i].distance(target.at(x, y)) > 10 ? 1 : 0;
        }
    }
    EXPECT_GT(marks, 100) << "the marks were drawn";
    EXPECT_EQ(met, 0) << "a mark and a seat meet on " << met << " points";
}
