// RenderLogicTest.cpp: the renderer's GL-free parts: portrait fitting, text layout, poses, effects, mesh sharing, the walkway.
#include "app/common/GameApp.h"
#include "engine/core/FrameStep.h"
#include "engine/world/RunningWorld.h"
#include "engine/motion/SplinePath.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleEffect.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/SceneLibrary.h"
#include "render/FontAtlasData.h"
#include "render/MeshLibrary.h"
#include "render/Particles.h"
#include "render/Poses.h"
#include "render/ScreenFit.h"
#include "render/TextLayout.h"
#include "render/Walkway.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace {

// --- fitting the portrait game into any window ---

TEST(ScreenFit, ViewportIsPortraitCentredAndAsLargeAsTheWindowAllows) {
    // Expected values are whole pixels, so the table pins the rounding too. For 1280x720 the
    // column is 720 * 9 / 16 = 405 wide and starts at (1280 - 405) / 2 = 437.5, kept as 437. For
    // 1000x1000 the width 562.5 becomes 563. For 300x1200 the height is capped at 300 * 21 / 9 =
    // 700, which leaves 250 below and above.
    struct Case {
        int width, height;
        render::Viewport expected;
    };
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},                                        // the phone shape fills the window
        {1080, 2340, {0, 0, 1080, 2340}},                                    // a taller phone (9:19.5) too
        {1280, 720, {437, 0, 405, 720}},                                     // landscape: a centred 9:16 column
        {1000, 1000, {218, 0, 563, 1000}}, {300, 1200, {0, 250, 300, 700}},  // narrower than 9:21: a centred band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        const render::Viewport v = render::fitPortrait(c.width, c.height);
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y);
        EXPECT_EQ(v.width, c.expected.width);
        EXPECT_EQ(v.height, c.expected.height);
    }
}

TEST(ScreenFit, WindowPointsMapToViewportPixelsFromTheBottomLeftAndBack) {
    // A landscape window on a screen of twice the density: 640 x 360 window
    // units, 1280 x 720 pixels, the game in the middle column.
    const render::Viewport v = render::fitPortrait(1280, 720);
    // Window units and pixels differ by a factor of two here, so a conversion that skips the scale
    // fails on every row of the table.
    const engine::Vec2 window(640.0f, 360.0f), pixels(1280.0f, 720.0f);
    struct Case {
        engine::Vec2 windowPoint;
        engine::Vec2 game;
    };
    // Window y grows downwards and game y upwards, so window y 360 is game y 0. With the column at
    // pixel 437, the window's middle (320, 180) becomes pixel (640, 360) and then game point (640
    // - 437, 360) = (203, 360).
    const Case cases[] = {
        {{v.x / 2.0f, 360.0f}, {0.0f, 0.0f}},                                     // the column's bottom left corner
        {{(v.x + v.width) / 2.0f, 0.0f}, {static_cast<float>(v.width), 720.0f}},  // its top right
        {{320.0f, 180.0f}, {640.0f - v.x, 360.0f}},                               // the window's middle
    };
    for (const Case& c : cases) {
        const engine::Vec2 g = render::windowToGame(c.windowPoint, window, pixels, v);
        EXPECT_NEAR(g.x, c.game.x, 0.01f);
        EXPECT_NEAR(g.y, c.game.y, 0.01f);
        // And back: where a test's finger goes for a point of the game.
        const engine::Vec2 w = render::gameToWindow(c.game, window, pixels, v);
        EXPECT_NEAR(w.x, c.windowPoint.x, 0.01f);
        EXPECT_NEAR(w.y, c.windowPoint.y, 0.01f);
    }
}

// --- text layout ---

// The canvas of a high-density screen: its own pixels up to DPR 2, twice the
// page's units past that; multisampling only below DPR 2.
TEST(ScreenFit, TheCanvasHoldsAtMostTwoPixelsAPageUnitAndMultisamplesOnlyBelowTwo) {
    struct Case {
        double devicePixelRatio;
        double backing;
        bool multisampled;
    };
    // The last three rows are ratios that make no sense as a density. Zero, negative and NaN all
    // have to come out as 1.0 with multisampling on, the same as an ordinary screen.
    const Case cases[] = {{1.0, 1.0, true},  {1.5, 1.5, true},  {1.99, 1.99, true}, {2.0, 2.0, false}, {2.625, 2.0, false},
                          {3.0, 2.0, false}, {4.0, 2.0, false}, {0.0, 1.0, true},   {-1.0, 1.0, true}, {std::nan(""), 1.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.devicePixelRatio);
        // Exact comparison works because the ratio is either passed through or replaced by 1.0 or
        // 2.0. A NaN that leaked out would fail here, since NaN equals nothing.
        EXPECT_EQ(render::backingPixelRatio(c.devicePixelRatio), c.backing);
        EXPECT_EQ(render::wantsMultisampling(c.devicePixelRatio), c.multisampled);
    }
    // A 390 x 844 phone at DPR 3 is drawn on 780 x 1688 pixels, not 1170 x 2532.
    EXPECT_EQ(390.0 * render::backingPixelRatio(3.0), 780.0);
}

TEST(TextLayout, LongLinesWrapAtSpacesWithinTheBoxAndNewlinesAlwaysBreak) {
    struct Case {
        const char* text;
        float boxWidth;
        int lines;
    };
    const Case cases[] = {
        {"Tap a raft that nothing covers", 1000.0f, 1},
        {"Tap a raft that nothing covers", 300.0f, 2},
        {"Tap a raft that nothing covers", 150.0f, 4},
        {"Unbreakable", 20.0f, 1},  // one word wider than the box stays whole
        {"One\nTwo", 1000.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        render::TextBlock block;
        // The box is centred on x = 0 and its 200 units of height stay the same in every case, so
        // only the width decides where lines break.
        const render::TextBox box{{-c.boxWidth / 2.0f, -100.0f}, {c.boxWidth / 2.0f, 100.0f}, true};
        render::layoutText(c.text, 30.0f, render::TextAlign::Center, box, block);
        EXPECT_EQ(block.lineCount, c.lines);
        // Only lines broken by wrapping are held to the box width. "Unbreakable" is a single line
        // that sticks out of its 20-unit box, and "One\nTwo" breaks at its newline, not for want
        // of room. The std::string makes this compare characters, not pointers.
        if (c.lines > 1 && std::string(c.text) != "One\nTwo") {
            EXPECT_LE(block.width, c.boxWidth);
        }
    }
}

TEST(TextLayout, AlignmentPlacesTheLineAtTheBoxEdgeOrMiddle) {
    const render::TextBox box{{0.0f, 0.0f}, {400.0f, 100.0f}, true};
    const float width = render::measureLine("Level 12", 40.0f);
    struct Case {
        render::TextAlign align;
        float penStart;
    };
    const Case cases[] = {{render::TextAlign::Left, 0.0f},
                          {render::TextAlign::Center, (400.0f - width) / 2.0f},
                          {render::TextAlign::Right, 400.0f - width}};
    for (const Case& c : cases) {
        render::TextBlock block;
        render::layoutText("Level 12", 40.0f, c.align, box, block);
        // This has to stop the test, because front() and back() on an empty vector are undefined.
        ASSERT_FALSE(block.glyphs.empty());
        // The first glyph's ink starts near the pen (its left bearing is small).
        EXPECT_NEAR(block.glyphs.front().min.x, c.penStart, 5.0f);
        EXPECT_LE(block.glyphs.back().max.x, c.penStart + width + 5.0f);
    }
}

TEST(TextLayout, LineSitsInTheMiddleOfTheBoxHeightAndScalesWithSize) {
    for (float size : {20.0f, 44.0f, 96.0f}) {
        render::TextBlock block;
        // The box is symmetric about y = 0, so a vertically centred capital has its middle near
        // zero at every size. The allowance grows with the text: 2 units at size 20, 9.6 at size
        // 96.
        render::layoutText("H", size, render::TextAlign::Center, {{-100.0f, -100.0f}, {100.0f, 100.0f}, false}, block);
        ASSERT_EQ(block.glyphs.size(), 1u);
        // The quad is taller than the ink, so the expected ratio is 0.62 plus 14 / 44, about 0.94.
        // Dividing the height by the size lets one expected value serve all three sizes.
        const render::GlyphQuad& h = block.glyphs.front();
        // A capital stands on the baseline; its ink is about 0.6 of the size tall.
        EXPECT_NEAR((h.max.y - h.min.y) / size, 0.62f + 2.0f * 7.0f / 44.0f, 0.08f) << "size " << size;
        EXPECT_NEAR((h.min.y + h.max.y) / 2.0f, 0.0f, size * 0.1f);
    }
}

TEST(TextLayout, KerningBringsPairsCloserAndUnknownCharactersShowAsQuestionMarks) {
    EXPECT_LT(render::measureLine("AV", 44.0f), render::measureLine("A", 44.0f) + render::measureLine("V", 44.0f));
    // The two bytes C3 A9 are one UTF-8 character, so they must measure as one question mark.
    // Handling them byte by byte would give two and a wider line.
    EXPECT_FLOAT_EQ(render::measureLine("caf\xC3\xA9", 44.0f), render::measureLine("caf?", 44.0f));
    render::TextBlock spaces;
    render::layoutText("   ", 44.0f, render::TextAlign::Left, {{0.0f, 0.0f}, {100.0f, 100.0f}, true}, spaces);
    EXPECT_TRUE(spaces.glyphs.empty()) << "spaces take room but draw nothing";
}

// --- figures ---

render::PoseInput at(bool moving, int state, float since, float time) {
    render::PoseInput in;
    in.moving = moving;
    in.state = state;
    in.sinceChange = since;
    in.time = time;
    return in;
}

// The highest and lowest the figure's head (1 unit above its feet) goes over a second.
std::pair<float, float> headRange(bool moving, int state, float since) {
    // The limits start far outside any real height, and the wrong way round, so the first sample
    // replaces both.
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 60; ++i) {
        // The time since the state change and the running time advance together, as they do in
        // play. A caller's `since` only shifts where in the state the sampling begins.
        const render::Pose p = render::figurePose(at(moving, state, since + i * engine::kFixedStep, i * engine::kFixedStep));
        // The fourth component is 1, so the matrix's translation counts as well as its scale and
        // rotation. A bob that lifts the whole figure therefore shows in the head's height.
        const float head = (p.matrix() * engine::Vec4(0.0f, 1.0f, 0.0f, 1.0f)).y;
        lo = std::min(lo, head);
        hi = std::max(hi, head);
    }
    return {lo, hi};
}

// The atlas ships in a packed form and is rebuilt at start: what comes out must
// still be a distance field (neighbours differ by at most the field's slope,
// where a packing slip shows as jumps across the whole range) with every
// glyph's cell reaching inside its outline.
TEST(TextLayout, TheGlyphAtlasUnpacksToADistanceField) {
    const int width = render::atlasWidth();
    const int height = render::atlasHeight();
    const unsigned char* pixels = render::atlasPixels();
    ASSERT_NE(pixels, nullptr);
    // One pixel moves the field by at most this much, twice over for the rasteriser's rounding.
    const int slope = static_cast<int>(std::ceil(2.0f * 255.0f * render::atlasDistancePerPixel()));
    int steepest = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The bytes are widened to int so that the differences below can go negative before
            // std::abs.
            const int here = pixels[y * width + x];
            // Looking only right and down still compares each pair of touching pixels once, and
            // the bounds tests keep the last column and row from reading past the edge.
            if (x + 1 < width) steepest = std::max(steepest, std::abs(here - pixels[y * width + x + 1]));
            if (y + 1 < height) steepest = std::max(steepest, std::abs(here - pixels[(y + 1) * width + x]));
        }
    }
    EXPECT_LE(steepest, slope);
    for (int i = 0; i < render::fontdata::kGlyphCount; ++i) {
        const render::fontdata::GlyphData& g = render::fontdata::kGlyphs[i];
        // A cell with no width has no pixels to scan, so its maximum would stay 0 and fail the
        // check below.
        if (g.width == 0) continue;  // the space
        // Holds the highest value found in the cell. Higher means further inside the outline, so a
        // cell cut from the wrong part of the atlas, with nothing but outside in it, stays at or
        // below 128.
        int inside = 0;
        for (int y = g.y; y < g.y + g.height; ++y) {
            for (int x = g.x; x < g.x + g.width; ++x) inside = std::max(inside, static_cast<int>(pixels[y * width + x]));
        }
        EXPECT_GT(inside, 128) << "glyph " << g.codepoint;
    }
}

TEST(FigurePose, MovingBobsStandingBarelyBreathesSeatedSitsLower) {
    const auto [movingLow, movingHigh] = headRange(true, 0, 0.0f);
    const auto [standingLow, standingHigh] = headRange(false, 0, 0.0f);
    // State 2 is sampled from one second after the change, so that the move into the seat is not
    // measured along with the seated pose.
    const auto [seatedLow, seatedHigh] = headRange(false, 2, 1.0f);
    EXPECT_GT(movingHigh - movingLow, 0.05f) << "a hop of a few centimetres";
    EXPECT_LT(standingHigh - standingLow, 0.06f);
    EXPECT_GT(standingLow, 0.95f);
    EXPECT_LT(seatedHigh, 0.85f) << "seated, the head is well below standing height";
}

TEST(FigurePose, LeapStartsWithACrouchThenStretches) {
    // The running time is held at 5.0 in all three samples, so any difference between them comes
    // from the time since state 1 began: 0.07 squashed and widened, 0.15 stretched, 0.45 back to
    // normal height.
    const render::Pose crouch = render::figurePose(at(false, 1, 0.07f, 5.0f));
    const render::Pose air = render::figurePose(at(false, 1, 0.15f, 5.0f));
    const render::Pose landed = render::figurePose(at(false, 1, 0.45f, 5.0f));
    EXPECT_LT(crouch.scale.y, 0.8f);
    EXPECT_GT(crouch.scale.x, 1.05f);
    EXPECT_GT(air.scale.y, 1.05f);
    EXPECT_NEAR(landed.scale.y, 1.0f, 0.02f);
}

TEST(FigurePose, TrackerTimesEachStateFromItsChange) {
    engine::RunningWorld world;
    // The scene's builder adds nothing and reports success. It is there so that scene 0 can be
    // loaded before an object is created.
    world.setSceneList({{"Fixture", [](engine::World&, engine::Scene&, std::string&) { return true; }}});
    world.loadSceneNow(0);
    auto& animator = world.createObject("Customer").addComponent<engine::Animator>();
    animator.addBool("isMoving");
    animator.addInteger("state", 0);
    render::PoseTracker tracker;
    // The first sight of an animator starts its clock, so seeing it again at 1.5 with nothing
    // changed gives 1.5 - 1.0 = 0.5.
    tracker.observe(animator, 1.0, 1);
    EXPECT_FLOAT_EQ(tracker.observe(animator, 1.5, 2).sinceChange, 0.5f);
    animator.setInteger("state", 2);
    // The new state's time counts from the observation that notices it, here 2.0, so this one
    // reads 0 and the next, at 2.25, reads 0.25.
    const render::PoseInput seated = tracker.observe(animator, 2.0, 3);
    EXPECT_EQ(seated.state, 2);
    EXPECT_FLOAT_EQ(seated.sinceChange, 0.0f);
    EXPECT_FLOAT_EQ(tracker.observe(animator, 2.25, 4).sinceChange, 0.25f);
    // The animator was last observed with the count at 4, which is before 10, so its entry is
    // dropped.
    tracker.forgetUnseen(10);
    EXPECT_EQ(tracker.tracked(), 0u);
}

// --- effects ---

// Every effect the game ships says how it looks, and each kept the look it
// was first drawn with (its object's name, before the data carried a look).
TEST(ParticleLook, ShippedEffectsCarryTheLookOfTheirName) {
    struct Case {
        const char* name;
        render::ParticleStyle style;
    };
    const Case cases[] = {
        {"SplashVFX", render::ParticleStyle::Splash},  {"WaterSplashVFX", render::ParticleStyle::Splash},
        {"Ring", render::ParticleStyle::Ring},         {"Sparkle", render::ParticleStyle::Sparkle},
        {"Glitter", render::ParticleStyle::Sparkle},   {"ColorEnableVFX", render::ParticleStyle::Sparkle},
        {"Confetti", render::ParticleStyle::Confetti}, {"FloatingVFX", render::ParticleStyle::Foam},
        {"Trail", render::ParticleStyle::Foam},        {"JumpVFX", render::ParticleStyle::Puff},
        {"Foam", render::ParticleStyle::Foam},         {"SelectionVFX", render::ParticleStyle::Sparkle},
        {"Sparks", render::ParticleStyle::Sparkle},
    };
    // Object name to the styles its effects are drawn with, over every file.
    std::multimap<std::string, render::ParticleStyle> shipped;
    // Visits the JSON depth first, carrying the nearest enclosing object's name down. It is a
    // std::function because the lambda has to call itself. It returns nothing, as ASSERT_NE needs,
    // and a failed assertion leaves only the current call, so the rest of the file is still
    // walked.
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& v, const std::string& name) {
        if (v.is_array()) {
            for (const auto& e : v) walk(e, name);
            return;
        }
        if (!v.is_object()) return;
        // This name is for the children. An effect below is filed under `name`, the one inherited
        // from the object around it, and not under a name of its own.
        const std::string here = v.contains("name") && v["name"].is_string() ? v["name"].get<std::string>() : name;
        if (v.value("type", "") == "ParticleEffect") {
            const nlohmann::json* look = v.contains("look") ? &v["look"] : nullptr;
            ASSERT_NE(look, nullptr) << "the effect on " << name << " says nothing of its look";
            bool known = false;
            // The word in the data is looked up in the same table of enum names the engine's field
            // codec declares, then turned into the renderer's style. A word missing from the table
            // leaves `known` false.
            for (const auto& [value, word] : engine::FieldEnumNames<engine::ParticleLook>::names) {
                if (*look == word) {
                    shipped.emplace(name, render::particleStyleFor(value));
                    known = true;
                }
            }
            EXPECT_TRUE(known) << name << ": " << look->dump();
        }
        for (const auto& [key, child] : v.items()) walk(child, here);
    };
    for (const engine::DataFile& file : raftline::embeddedSceneFiles()) {
        SCOPED_TRACE(file.path);
        // The length is tested first because size() - 5 would wrap round to a huge position for a
        // shorter path.
        if (file.path.size() >= 5 && file.path.compare(file.path.size() - 5, 5, ".json") == 0) {
            walk(nlohmann::json::parse(file.text), "");
        }
    }
    for (const Case& c : cases) {
        // Several shipped objects can share a name, so the whole range is checked. An empty range
        // means the name no longer occurs, which fails instead of passing with nothing compared.
        const auto [first, last] = shipped.equal_range(c.name);
        EXPECT_NE(first, last) << "no shipped effect on an object named " << c.name;
        for (auto it = first; it != last; ++it) EXPECT_EQ(it->second, c.style) << c.name;
    }
}

// A world with an empty scene already loaded, ready for createObject. Each test builds its own, so
// no objects carry over between them.
struct EffectFixture {
    EffectFixture() {
        world.setSceneList({{"Fixture", [](engine::World&, engine::Scene&, std::string&) { return true; }}});
        world.loadSceneNow(0);
    }
    engine::RunningWorld world;
};

TEST(ParticleLook, OneShotEffectStaggersBirthsAndLoopingEffectKeepsEveryParticleAlive) {
    EffectFixture f;
    auto& burst = f.world.createObject("SplashVFX").addComponent<engine::ParticleEffect>();
    burst.setStartColor({0.2f, 0.4f, 0.6f, 0.8f});
    burst.play();
    // One frame of 0.05 seconds gives the first particle its age of 0.05. Later particles are
    // offset behind it and still have negative ages.
    f.world.frame(0.05f);
    std::vector<render::ParticleInstance> out;
    render::emitParticles(burst, render::ParticleStyle::Splash, {1.0f, 2.0f, 3.0f}, out);
    // Unborn particles are emitted too, so the count is the style's full number from the start.
    // Stopping here on a mismatch also protects front() and back().
    ASSERT_EQ(static_cast<int>(out.size()), render::particlesPerEffect(render::ParticleStyle::Splash));
    EXPECT_FLOAT_EQ(out.front().age, 0.05f);
    EXPECT_LT(out.back().age, 0.0f) << "the last droplet is not born yet";
    EXPECT_FLOAT_EQ(out.front().origin[1], 2.0f);
    EXPECT_FLOAT_EQ(out.front().color[3], 0.8f);

    // Emptied first, so that what is checked below can only have come from the call after stop().
    out.clear();
    burst.stop();
    render::emitParticles(burst, render::ParticleStyle::Splash, {}, out);
    EXPECT_TRUE(out.empty());
}

// --- sharing meshes between objects ---

TEST(MeshSharing, EqualShapesShareAnIdAndOtherShapesDoNot) {
    render::MeshLibrary library;
    // `a` and `b` are separate allocations built from the same numbers, so they can share an id
    // only if the library compares shapes and not pointers.
    auto a = std::make_shared<const engine::Mesh>(engine::makeRoundedBox({2.5f, 0.3f, 1.3f}, 0.18f, 8));
    auto b = std::make_shared<const engine::Mesh>(engine::makeRoundedBox({2.5f, 0.3f, 1.3f}, 0.18f, 8));
    auto c = std::make_shared<const engine::Mesh>(engine::makeRoundedBox({1.7f, 0.3f, 1.5f}, 0.18f, 8));
    const int idA = library.idFor(a);
    EXPECT_EQ(library.idFor(b), idA);
    EXPECT_NE(library.idFor(c), idA);
    EXPECT_EQ(library.count(), 2);
    EXPECT_EQ(library.idFor(nullptr), -1);
}

TEST(MeshSharing, AMeshMadeWhereAnOldOneWasGetsItsOwnShape) {
    render::MeshLibrary library;
    // Keep the registered shapes' first instances alive elsewhere, then let
    // a tracked instance go and offer new ones until one reuses its address.
    auto box = std::make_shared<const engine::Mesh>(engine::makeBox({1.0f, 1.0f, 1.0f}));
    library.idFor(box);
    const engine::Mesh* oldAddress = nullptr;
    {
        auto temporary = std::make_shared<const engine::Mesh>(engine::makeBox({1.0f, 1.0f, 1.0f}));
        // Kept only to compare addresses. The mesh may be gone once the block ends, so the pointer
        // must not be followed.
        oldAddress = temporary.get();
        library.idFor(temporary);
    }
    // The allocator need not hand the old address out again, so the loop gives up after 64 tries.
    // Radii run from 0.50 to 1.13, making every sphere a new shape.
    for (int i = 0; i < 64; ++i) {
        auto sphere = std::make_shared<const engine::Mesh>(engine::makeSphere(0.5f + 0.01f * i, 6));
        const int id = library.idFor(sphere);
        EXPECT_NE(id, library.idFor(box)) << "a sphere never takes the box's id";
        // Comparing the stored vertices shows that the id leads to this sphere, and not to a shape
        // remembered for the same address.
        EXPECT_EQ(library.mesh(id).positions(), sphere->positions());
        if (sphere.get() == oldAddress) break;
    }
    library.prune();
    // The library was offered 66 instances in all: the box, the temporary and up to 64 spheres.
    EXPECT_LE(library.trackedInstances(), 66u);
}

// --- the walkway ---

TEST(WalkwayBoards, BoardsRunTheLengthOfThePathBelowTheQueuesFeet) {
    EffectFixture f;
    auto& path = f.world.createObject("QueuePath").addComponent<engine::SplinePath>();
    // The path has two legs, 9 and 2.5 units long. If it ran straight between its points that
    // would be 11.5 units, or about 32 boards at 0.36 each.
    path.points = {{-4.5f, 0.3f, -8.0f}, {4.5f, 0.3f, -8.0f}, {4.5f, 0.3f, -5.5f}};
    render::Walkway walkway;
    ASSERT_TRUE(walkway.update(path));
    const float length = path.localLength();
    EXPECT_NEAR(static_cast<float>(walkway.planks().size()), length / 0.36f, 1.5f);
    for (const render::MeshInstance& plank : walkway.planks()) {
        // Element 13 is the y translation of a column-major matrix, the board's centre height, so
        // half the thickness is added to reach its upper face. That face must lie less than 0.1
        // below the path's height of 0.3.
        const float top = plank.model[13] + render::Walkway::kPlankThickness / 2.0f;
        EXPECT_LT(top, 0.3f) << "the deck is under the customers' feet";
        EXPECT_GT(top, 0.2f);
    }
    EXPECT_FALSE(walkway.posts().empty());
    EXPECT_FALSE(walkway.update(path)) << "nothing changed, nothing rebuilt";
    // The point is added straight to the vector with no other call on the path, so update() has to
    // notice the change by itself and rebuild.
    path.points.push_back({-4.5f, 0.3f, -5.5f});
    EXPECT_TRUE(walkway.update(path));
}

}  // namespace
